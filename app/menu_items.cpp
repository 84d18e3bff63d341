#include "app/menu_items.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>

namespace {

// Holds back the bar's "an item changed" notices while it is installed.
class ChangeNoticeHold : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ActionChanged)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setMenuItemsEnabled(QMenuBar *bar, std::initializer_list<QAction *> items, bool enabled)
{
    if (!bar || bar->isNativeMenuBar()) {
        for (QAction *item : items)
            item->setEnabled(enabled);
        return;
    }
    // Only the enabled state changes, which the bar reads when it paints an
    // item and when an item is chosen; its layout stays as it is. Only the
    // titles that changed are painted again: the rest of the bar, its
    // background and its bottom line, is the same.
    ChangeNoticeHold hold;
    bar->installEventFilter(&hold);
    QRect changed;
    for (QAction *item : items) {
        const bool was = item->isEnabled();
        item->setEnabled(enabled);
        if (item->isEnabled() != was)
            changed |= bar->actionGeometry(item);
    }
    bar->removeEventFilter(&hold);
    if (!changed.isEmpty())
        bar->update(changed);
}
