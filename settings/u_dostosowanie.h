#pragma once
// The window "Dostosowanie…": the board fitted to one child during a run
// (the switches, the scan step, the two times of a presentation and the
// child lock). It shows the value it is given and hands back the one the
// adult confirmed; it stores nothing.

#include "board/adjustments.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;

namespace Ui {
class TFDostosowanie;
}

class TFDostosowanie : public QDialog {
    Q_OBJECT

public:
    explicit TFDostosowanie(QWidget *parent = nullptr);
    ~TFDostosowanie() override;

    // Controls, by their design names.
    QRadioButton *RBMysz, *RBJeden, *RBDwa;
    QDoubleSpinBox *SEKrok, *SEOpoznienie, *SEBlokada;
    QCheckBox *CBTrybDziecka;

    // The controls show `value`.
    void setAdjustments(const BoardAdjustments &value);
    // What the controls show now.
    BoardAdjustments adjustments() const;

    // Opens the window modally on `value`; returns the confirmed value, or
    // `value` itself when the window is cancelled.
    static BoardAdjustments edit(QWidget *parent, const BoardAdjustments &value);

private:
    // The scan step only counts with one switch.
    void updateEnabled();

    std::unique_ptr<Ui::TFDostosowanie> ui;
};
