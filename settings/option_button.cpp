#include "settings/option_button.h"

#include <QAccessibleWidget>

namespace {

// What assistive technology sees of an option: a radio button, named by its
// caption without the trailing spaces that widen the colour options, with
// its checked state and one action that chooses it. Qt would announce a
// checkable button that keeps its group itself as a check box.
class OptionButtonAccessible : public QAccessibleWidget {
public:
    explicit OptionButtonAccessible(OptionButton *b) : QAccessibleWidget(b, QAccessible::RadioButton) {}

    OptionButton *button() const { return static_cast<OptionButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? button()->text().trimmed() : own;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (!widget()->isEnabled())
            return;
        if (name == toggleAction() || name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *optionButtonAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("OptionButton") && object && object->isWidgetType())
        return new OptionButtonAccessible(static_cast<OptionButton *>(object));
    return nullptr;
}

} // namespace

OptionButton::OptionButton(QWidget *parent) : QRadioButton(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(optionButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    // QRadioButton's own creation has already made (and cached) Qt's view of
    // this button as a plain checkable button: drop it so that the next
    // request gets ours.
    if (QAccessibleInterface *early = QAccessible::queryAccessibleInterface(this)) {
        if (early->role() != QAccessible::RadioButton)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
    setAutoExclusive(false);
    // Connected before anyone else can connect, so that the option cleared
    // here reports before the handlers of the option being checked run.
    connect(this, &QAbstractButton::toggled, this, &OptionButton::clearMates);
}

QList<OptionButton *> OptionButton::groupMates() const
{
    QList<OptionButton *> mates;
    if (QWidget *p = parentWidget()) {
        const auto siblings = p->findChildren<OptionButton *>(QString(), Qt::FindDirectChildrenOnly);
        for (OptionButton *b : siblings) {
            if (b != this)
                mates.append(b);
        }
    }
    return mates;
}

void OptionButton::nextCheckState()
{
    // A click checks an option; it never clears the checked one.
    if (!isChecked())
        setChecked(true);
}

bool OptionButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void OptionButton::clearMates(bool checked)
{
    if (!checked)
        return;
    for (OptionButton *mate : groupMates()) {
        if (mate->isChecked())
            mate->setChecked(false);
    }
}
