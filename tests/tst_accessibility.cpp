// What a screen reader is given: the tree of accessible objects of the main
// window and of the settings dialog, walked from the top as assistive
// technology walks it, with the names, roles and states it finds there.

#include "board/board.h"
#include "app/u_operacje.h"
#include "board/layout.h"
#include "board/step_wskazywanie.h"
#include "board/summary_panel.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

// Every interface below `root`, the root first, depth first.
QList<QAccessibleInterface *> walk(QAccessibleInterface *root)
{
    // Parents come before their children. A null child yields an empty list and so drops out,
    // which means callers never meet a null entry.
    QList<QAccessibleInterface *> all;
    if (!root)
        return all;
    all << root;
    for (int i = 0; i < root->childCount(); ++i)
        all << walk(root->child(i));
    return all;
}

// The interface of `object` as the walk from `window` reaches it.
QAccessibleInterface *reached(QWidget *window, QObject *object)
{
    // Goes through the tree on purpose: asking for the interface of `object` directly could
    // succeed even when no path from the window leads to it, and a screen reader would then not
    // find it.
    for (QAccessibleInterface *iface : walk(QAccessible::queryAccessibleInterface(window))) {
        if (iface->object() == object)
            return iface;
    }
    return nullptr;
}

// The marker text keeps an object missing from the tree apart from one that is there with an empty
// name, as the tiles without a syllable are.
QString nameOf(QWidget *window, QObject *object)
{
    QAccessibleInterface *iface = reached(window, object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<not reached>");
}

// Lists the names in the order of tiles(), empty tiles included, so a comparison also checks
// positions and the full count of nine.
QStringList tileNames()
{
    QStringList out;
    for (CaptionPanel *tile : FOperacje->tiles())
        out << nameOf(FOperacje, tile);
    return out;
}

} // namespace

// Each test builds its own session with the recordings it needs, so the letter case, step or
// chosen option left by one test is not carried into the next. Many handlers are called directly
// instead of waiting for keys or timers, which makes the order of events exact.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tilesAndPresentedSyllable();
    void replayButton();
    void windowNamedWithoutItsTitle();
    void folderControls();
    void optionsAreRadioButtons();
    void practiceMenuAndSummary();
};

void TestAccessibility::initTestCase()
{
    testsupport::initApp();
}

// Follows the names through a change of letter case, first on the tiles and then on the presented
// syllable. The three recordings are given out of order and expected on the tiles as "ba", "się",
// "ża", with six empty tiles after them.
void TestAccessibility::tilesAndPresentedSyllable()
{
    testsupport::Session session({"ża.wav", "się.wav", "ba.wav"});
    const QStringList empty(6, QString());

    for (CaptionPanel *tile : FOperacje->tiles())
        QCOMPARE(reached(FOperacje, tile)->role(), QAccessible::StaticText);
    QCOMPARE(tileNames(), QStringList({"ba", "się", "ża"}) + empty);

    // SPACE: the names follow the letter case shown.
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    QCOMPARE(tileNames(), QStringList({"BA", "SIĘ", "ŻA"}) + empty);

    // The presented syllable: named as shown, in its own letter case.
    FOperacje->board()->P1MouseDown(FOperacje->P3, Qt::LeftButton);
    QAccessibleInterface *full = reached(FOperacje, FOperacje->PFull);
    QVERIFY(full);
    QCOMPARE(full->role(), QAccessible::StaticText);
    QCOMPARE(full->text(QAccessible::Name), QStringLiteral("ŻA"));
    // While a syllable is presented, the space key changes the case of that one alone: it turns to
    // "ża" and the tiles stay in capitals.
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    QCOMPARE(full->text(QAccessible::Name), QStringLiteral("ża"));
    QCOMPARE(tileNames(), QStringList({"BA", "SIĘ", "ŻA"}) + empty);
    FOperacje->board()->Timer1Timer();
}

// Qt names a top-level widget by its title when it has no accessible name. TimerBelkaTimer()
// leaves the title empty, so the name has to come from elsewhere.
void TestAccessibility::windowNamedWithoutItsTitle()
{
    testsupport::Session session;
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    FOperacje->TimerBelkaTimer();
    QVERIFY(FOperacje->windowTitle().isEmpty());
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(FOperacje);
    QVERIFY(window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Kirela"));
}

void TestAccessibility::replayButton()
{
    testsupport::Session session;
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    // The button is expected once a presentation is over, so a tile is pressed and the timer
    // handler that ends it is called without waiting.
    FOperacje->board()->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    FOperacje->board()->Timer1Timer();
    QVERIFY(FOperacje->BReplay->isVisible());

    QAccessibleInterface *replay = reached(FOperacje, FOperacje->BReplay);
    QVERIFY(replay);
    QCOMPARE(replay->role(), QAccessible::Button);
    QCOMPARE(replay->text(QAccessible::Name), QStringLiteral("Odtwórz ponownie"));
    QVERIFY(replay->actionInterface());
    // The press action lets assistive technology use the button without a mouse, which matters as
    // it never takes the focus.
    QVERIFY(replay->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // A symbol and no caption, at its own size and place, never focused.
    QVERIFY(FOperacje->BReplay->text().isEmpty());
    QVERIFY(!FOperacje->BReplay->icon().isNull());
    const QSize symbol = FOperacje->BReplay->iconSize();
    QVERIFY(symbol.height() > 0 && symbol.height() <= FOperacje->BReplay->height());
    QCOMPARE(FOperacje->BReplay->focusPolicy(), Qt::NoFocus);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The place is computed from the primary screen's size, not the window's, by the same function
    // that lays out the board.
    QCOMPARE(FOperacje->BReplay->geometry(), computeBoardLayout(screen.width(), screen.height()).replay);
}

// The folder field is made of an edit line and a browse button. Each must be reached on its own,
// with its own role and name, and the edit line also gives the current folder as its value.
void TestAccessibility::folderControls()
{
    testsupport::Session session;
    QAccessibleInterface *field = reached(FParametry, FParametry->DEKatalog->lineEdit());
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Katalog z nagraniami"));
    QCOMPARE(field->text(QAccessible::Value), FParametry->DEKatalog->text());

    QAccessibleInterface *browse = reached(FParametry, FParametry->DEKatalog->browseButton());
    QVERIFY(browse);
    QCOMPARE(browse->role(), QAccessible::Button);
    QCOMPARE(browse->text(QAccessible::Name), QStringLiteral("Wybierz katalog"));

    // The list of the folder's recordings.
    QAccessibleInterface *list = reached(FParametry, FParametry->ListBox1);
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Nagrania w katalogu"));
}

// Checks roles, states and names of the options in three groups: size, font and colour. Then it
// chooses one by its accessible action and compares the reports with those of a click.
void TestAccessibility::optionsAreRadioButtons()
{
    testsupport::Session session;
    FOperacje->FormShow();
    const QList<OptionButton *> options{
        FParametry->RBSmall, FParametry->RBMedium, FParametry->RBBig,
        FParametry->RBTimesNewRoman, FParametry->RBArial, FParametry->RBVerdana,
        FParametry->RBBlack, FParametry->RBBlue, FParametry->RBMaroon,
        FParametry->RBGreen, FParametry->RBRed};
    QStringList names;
    for (OptionButton *o : options) {
        QAccessibleInterface *iface = reached(FParametry, o);
        QVERIFY2(iface, qPrintable(o->objectName()));
        QCOMPARE(iface->role(), QAccessible::RadioButton);
        QVERIFY(iface->state().checkable);
        // The state is a bit-field, so it is converted to bool for both sides of the comparison to
        // have one type.
        QCOMPARE(bool(iface->state().checked), o->isChecked());
        names << iface->text(QAccessible::Name);
    }
    QCOMPARE(names, QStringList({"małe", "średnie", "duże", "Times New Roman", "Arial", "Verdana",
                                 "Czarny", "Niebieski", "Kasztanowy", "Zielony", "Czerwony"}));
    // The captions keep their spaces: they widen the colour areas.
    QCOMPARE(FParametry->RBGreen->text(), QStringLiteral("Zielony        "));

    // Choosing an option the way assistive technology does reports as a
    // click does: the option cleared first, then the chosen one.
    QStringList reports;
    // Each report pairs the option with the tile font size at that moment. "RBMedium:42" comes
    // while the old size still holds, and "RBSmall:32" shows that the new size is already in place
    // when the chosen option reports.
    for (OptionButton *o : {FParametry->RBSmall, FParametry->RBMedium, FParametry->RBBig})
        connect(o, &QAbstractButton::toggled, this, [&reports, o] {
            reports << QStringLiteral("%1:%2").arg(o->objectName()).arg(FOperacje->P1->font().pointSize());
        });
    QAccessibleInterface *small = reached(FParametry, FParametry->RBSmall);
    QVERIFY(small->actionInterface());
    small->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(reports, QStringList({"RBMedium:42", "RBSmall:32"}));
    QVERIFY(small->state().checked);
    // The option already checked changes nothing.
    small->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(reports.size(), 2);
}

// Covers the practice menu, the command that appears with the "Wskazywanie" step, and the summary
// at the end of a round of two syllables.
void TestAccessibility::practiceMenuAndSummary()
{
    testsupport::Session session({"ba.wav", "ma.wav"});
    FOperacje->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOperacje));
    // The summary has a name before its first round.
    QCOMPARE(QAccessible::queryAccessibleInterface(FOperacje->board()->PBrawo)->text(QAccessible::Name),
             QStringLiteral("Podsumowanie rundy"));
    // Skips invisible entries, as a screen reader would, so a hidden command counts as absent. If
    // the bar is not reached the list is empty and the comparison fails.
    auto barNames = [] {
        QStringList names;
        QAccessibleInterface *bar = reached(FOperacje, FOperacje->menuBar());
        for (int i = 0; bar && i < bar->childCount(); ++i) {
            if (!bar->child(i)->state().invisible)
                names << bar->child(i)->text(QAccessible::Name).trimmed();
        }
        return names;
    };
    QCOMPARE(barNames(), QStringList({"Ustawienia", "o programie", "Ćwiczenie", "Zestawy"}));
    QStringList steps;
    for (QAction *a : FOperacje->MenuCwiczenie->actions())
        steps << a->text();
    // The record's window, after a separator, wherever the board's own
    // commands end.
    const qsizetype record = steps.indexOf(QStringLiteral("Dziennik…"));
    // Must be above zero, since the entry before it is read next. That entry is a separator, which
    // has empty text; both are then removed, leaving the board's own commands to compare.
    QVERIFY(record > 0);
    QCOMPARE(steps[record - 1], QString());
    steps.remove(record - 1, 2);
    QCOMPARE(steps, QStringList({"Powtarzanie", "Wskazywanie", "Czytanie", QStringLiteral("Składanie"), "",
                                 "Wymieszaj kafelki", "", "Wielkie litery	W", "Dostosowanie…",
                                 "Tryb dziecka"}));

    // "Wskazywanie": "Posłuchaj" is read out; the tiles keep their own
    // names, so the sought syllable is not given away.
    FOperacje->board()->setRandomSource([](int bound) { return bound - 1; });
    FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
    QCOMPARE(barNames(), QStringList({"Ustawienia", "o programie", "Ćwiczenie", "Zestawy", "Posłuchaj"}));
    QCOMPARE(tileNames(), QStringList({"ba", "ma"}) + QStringList(7, QString()));

    // The summary of the round: one text with both lines.
    for (CaptionPanel *tile : {FOperacje->P1, FOperacje->P2}) {
        // One answer takes three steps: press the tile, let the presentation's timer run out, then
        // press the presented syllable to go on.
        FOperacje->board()->P1MouseDown(tile, Qt::LeftButton);
        FOperacje->board()->Timer1Timer();
        FOperacje->board()->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    }
    QVERIFY(FOperacje->board()->PBrawo->isVisible());
    QAccessibleInterface *summary = reached(FOperacje, FOperacje->board()->PBrawo);
    QVERIFY(summary);
    QCOMPARE(summary->role(), QAccessible::StaticText);
    QCOMPARE(summary->text(QAccessible::Name), QStringLiteral("Brawo! Za pierwszym razem: 2 z 2"));
    // Called in place of waiting for the summary's timer; afterwards the two tiles have their
    // names again and the other seven are still empty.
    FOperacje->board()->TimerBrawoTimer();
    QCOMPARE(tileNames(), QStringList({"ba", "ma"}) + QStringList(7, QString()));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
