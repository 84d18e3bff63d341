#include "app/u_operacje.h"

#include <QTimer>

void TFOperacje::FormShow()
{
    TimerBelka->start();
}

void TFOperacje::TimerBelkaTimer()
{
    setWindowTitle(QString());
}
