#include "about/u_oprogramie.h"

#include "ui_u_oprogramie.h"

TFOprogramie *FOprogramie = nullptr;

TFOprogramie::TFOprogramie(QWidget *parent) : QDialog(parent), ui(new Ui::TFOprogramie)
{
    FOprogramie = this;
    ui->setupUi(this);
}

TFOprogramie::~TFOprogramie()
{
    if (FOprogramie == this)
        FOprogramie = nullptr;
}
