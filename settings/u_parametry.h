#pragma once
// The settings dialog. Its controls are the store of the settings; what the
// board needs of them it is handed as one value (BoardSettings) whenever a
// control changes: the check boxes at once, the size and font as their
// options push them, the colour when OK is pressed. A change of the folder
// text scans the folder at once, and the board then loads its tiles.

#include "board/board_settings.h"
#include "folder/scan.h"
#include "settings/directory_edit.h"
#include "settings/file_list_box.h"
#include "settings/option_button.h"

#include <QDialog>
#include <cstdint>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Ui {
class TFParametry;
}

// The settings as they were when the dialog was last shown. It lives for
// the whole run, outside the dialog; all false and empty at start.
struct TSettingsSnapshot {
    bool CBNoGlos = false;
    bool CBReplay = false;
    bool RBSmall = false;
    bool RBMedium = false;
    bool RBBig = false;
    bool RBTimesNewRoman = false;
    bool RBArial = false;
    bool RBVerdana = false;
    QString DEKatalog;
    bool RBBlack = false;
    bool RBRed = false;
    bool RBMaroon = false;
    bool RBBlue = false;
    bool RBGreen = false;
};

extern TSettingsSnapshot SettingsSnapshot;

class TFParametry : public QDialog {
    Q_OBJECT

public:
    explicit TFParametry(QWidget *parent = nullptr);
    ~TFParametry() override;

    // Controls, by their design names.
    QPushButton *BOK, *BDomyslne, *BAnuluj;
    QGroupBox *GroupBox1, *RadioGroup1, *RadioGroup2, *GroupBox4;
    QCheckBox *CBNoGlos, *CBReplay;
    OptionButton *RBSmall, *RBMedium, *RBBig;
    OptionButton *RBTimesNewRoman, *RBArial, *RBVerdana;
    OptionButton *RBBlack, *RBBlue, *RBMaroon, *RBGreen, *RBRed;
    FileListBox *FileListBox1;
    DirectoryEdit *DEKatalog;
    QLabel *Label1, *Label2, *LCount;
    FileListView *ListBox1;

    // Handlers.
    void FormCreate();
    void FormShow();
    void BOKClick();
    void BDomyslneClick();
    void BAnulujClick();
    // sender: the option that reported a change (one of the group's three).
    void RBSmallChange(QObject *sender);
    void RBTimesNewRomanChange(QObject *sender);
    // The folder scan: runs at every change of the folder text.
    void DEKatalogChange(QObject *sender);

    void SetDefaults();
    void SaveSnapshot();
    void RestoreSnapshot();

    // The name check over the hidden list's entries, in list order.
    folder::NameCheck CheckFileNames() const;

    // What the board needs of the settings now.
    BoardSettings boardSettings() const;

    // Only OK closes the dialog: Escape, the window's close request and
    // anything else that would reject it are refused.
    void reject() override;

signals:
    // A setting the board uses has changed.
    void settingsChanged(const BoardSettings &settings);
    // The folder has been scanned: the board loads its tiles anew.
    void folderChanged(const BoardSettings &settings);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The parts of the look that need the font and icon machinery, done
    // once, when the dialog is first shown rather than at the start.
    void finishLook();

    void announce() { emit settingsChanged(boardSettings()); }

    std::unique_ptr<Ui::TFParametry> ui;
    bool lookFinished_ = false;
    // What the options last pushed, what OK last confirmed, and the folder
    // the last scan accepted.
    int letterPoints_ = 0;
    QString fontName_;
    std::uint32_t colour_ = 0;
    QString syllableDir_;
};

extern TFParametry *FParametry;
