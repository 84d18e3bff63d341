#pragma once
// The about window (placeholder until the window is built).

#include <QDialog>
#include <memory>

namespace Ui {
class TFOprogramie;
}

class TFOprogramie : public QDialog {
    Q_OBJECT

public:
    explicit TFOprogramie(QWidget *parent = nullptr);
    ~TFOprogramie() override;

private:
    std::unique_ptr<Ui::TFOprogramie> ui;
};

extern TFOprogramie *FOprogramie;
