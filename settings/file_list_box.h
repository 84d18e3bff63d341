#pragma once
// The hidden list of a folder's recordings (names with their extension, no
// folder part) in list order. It reads the disk only when it is given a
// folder that differs from its present one.

#include <QStringList>
#include <QWidget>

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

private:
    QString folder_;
    QStringList entries_;
    QStringList notUtf8_;
};
