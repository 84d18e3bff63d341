// The main window placed and sized by the board layout when it is shown.

#include "board/layout.h"

#include "app/u_operacje.h"
#include "settings/u_parametry.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

void TFOperacje::FormShow()
{
    TimerBelka->start();
    UnlockMenu();

    QSize screen(1366, 768);
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    const BoardLayout layout = computeBoardLayout(screen.width(), screen.height());

    const auto all = tiles();
    for (int i = 0; i < 9; ++i)
        all[i]->setGeometry(layout.tiles[i]);

    // The window stays fixed in size; its rectangle inside the frame holds
    // the menu bar and the board below it.
    setFixedSize(layout.window.size());
    setGeometry(layout.window);

    BReplay->setGeometry(layout.replay);

    FParametry->RBSmallChange(FParametry->RBMedium);
    FParametry->RBTimesNewRomanChange(FParametry->RBArial);

    WczytajKafelki();
}

void TFOperacje::TimerBelkaTimer()
{
    setWindowTitle(QString());
}
