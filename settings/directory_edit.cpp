#include "settings/directory_edit.h"

#include "platform/folder_picker.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <limits>

namespace {
constexpr int BrowseButtonWidth = 23;
}

DirectoryEdit::DirectoryEdit(QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this))
{
    edit_->setObjectName(QStringLiteral("DEKatalogText"));
    edit_->setMaxLength(std::numeric_limits<int>::max());
    browse_->setObjectName(QStringLiteral("DEKatalogBrowse"));
    browse_->setFocusPolicy(Qt::TabFocus);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, &DirectoryEdit::textChanged);
    connect(browse_, &QToolButton::clicked, this, &DirectoryEdit::browse);
}

QString DirectoryEdit::text() const
{
    return edit_->text();
}

void DirectoryEdit::setText(const QString &text)
{
    if (edit_->text() != text)
        edit_->setText(text);
}

void DirectoryEdit::browse()
{
    const QString current = text();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QString();
    const QString chosen = platform::pickFolder(window(), start);
    if (!chosen.isEmpty())
        setText(QDir::toNativeSeparators(chosen));
}

void DirectoryEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    const int bw = qMin(BrowseButtonWidth, w);
    edit_->setGeometry(0, 0, w - bw, h);
    browse_->setGeometry(w - bw, 0, bw, h);
}
