#include "settings/option_button.h"

OptionButton::OptionButton(QWidget *parent) : QRadioButton(parent)
{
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
