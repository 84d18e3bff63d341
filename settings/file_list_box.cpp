/*
 * Keeps a folder's recordings in one widget, which reads them from disk, and shows recordings in
 * another through a list model. Lists travel as shared pointers to const objects, so handing one
 * over copies no names. Reading again puts a new object in place of the old one, so a view keeps
 * its earlier list until setEntries() is called.
 */
#include "settings/file_list_box.h"

#include "folder/scan.h"

#include <QAbstractListModel>

// The rows of a folder's recordings, in list order.
class RecordingsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRecordings(std::shared_ptr<const folder::Recordings> names)
    {
        // The reset makes attached views drop their old indexes and row count before they ask for
        // the new rows.
        beginResetModel();
        names_ = std::move(names);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent is a row, and rows of a flat list have no children.
        return parent.isValid() || !names_ ? 0 : int(names_->size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!names_ || !index.isValid() || index.row() >= names_->size()
            || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return names_->at(index.row());
    }

private:
    std::shared_ptr<const folder::Recordings> names_;
};

// Starting with an empty object lets count(), first() and entries() dereference recordings_
// without a null check.
FileListBox::FileListBox(QWidget *parent)
    : QWidget(parent), recordings_(std::make_shared<folder::Recordings>())
{
    setCursor(Qt::ForbiddenCursor);
    setFocusPolicy(Qt::NoFocus);
}

QStringList FileListBox::entries() const
{
    return recordings_->all();
}

QStringList FileListBox::first(int n) const
{
    return recordings_->first(n);
}

int FileListBox::count() const
{
    return int(recordings_->size());
}

void FileListBox::setFolder(const QString &folder)
{
    // folder_ starts empty, so an empty folder given first reads nothing.
    if (folder == folder_)
        return;
    folder_ = folder;
    notUtf8_.clear();
    recordings_ = std::make_shared<folder::Recordings>(folder::readRecordings(folder_, &notUtf8_));
}

void FileListBox::reread()
{
    notUtf8_.clear();
    recordings_ = std::make_shared<folder::Recordings>(folder::readRecordings(folder_, &notUtf8_));
}

FileListView::FileListView(QWidget *parent) : QListView(parent), model_(new RecordingsModel(this))
{
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FileListView::setEntries(std::shared_ptr<const folder::Recordings> names)
{
    model_->setRecordings(std::move(names));
}

void FileListView::clear()
{
    model_->setRecordings(nullptr);
}

int FileListView::count() const
{
    return model_->rowCount();
}
