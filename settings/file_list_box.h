#pragma once
// The hidden list of a folder's recordings (names with their extension, no
// folder part) in list order. It reads the disk only when it is given a
// folder that differs from its present one.

#include <QListView>
#include <QStringList>
#include <QWidget>

class QStringListModel;

class FileListBox : public QWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString folder() const { return folder_; }
    QString mask() const;
    QStringList entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    // The entries whose names on disk are not UTF-8 (as entries() shows
    // them, with a replacement mark for each undecodable byte).
    QStringList notUtf8() const { return notUtf8_; }

    // A folder that differs from the present one, byte for byte with letter
    // case counting, empties the list and reads it again; the same folder
    // keeps the entries as they are.
    void setFolder(const QString &folder);
    // Reads the present folder again (its files were changed by the
    // program itself).
    void reread();

private:
    QString folder_;
    QStringList entries_;
    QStringList notUtf8_;
};

// The visible list of a folder's recordings. It shows the names it is given,
// in their order, through a string model: a whole folder is handed over as
// one shared list, and the rows are of one height, so that neither filling
// it nor showing it walks every name.
class FileListView : public QListView {
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);

    void setEntries(const QStringList &names);
    void clear();
    int count() const;

private:
    QStringListModel *model_;
};
