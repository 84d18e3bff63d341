/*
 * Shows modal messages, through a hook if one is set, and ends the process without the usual
 * teardown.
 */
#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
TestHook<void(const Message &)> messageHook;
} // namespace

void setMessageHook(MessageHook hook)
{
    messageHook.set(std::move(hook));
}

QString standardErrorTitle()
{
    return QStringLiteral("Error");
}

void showMessage(const QString &title, const QString &text, MessageIcon icon)
{
    if (messageHook) {
        messageHook(Message{title, text, icon});
        return;
    }
    // With no active window the parent is null and the box stands on its own.
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning, title,
                    text, QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void endProcess(int status)
{
    // _Exit runs no exit handlers or static destructors and need not write out buffered output, so
    // the C streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace platform
