#include "settings/file_list_box.h"

#include "folder/scan.h"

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
