#pragma once
// Modal message windows and the immediate end of the process. Tests put a
// hook in place of the window, so that they can read what would be shown and
// answer without a person.

#include "platform/test_hook.h"

#include <QString>

namespace platform {

enum class MessageIcon { Error, Warning };

struct Message {
    QString title;
    QString text;
    MessageIcon icon;
};

// Shows a modal message with one OK button and returns once it is dismissed.
void showMessage(const QString &title, const QString &text, MessageIcon icon);

// The platform's standard title of an error message.
QString standardErrorTitle();

// While a hook is set, showMessage calls it instead of showing a window.
using MessageHook = TestHook<void(const Message &)>::Function;
void setMessageHook(MessageHook hook);

struct Question {
    QString title;
    QString text;
    QString yes;
    QString no;
};

// Shows a modal question with two buttons, `yes` and `no`; true when `yes`
// was pressed (closing the window answers `no`).
bool askQuestion(const QString &title, const QString &text, const QString &yes, const QString &no);

// While a hook is set, askQuestion calls it instead of showing a window.
using QuestionHook = TestHook<bool(const Question &)>::Function;
void setQuestionHook(QuestionHook hook);

// Ends the process at once with the given status: no window is asked to
// close and nothing is asked of the user.
[[noreturn]] void endProcess(int status);

} // namespace platform
