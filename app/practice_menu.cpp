/*
 * Fills the practice menu from the board's steps and keeps the two matched through signals.
 * Picking an item asks the board to choose; the board's stepChanged then sets the check marks, and
 * its tilesChanged redoes which items are greyed. Items are matched to steps by title in one
 * handler and by position in the other, so titles must differ and the order must hold.
 */
#include "app/practice_menu.h"

#include "app/described_item.h"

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
        // setChecked() does not emit triggered, so this cannot call Choose() again.
        for (QAction *item : group->actions())
            item->setChecked(item->objectName() == now->title());
        window->Posluchaj->setVisible(now->listens());
    });
    // A step with nothing to do on these tiles is greyed, and says why.
    installDescribedItems();
    const auto offer = [board, group] {
        const QList<QAction *> items = group->actions();
        // Item i belongs to step i because the group lists its actions in the order they were
        // added above.
        for (std::size_t i = 0; i < board->steps().size() && i < std::size_t(items.size()); ++i) {
            const QString why = board->steps()[i]->unavailable();
            QAction *item = items[qsizetype(i)];
            item->setEnabled(why.isEmpty());
            item->setStatusTip(why);
            item->setToolTip(why.isEmpty() ? item->text() : why);
            setAccessibleDescription(item, why);
        }
    };
    // Run once by hand: the signal reports only later changes.
    offer();
    QObject::connect(board, &Board::tilesChanged, window, offer);

    // "Wymieszaj kafelki", off at every start.
    window->MenuCwiczenie->addSeparator();
    auto *mix = window->MenuCwiczenie->addAction(QStringLiteral("Wymieszaj kafelki"));
    mix->setObjectName(QStringLiteral("WymieszajKafelki"));
    mix->setCheckable(true);
    mix->setChecked(false);
    QObject::connect(mix, &QAction::toggled, board, &Board::setMixTiles);

    // Qt has separate codes for the main Enter key and the keypad's.
    window->Posluchaj->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QObject::connect(window->Posluchaj, &QAction::triggered, board, &Board::PosluchajClick);
}
