/*
 * Shows messages and questions as modal boxes over the active window, or hands them to a hook when
 * one is set. The hook is tested before a box is built, so a hooked call creates no widget. Ending
 * the process is separate and uses neither.
 */
#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
TestHook<void(const Message &)> messageHook;
TestHook<bool(const Question &)> questionHook;
} // namespace

void setQuestionHook(QuestionHook hook)
{
    questionHook.set(std::move(hook));
}

bool askQuestion(const QString &title, const QString &text, const QString &yes, const QString &no)
{
    if (questionHook)
        return questionHook(Question{title, text, yes, no});
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton *noButton = box.addButton(no, QMessageBox::RejectRole);
    // Enter and Escape both answer `no`, so `yes` takes a deliberate choice.
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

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
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning, title,
                    text, QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void endProcess(int status)
{
    // _Exit runs no destructors or exit handlers and need not write out buffered output, so that
    // is done first.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace platform
