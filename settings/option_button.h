#pragma once
// An option of a group (the options that share a parent widget), with the
// change reports that the settings rely on:
// - every change of the checked state emits toggled() once, also when it is
//   made by the program and when the option is cleared directly;
// - setting the state it already has, or choosing the option that is
//   already checked, emits nothing;
// - when an option becomes checked, the option of its group that was
//   checked before is cleared first and reports first; handlers connected
//   to toggled() of the newly checked option run after it;
// - an option may be cleared directly, leaving its group with none checked.
// Qt's own exclusive radio buttons refuse the last and report in another
// order, so the group is kept here.

#include <QList>
#include <QRadioButton>

class OptionButton : public QRadioButton {
    Q_OBJECT

public:
    explicit OptionButton(QWidget *parent = nullptr);

    // The other options with the same parent.
    QList<OptionButton *> groupMates() const;

protected:
    void nextCheckState() override;
    // The whole area of the option answers a click, not only its caption.
    bool hitButton(const QPoint &pos) const override;

private:
    void clearMates(bool checked);
};
