/*
 * Joins a line edit, a browse button and a single-shot timer into one widget whose text is
 * announced in one place. Typing only restarts the timer; its timeout, the end of editing and
 * setText() all lead to report(), which compares the field with reported_ and emits textChanged()
 * on a difference. A picked folder goes through choose() into setText().
 */
#include "settings/directory_edit.h"

#include "platform/folder_picker.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <limits>

namespace {
constexpr int BrowseButtonWidth = 23;
}

DirectoryEdit::DirectoryEdit(QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)),
      typingTimer_(new QTimer(this))
{
    edit_->setObjectName(QStringLiteral("DEKatalogText"));
    // QLineEdit's default limit of 32767 characters would cut longer text.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    edit_->setAccessibleName(QStringLiteral("Katalog z nagraniami"));
    browse_->setObjectName(QStringLiteral("DEKatalogBrowse"));
    browse_->setAccessibleName(QStringLiteral("Wybierz katalog"));
    browse_->setFocusPolicy(Qt::TabFocus);
    setFocusProxy(edit_);

    typingTimer_->setObjectName(QStringLiteral("DEKatalogTyping"));
    typingTimer_->setSingleShot(true);
    typingTimer_->setInterval(TypingPause);
    connect(typingTimer_, &QTimer::timeout, this, &DirectoryEdit::typingSettled);
    // textEdited comes from the user's typing, pasting, cutting and undoing
    // only, never from setText().
    connect(edit_, &QLineEdit::textEdited, typingTimer_, qOverload<>(&QTimer::start));
    connect(edit_, &QLineEdit::editingFinished, this, &DirectoryEdit::typingSettled);
    connect(browse_, &QToolButton::clicked, this, &DirectoryEdit::browse);
}

QString DirectoryEdit::text() const
{
    return edit_->text();
}

void DirectoryEdit::setText(const QString &text)
{
    typingTimer_->stop();
    // Setting an equal text again would still move the cursor and clear the undo history.
    if (edit_->text() != text)
        edit_->setText(text);
    // Runs even when the field was left alone: typed text still waiting for the timer may equal
    // `text` and is then reported here.
    report();
}

void DirectoryEdit::typingSettled()
{
    typingTimer_->stop();
    report();
}

void DirectoryEdit::report()
{
    const QString now = edit_->text();
    // reported_ starts null, which compares equal to empty, so an initially empty field reports
    // nothing.
    if (now == reported_)
        return;
    // Noted before the listeners run: a message they show takes the focus
    // from the field, which must not report the same text again.
    reported_ = now;
    emit textChanged(now);
}

void DirectoryEdit::browse()
{
    const QString current = text();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QString();
    const QString chosen = platform::pickFolder(window(), start);
    if (!chosen.isEmpty())
        choose(chosen);
}

void DirectoryEdit::choose(const QString &folder)
{
    setText(QDir::toNativeSeparators(folder));
}

void DirectoryEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    // At width 200 the button gets 23 and the field 177; at width 10 they get 10 and 0, never a
    // negative width.
    const int bw = qMin(BrowseButtonWidth, w);
    edit_->setGeometry(0, 0, w - bw, h);
    browse_->setGeometry(w - bw, 0, bw, h);
}
