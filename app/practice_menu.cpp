#include "app/practice_menu.h"

#include "app/u_operacje.h"
#include "board/board.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>

void connectPracticeMenu(TFOperacje *window)
{
    Board *board = window->board();
    auto *group = new QActionGroup(window);
    group->setExclusive(true);
    for (const auto &step : board->steps()) {
        auto *item = new QAction(step->title(), window);
        item->setObjectName(step->title());
        item->setCheckable(true);
        item->setChecked(step.get() == board->step());
        group->addAction(item);
        window->MenuCwiczenie->addAction(item);
        QObject::connect(item, &QAction::triggered, board, [board, s = step.get()] { board->Choose(s); });
    }
    QObject::connect(board, &Board::stepChanged, window, [window, group](Step *now) {
        for (QAction *item : group->actions())
            item->setChecked(item->objectName() == now->title());
        window->Posluchaj->setVisible(now->listens());
    });

    window->Posluchaj->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QObject::connect(window->Posluchaj, &QAction::triggered, board, &Board::PosluchajClick);
}
