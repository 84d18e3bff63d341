#include "settings/file_list_box.h"

#include "folder/scan.h"

#include <QStringListModel>

FileListBox::FileListBox(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::ForbiddenCursor);
    setFocusPolicy(Qt::NoFocus);
}

QString FileListBox::mask() const
{
    return folder::recordingMask();
}

void FileListBox::setFolder(const QString &folder)
{
    if (folder == folder_)
        return;
    folder_ = folder;
    entries_.clear();
    notUtf8_.clear();
    entries_ = folder::listRecordings(folder_, &notUtf8_);
}

void FileListBox::reread()
{
    notUtf8_.clear();
    entries_ = folder::listRecordings(folder_, &notUtf8_);
}

FileListView::FileListView(QWidget *parent) : QListView(parent), model_(new QStringListModel(this))
{
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FileListView::setEntries(const QStringList &names)
{
    model_->setStringList(names);
}

void FileListView::clear()
{
    model_->setStringList({});
}

int FileListView::count() const
{
    return model_->rowCount();
}
