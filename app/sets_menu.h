#pragma once
// The menu "Zestawy": the two named bundled sets, the sub-menu "Kurs" with
// the steps of the course, the sub-menu "Moje zestawy" with the user's own
// sets, and "Inny katalog…". The menu only offers folders and shows which
// one is in use; whoever owns it sets the folder (through the settings
// dialog's folder field) and tells it the folder in use with showFolder().
// No menu of it holds more entries than fit the screen's height in one
// column: a longer list is grouped (by first letter for the user's sets,
// in ranges for the course), however many sets there are.

#include "folder/sets.h"

#include <QMenu>

class QAction;
class QActionGroup;

class SetsMenu : public QMenu {
    Q_OBJECT

public:
    // The bundled sets are read from `bundledFolder` once, when the menu
    // first opens (or its items are first asked for), so that the start
    // reads no more than the board needs; the user's sets from
    // `userFolder` each time "Moje zestawy" opens.
    SetsMenu(const QString &bundledFolder, const QString &userFolder, QWidget *parent = nullptr);

    // Checks the item of the folder that `folderText` names, or none when
    // no item names it.
    void showFolder(const QString &folderText);

    // Puts a command of its own (such as "Nagraj własny zestaw…", which
    // opens the recorder) after "Moje zestawy" and before "Inny katalog…".
    void addSetCommand(QAction *command);

    // Reads the user's folder again and rebuilds "Moje zestawy"; runs each
    // time that sub-menu is about to open.
    void refreshUserSets();

    // The menu's items; asking for them makes them.
    QMenu *courseMenu() { return built()->courseMenu_; }
    QMenu *userMenu() { return built()->userMenu_; }
    QAction *otherFolderAction() { return built()->otherFolder_; }
    // The items of the sets, bundled first (in course order), then the
    // user's; each carries its folder as data().
    QList<QAction *> bundledActions() { return built()->bundled_; }
    QList<QAction *> userActions() { return built()->user_; }

signals:
    // A set was chosen: its folder.
    void folderChosen(const QString &folder);
    // "Inny katalog…" was chosen.
    void otherFolderRequested();

private:
    // Makes the items once; runs when the menu is about to open.
    SetsMenu *built();
    QAction *addSetItem(QMenu *menu, const folder::SetEntry &set, const QString &where);
    // Puts `entries` of `sets` into `menu`, a group as a sub-menu; the
    // items made are appended to `items`.
    void addEntries(QMenu *menu, const QList<folder::SetMenuEntry> &entries,
                    const QList<folder::SetEntry> &sets, bool user, QList<QAction *> &items);
    // How many items one menu shows in one column on this menu's screen.
    int rowsThatFit() const;
    void checkCurrent();

    QString bundledFolder_;
    QString userFolder_;
    QString current_; // identity of the folder in use
    QActionGroup *group_;
    QMenu *courseMenu_ = nullptr;
    QMenu *userMenu_ = nullptr;
    // The sub-menus that group the user's sets directly in "Moje zestawy",
    // made anew at each reading (those inside them are their children).
    QList<QMenu *> userGroups_;
    QAction *otherFolder_ = nullptr;
    // Commands added before the items were made, in their order.
    QList<QAction *> commands_;
    QList<QAction *> bundled_;
    QList<QAction *> user_;
};
