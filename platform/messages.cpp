#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
MessageHook &hook()
{
    static MessageHook h;
    return h;
}
} // namespace

void setMessageHook(MessageHook h)
{
    hook() = std::move(h);
}

QString standardErrorTitle()
{
    return QStringLiteral("Error");
}

void showMessage(const QString &title, const QString &text, MessageIcon icon)
{
    if (hook()) {
        MessageHook h = hook();
        h(Message{title, text, icon});
        return;
    }
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning, title,
                    text, QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void endProcess(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace platform
