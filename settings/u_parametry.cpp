#include "settings/u_parametry.h"

#include "ui_u_parametry.h"

TFParametry *FParametry = nullptr;

TFParametry::TFParametry(QWidget *parent) : QDialog(parent), ui(new Ui::TFParametry)
{
    FParametry = this;
    ui->setupUi(this);
    CBNoGlos = ui->CBNoGlos;
    CBReplay = ui->CBReplay;
    RBMedium = ui->RBMedium;
    RBArial = ui->RBArial;
    FileListBox1 = &fileList_;
    FormCreate();
}

TFParametry::~TFParametry()
{
    if (FParametry == this)
        FParametry = nullptr;
}

void TFParametry::FormCreate() {}
void TFParametry::RBSmallChange(QObject *) {}
void TFParametry::RBTimesNewRomanChange(QObject *) {}
