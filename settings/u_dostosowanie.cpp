/*
 * Carries a BoardAdjustments value into the dialog's controls and back out again. edit() fills a
 * temporary window through setAdjustments(), runs it modally and reads adjustments() only after
 * acceptance. Times are milliseconds in the value and seconds in the spin boxes, converted at that
 * border.
 */
#include "settings/u_dostosowanie.h"

#include "ui_u_dostosowanie.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <cmath>

namespace {

double seconds(int ms)
{
    return ms / 1000.0;
}

// Rounds rather than truncates: a product of 1499.9999 gives 1500, where a plain cast would give
// 1499.
int milliseconds(const QDoubleSpinBox *box)
{
    return int(std::lround(box->value() * 1000));
}

} // namespace

TFDostosowanie::TFDostosowanie(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFDostosowanie>())
{
    ui->setupUi(this);
    RBMysz = ui->RBMysz;
    RBJeden = ui->RBJeden;
    RBDwa = ui->RBDwa;
    SEKrok = ui->SEKrok;
    SEOpoznienie = ui->SEOpoznienie;
    SEBlokada = ui->SEBlokada;
    CBTrybDziecka = ui->CBTrybDziecka;

    // The ranges are the command line's.
    SEKrok->setRange(seconds(scan::MinIntervalMs), seconds(scan::MaxIntervalMs));
    SEOpoznienie->setRange(seconds(BoardAdjustments::MinDelayMs), seconds(BoardAdjustments::MaxDelayMs));
    SEBlokada->setRange(seconds(BoardAdjustments::MinLockMs), seconds(BoardAdjustments::MaxLockMs));

    connect(ui->Przyciski, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->Przyciski, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This one signal is enough, as a move between the other two options leaves the scan step
    // disabled.
    connect(RBJeden, &QRadioButton::toggled, this, &TFDostosowanie::updateEnabled);
    // Must follow the ranges, because a spin box clamps a value to the range it has when the value
    // is set.
    setAdjustments(BoardAdjustments());
}

// Defined here, where the Ui class is complete, as the unique_ptr needs to delete it.
TFDostosowanie::~TFDostosowanie() = default;

void TFDostosowanie::setAdjustments(const BoardAdjustments &value)
{
    switch (value.switches) {
    case scan::Mode::Off:
        RBMysz->setChecked(true);
        break;
    case scan::Mode::OneSwitch:
        RBJeden->setChecked(true);
        break;
    case scan::Mode::TwoSwitches:
        RBDwa->setChecked(true);
        break;
    }
    SEKrok->setValue(seconds(value.scanMs));
    SEOpoznienie->setValue(seconds(value.delayMs));
    SEBlokada->setValue(seconds(value.lockMs));
    CBTrybDziecka->setChecked(value.kiosk);
    // Called directly because toggled() stays silent when RBJeden already had the wanted state.
    updateEnabled();
}

BoardAdjustments TFDostosowanie::adjustments() const
{
    BoardAdjustments value;
    value.switches = RBJeden->isChecked() ? scan::Mode::OneSwitch
                     : RBDwa->isChecked() ? scan::Mode::TwoSwitches
                                          : scan::Mode::Off;
    // Read even while the box is disabled, so the step survives a change to another mode.
    value.scanMs = milliseconds(SEKrok);
    value.delayMs = milliseconds(SEOpoznienie);
    value.lockMs = milliseconds(SEBlokada);
    value.kiosk = CBTrybDziecka->isChecked();
    return value;
}

BoardAdjustments TFDostosowanie::edit(QWidget *parent, const BoardAdjustments &value)
{
    TFDostosowanie window(parent);
    window.setAdjustments(value);
    return window.exec() == QDialog::Accepted ? window.adjustments() : value;
}

void TFDostosowanie::updateEnabled()
{
    SEKrok->setEnabled(RBJeden->isChecked());
}
