/*
 * Builds its items on demand: built() fills the menu once, and refreshUserSets() redoes only the
 * user's part. A click emits folderChosen, while showFolder() stores the identity of the folder in
 * use in current_. checkCurrent() compares that identity with the one kept on each item and sets
 * the checks. Bundled and user sets share one action group, so one pass over the group covers
 * both.
 */
#include "app/sets_menu.h"

#include <QAction>
#include <QActionGroup>

namespace {
const char *const IdentityProperty = "kirelaFolderIdentity";
}

SetsMenu::SetsMenu(const QString &bundledFolder, const QString &userFolder, QWidget *parent)
    : QMenu(QStringLiteral("Zestawy"), parent), bundledFolder_(bundledFolder), userFolder_(userFolder),
      group_(new QActionGroup(this))
{
    setObjectName(QStringLiteral("Zestawy"));
    setAccessibleName(QStringLiteral("Zestawy"));
    menuAction()->setObjectName(QStringLiteral("ZestawyMenu"));
    // The group may have no checked item, as when the folder in use belongs to none of the sets. A
    // click can then also uncheck the checked item, and the checkCurrent() in addSetItem() puts
    // the check back.
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    connect(this, &QMenu::aboutToShow, this, &SetsMenu::built);
}

SetsMenu *SetsMenu::built()
{
    // otherFolder_ is set last, so it also marks that the items exist and makes repeated calls
    // cheap.
    if (otherFolder_)
        return this;
    for (const folder::SetEntry &set : folder::bundledSets(bundledFolder_))
        bundled_.append(addSetItem(this, set));
    addSeparator();

    userMenu_ = addMenu(QStringLiteral("Moje zestawy"));
    userMenu_->setObjectName(QStringLiteral("MojeZestawy"));
    userMenu_->setAccessibleName(QStringLiteral("Moje zestawy"));
    connect(userMenu_, &QMenu::aboutToShow, this, &SetsMenu::refreshUserSets);
    refreshUserSets();

    addActions(commands_);
    commands_.clear();
    otherFolder_ = addAction(QStringLiteral("Inny katalog…"));
    otherFolder_->setObjectName(QStringLiteral("InnyKatalog"));
    connect(otherFolder_, &QAction::triggered, this, &SetsMenu::otherFolderRequested);
    return this;
}

QAction *SetsMenu::addSetItem(QMenu *menu, const folder::SetEntry &set)
{
    QAction *item = menu->addAction(set.label);
    item->setCheckable(true);
    item->setData(set.path);
    // Looked up once: telling the folder in use needs no disk then.
    item->setProperty(IdentityProperty, folder::folderIdentity(set.path));
    // The folder as a hint for the status bar and the screen reader.
    item->setStatusTip(set.path);
    item->setToolTip(set.path);
    group_->addAction(item);
    const QString path = set.path;
    connect(item, &QAction::triggered, this, [this, path] {
        emit folderChosen(path);
        // A folder that did not take (the field already held it, or the
        // owner refused) leaves the check where the folder in use is.
        checkCurrent();
    });
    return item;
}

// Uses userMenu_ directly, so built() must have made it. Going through userMenu() would recurse
// without end, as built() calls this before otherFolder_ is set.
void SetsMenu::refreshUserSets()
{
    // The old items leave the group and user_ before clear() deletes them, so neither keeps a
    // dangling pointer.
    for (QAction *item : std::as_const(user_))
        group_->removeAction(item);
    user_.clear();
    userMenu_->clear();
    const QList<folder::SetEntry> sets = folder::userSets(userFolder_);
    if (sets.isEmpty()) {
        QAction *none = userMenu_->addAction(QStringLiteral("(brak)"));
        none->setEnabled(false);
    }
    for (const folder::SetEntry &set : sets)
        user_.append(addSetItem(userMenu_, set));
    checkCurrent();
}

void SetsMenu::addSetCommand(QAction *command)
{
    // Until the items are made, a command waits in commands_, which built() empties into the menu.
    if (otherFolder_)
        insertAction(otherFolder_, command);
    else
        commands_.append(command);
}

void SetsMenu::showFolder(const QString &folderText)
{
    current_ = folder::folderIdentity(folderText);
    checkCurrent();
}

void SetsMenu::checkCurrent()
{
    QAction *match = nullptr;
    // An empty identity checks nothing, even if an item's own identity is empty. Where two items
    // share an identity, the first in the group wins.
    if (!current_.isEmpty()) {
        for (QAction *item : group_->actions()) {
            if (item->property(IdentityProperty).toString() == current_) {
                match = item;
                break;
            }
        }
    }
    for (QAction *item : group_->actions())
        item->setChecked(item == match);
}
