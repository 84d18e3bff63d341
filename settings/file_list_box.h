#pragma once
// The hidden list of a folder's recordings (names with their extension, no
// folder part) in list order. It reads the disk only when it is given a
// folder that differs from its present one. The names are put in order only
// as far as they are asked for (first(), entries()).

#include <QListView>
#include <QStringList>
#include <QWidget>

#include <memory>

class RecordingsModel;
namespace folder {
class Recordings;
}

class FileListBox : public QWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString folder() const { return folder_; }
    // All entries in list order.
    QStringList entries() const;
    // The first `n` entries in list order, without ordering the rest.
    QStringList first(int n) const;
    int count() const;
    std::shared_ptr<const folder::Recordings> recordings() const { return recordings_; }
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
    std::shared_ptr<const folder::Recordings> recordings_;
    QStringList notUtf8_;
};

// The visible list of a folder's recordings. It shows the recordings it is
// given, in list order, through a model over them: a whole folder is handed
// over as one shared object, and the rows are of one height, so that
// neither filling it nor showing it walks every name. The names are put in
// order when a row past the first ordered ones is first shown.
class FileListView : public QListView {
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);

    void setEntries(std::shared_ptr<const folder::Recordings> names);
    void clear();
    int count() const;

private:
    RecordingsModel *model_;
};
