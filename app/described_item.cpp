/*
 * Gives a menu action that carries a description property an accessible interface of its own. The
 * setter stores the text on the action and announces the change; when Qt asks for an interface,
 * the installed factory answers only for actions with that property. The interface keeps no copy
 * of anything: name, state and place are read from the action and its menu at each query.
 */
#include "app/described_item.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWindow>

const char *const AccessibleDescription = "kirelaAccessibleDescription";

namespace {

class DescribedItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit DescribedItem(QAction *action) : action_(action) {}

    bool isValid() const override { return action_ && menu(); }
    QObject *object() const override { return action_; }
    QWindow *window() const override
    {
        QMenu *m = menu();
        return m ? m->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!action_)
            return QString();
        switch (t) {
        case QAccessible::Name: {
            // The ampersand only marks the mnemonic letter, so "&Plik" is read as "Plik".
            QString name = action_->text();
            return name.remove(QLatin1Char('&'));
        }
        case QAccessible::Description:
            return action_->property(AccessibleDescription).toString();
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QMenu *m = menu();
        if (!m || !action_)
            return QRect();
        // actionGeometry() is relative to the menu, while accessibility wants screen coordinates;
        // only the corner needs mapping.
        const QRect r = m->actionGeometry(action_);
        return QRect(m->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QMenu *m = menu();
        if (!action_ || !m)
            return s;
        s.disabled = !action_->isEnabled();
        // An item of a closed menu counts as invisible even when the action itself is visible.
        s.invisible = !action_->isVisible() || !m->isVisible();
        s.focusable = action_->isEnabled();
        s.focused = m->activeAction() == action_;
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast shifts the pointer to the second base class; a bare `this` turned into void *
        // would point at the wrong one.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        if (!action_ || !action_->isEnabled())
            return {};
        return action_->isCheckable() ? QStringList{pressAction(), toggleAction()} : QStringList{pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (action_ && action_->isEnabled() && (name == pressAction() || name == toggleAction()))
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QMenu *menu() const
    {
        if (!action_)
            return nullptr;
        // An action can sit in several widgets, toolbars included; the first QMenu found stands
        // for its place.
        for (QObject *o : action_->associatedObjects()) {
            if (auto *m = qobject_cast<QMenu *>(o))
                return m;
        }
        return nullptr;
    }

    // Turns null when the action is destroyed, hence the null checks before use.
    QPointer<QAction> action_;
};

QAccessibleInterface *describedItemFactory(const QString &className, QObject *object)
{
    // Qt calls factories with class names up the inheritance chain, so subclasses of QAction
    // arrive here too.
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    if (!action || !action->property(AccessibleDescription).isValid())
        return nullptr;
    return new DescribedItem(action);
}

} // namespace

void installDescribedItems()
{
    static const bool installed = [] {
        QAccessible::installFactory(describedItemFactory);
        return true;
    }();
    (void)installed;
}

void setAccessibleDescription(QAction *item, const QString &description)
{
    // An unset property also reads as an empty text; without isValid() a first empty description
    // would never be stored and the factory would refuse the item.
    if (item->property(AccessibleDescription).toString() == description && item->property(AccessibleDescription).isValid())
        return;
    // Stored before the event goes out, so that a reader asking at once gets the new text.
    item->setProperty(AccessibleDescription, description);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(item, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}
