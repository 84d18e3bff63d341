/*
 * Builds a menu of set folders on first use and keeps at most one check mark, on the folder in
 * use. built() makes the bundled items once, while refreshUserSets() discards and remakes the
 * user's items at each opening of their sub-menu. Set items at all depths join one action group,
 * so checkCurrent() can compare their stored identities with current_ and mark a single match. A
 * click emits folderChosen; the mark moves when the owner answers with showFolder().
 */
#include "app/sets_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>

#include <algorithm>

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
    // Optional, since no item is checked when the folder in use is not in the menu.
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    connect(this, &QMenu::aboutToShow, this, &SetsMenu::built);
}

SetsMenu *SetsMenu::built()
{
    // Made last in this method, so it doubles as the sign that the items exist.
    if (otherFolder_)
        return this;
    // The named sets first, then the course's steps, in course order.
    QList<folder::SetEntry> steps;
    for (const folder::SetEntry &set : folder::bundledSets(bundledFolder_)) {
        if (folder::isCourseStep(QFileInfo(set.path).fileName()))
            steps.append(set);
        else
            bundled_.append(addSetItem(this, set, set.path));
    }
    if (!steps.isEmpty()) {
        courseMenu_ = addMenu(QStringLiteral("Kurs"));
        courseMenu_->setObjectName(QStringLiteral("Kurs"));
        courseMenu_->setAccessibleName(QStringLiteral("Kurs"));
        QStringList labels;
        for (const folder::SetEntry &set : std::as_const(steps))
            labels.append(set.label);
        addEntries(courseMenu_, folder::arrangeInRanges(labels, rowsThatFit()), steps, false, bundled_);
    }
    addSeparator();

    userMenu_ = addMenu(QStringLiteral("Moje zestawy"));
    userMenu_->setObjectName(QStringLiteral("MojeZestawy"));
    userMenu_->setAccessibleName(QStringLiteral("Moje zestawy"));
    connect(userMenu_, &QMenu::aboutToShow, this, &SetsMenu::refreshUserSets);
    // Filled at once so that userActions() has items before the sub-menu opens; its checkCurrent()
    // also marks a folder given to showFolder() before the build.
    refreshUserSets();

    addActions(commands_);
    commands_.clear();
    otherFolder_ = addAction(QStringLiteral("Inny katalog…"));
    otherFolder_->setObjectName(QStringLiteral("InnyKatalog"));
    connect(otherFolder_, &QAction::triggered, this, &SetsMenu::otherFolderRequested);
    return this;
}

int SetsMenu::rowsThatFit() const
{
    // One item's height and the menu's frame, measured on a menu of this
    // one's look.
    QMenu probe;
    probe.setFont(font());
    QAction *item = probe.addAction(QStringLiteral("Ąg"));
    const int row = std::max(1, probe.actionGeometry(item).height());
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this)
                             + style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this));
    // The size hint of a one-item menu less that item's row leaves the frame; the larger of the
    // two estimates is used, so the count errs low.
    const int frame = std::max(margins, probe.sizeHint().height() - row);
    const QScreen *where = screen();
    const int height = where ? where->availableGeometry().height() : 600;
    // Rounds down: with 1040 pixels of height, a frame of 8 and rows of 26, 1032 / 26 gives 39
    // rows.
    return std::max(2, (height - frame) / row);
}

void SetsMenu::addEntries(QMenu *menu, const QList<folder::SetMenuEntry> &entries,
                          const QList<folder::SetEntry> &sets, bool user, QList<QAction *> &items)
{
    for (const folder::SetMenuEntry &entry : entries) {
        if (!entry.isGroup()) {
            // entry.set is an index into sets, so the labels given to the arranging function must
            // be in the order of sets.
            const folder::SetEntry &set = sets.at(entry.set);
            // A folder reached by its bytes is shown by its readable name.
            const QString where = user ? QDir(userFolder_).filePath(set.label) : set.path;
            items.append(addSetItem(menu, set, where));
            continue;
        }
        QMenu *group = menu->addMenu(entry.label);
        group->setAccessibleName(entry.label);
        // A group inside another goes with it.
        if (menu == userMenu_)
            userGroups_.append(group);
        addEntries(group, entry.entries, sets, user, items);
    }
}

QAction *SetsMenu::addSetItem(QMenu *menu, const folder::SetEntry &set, const QString &where)
{
    QAction *item = menu->addAction(set.label);
    item->setCheckable(true);
    item->setData(set.path);
    // Looked up once: telling the folder in use needs no disk then.
    item->setProperty(IdentityProperty, folder::folderIdentity(set.path));
    // The folder as a hint for the status bar and the screen reader.
    item->setStatusTip(where);
    item->setToolTip(where);
    group_->addAction(item);
    // Copied for the lambda, which outlives the set reference.
    const QString path = set.path;
    connect(item, &QAction::triggered, this, [this, path] {
        emit folderChosen(path);
        // A folder that did not take (the field already held it, or the
        // owner refused) leaves the check where the folder in use is.
        checkCurrent();
    });
    return item;
}

void SetsMenu::refreshUserSets()
{
    // The group and user_ let go of the items first, because the lines below delete them.
    for (QAction *item : std::as_const(user_))
        group_->removeAction(item);
    user_.clear();
    userMenu_->clear();
    // clear() removes the sub-menus' entries but leaves the QMenu objects, which belong to
    // userMenu_.
    qDeleteAll(userGroups_);
    userGroups_.clear();
    const QList<folder::SetEntry> sets = folder::userSets(userFolder_);
    if (sets.isEmpty()) {
        QAction *none = userMenu_->addAction(QStringLiteral("(brak)"));
        none->setEnabled(false);
    }
    QStringList labels;
    for (const folder::SetEntry &set : sets)
        labels.append(set.label);
    addEntries(userMenu_, folder::arrangeByLetters(labels, rowsThatFit()), sets, true, user_);
    checkCurrent();
}

void SetsMenu::addSetCommand(QAction *command)
{
    // Each later command goes directly before the last item, so the order of the calls is kept in
    // both cases.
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
    // An empty identity leaves every item unchecked, even one whose own identity is empty.
    if (!current_.isEmpty()) {
        // Bundled items joined the group first, so a folder listed twice is marked on its bundled
        // item.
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
