#pragma once
// The settings dialog (placeholder until the dialog is built).

#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QRadioButton;

namespace Ui {
class TFParametry;
}

// The hidden list of the folder's recordings.
class FileListBox {
public:
    QString folder() const { return folder_; }
    QStringList entries() const { return entries_; }
    int count() const { return entries_.size(); }

private:
    QString folder_;
    QStringList entries_;
};

class TFParametry : public QDialog {
    Q_OBJECT

public:
    explicit TFParametry(QWidget *parent = nullptr);
    ~TFParametry() override;

    QCheckBox *CBNoGlos, *CBReplay;
    QRadioButton *RBMedium, *RBArial;
    FileListBox *FileListBox1;

    void FormCreate();
    void RBSmallChange(QObject *sender);
    void RBTimesNewRomanChange(QObject *sender);

private:
    std::unique_ptr<Ui::TFParametry> ui;
    FileListBox fileList_;
};

extern TFParametry *FParametry;
