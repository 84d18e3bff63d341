/*
 * Choices go from the menu items to the practice step through Choose(), and the check marks come
 * back through stepChanged, so they follow the step that is reported.
 */
#include "app/practice_menu.h"

#include "app/u_operacje.h"
#include "board/practice_ui.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>

void connectPracticeMenu(TFOperacje *window)
{
    auto *group = new QActionGroup(window);
    group->setExclusive(true);
    const std::pair<QAction *, practice::Step> items[] = {
        {window->Powtarzanie, practice::Step::Powtarzanie},
        {window->Wskazywanie, practice::Step::Wskazywanie},
        {window->Czytanie, practice::Step::Czytanie}};
    for (const auto &[action, step] : items) {
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, window->Cwiczenie,
                         [window, step] { window->Cwiczenie->Choose(step); });
    }
    // The lambda copies the whole array of pairs, because it runs long after this function has
    // returned and a reference to items would dangle.
    QObject::connect(window->Cwiczenie, &TCwiczenie::stepChanged, window, [window, items](practice::Step now) {
        for (const auto &[action, step] : items)
            action->setChecked(step == now);
    });

    // Qt treats Return and the keypad's Enter as separate keys, so both are bound.
    window->Posluchaj->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QObject::connect(window->Posluchaj, &QAction::triggered, window->Cwiczenie,
                     &TCwiczenie::PosluchajClick);
}
