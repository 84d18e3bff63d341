// The menu "Zestawy": the bundled sets in course order with texts taken
// from their folder names, the user's own sets under the data folder, the
// checked item following the folder in use, a chosen set taking the same
// road to the tiles as the settings dialog's folder field, and every menu
// of it within the screen in one column however many sets there are.

#include "platform/paths.h"
#include "app/sets_menu.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "folder/scan.h"
#include "folder/sets.h"
#include "folder/system_path.h"
#include "settings/u_parametry.h"
#include "support/env_guard.h"
#include "support/fixture.h"
#include "support/linux_only.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>


namespace {

const QString Bundled = QStringLiteral(KIRELA_SOURCE_DIR "/Zasoby");

// The texts of the set items of `menu` as shown, in order; separators and
// sub-menus left out.
QStringList itemTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && !a->menu())
            out << a->text();
    return out;
}

// The texts of the set items of `menu` and of its sub-menus, depth first,
// as one walks them; `skip` (with its sub-menus) left out.
QStringList setTexts(const QMenu *menu, const QMenu *skip = nullptr)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->menu() != skip)
            out << setTexts(a->menu(), skip);
        else if (a->isCheckable())
            out << a->text();
    }
    return out;
}

// The shape of an arrangement of sets: "text" for a set, "group[...]" for
// a sub-menu, entries joined by '|'.
QString shapeOf(const QList<folder::SetMenuEntry> &entries, const QStringList &labels)
{
    QStringList parts;
    for (const folder::SetMenuEntry &e : entries)
        parts << (e.isGroup() ? e.label + QLatin1Char('[') + shapeOf(e.entries, labels) + QLatin1Char(']')
                              : labels.at(e.set));
    return parts.join(QLatin1Char('|'));
}

// The text of the one checked item of "Zestawy" and its sub-menu, "" when
// none is checked, "several" when more than one is.
QString checkedText()
{
    QStringList checked;
    const QList<QAction *> all = FOperacje->Zestawy->bundledActions() + FOperacje->Zestawy->userActions();
    for (QAction *a : all)
        if (a->isChecked())
            checked << a->text();
    return checked.size() > 1 ? QStringLiteral("several") : checked.value(0);
}

QAction *itemNamed(const QString &text)
{
    const QList<QAction *> all = FOperacje->Zestawy->bundledActions() + FOperacje->Zestawy->userActions();
    for (QAction *a : all)
        if (a->text() == text)
            return a;
    return nullptr;
}

using testsupport::EnvGuard;

} // namespace

class TestSets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bundledItems_data();
    void bundledItems();
    void labelsComeFromFolderNames();
    void checkedItem_data();
    void checkedItem();
    void otherFolderOpensSettings();
    void userSets_data();
    void userSets();
    void userSetChosenAndRefreshed();
    void setCommandGoesBeforeOtherFolder_data();
    void setCommandGoesBeforeOtherFolder();
    void screenReaderNames();
    void arrangement_data();
    void arrangement();
    void thousandsOfSetsAllReachable();
    void setNamedNotInUtf8();
    void menusFitTheScreen();
    void menusFitOtherScreens_data();
    void menusFitOtherScreens();

private:
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QTemporaryDir> data_;
    std::unique_ptr<EnvGuard> xdg_;
    std::unique_ptr<testsupport::MessageLog> log_;
};

void TestSets::initTestCase()
{
    testsupport::initApp();
}

void TestSets::init()
{
    // A working folder with three bundled sets, and a data folder of its own.
    work_ = std::make_unique<QTemporaryDir>();
    data_ = std::make_unique<QTemporaryDir>();
    xdg_ = std::make_unique<EnvGuard>(platform::UserDataVariable);
    qputenv(platform::UserDataVariable, QFile::encodeName(data_->path()));
    const QString zasoby = work_->path() + QStringLiteral("/Zasoby/");
    testsupport::writeRecordings(zasoby + QStringLiteral("Zasoby_1"), {QStringLiteral("ba.wav"), QStringLiteral("bo.wav")});
    testsupport::writeRecordings(zasoby + QStringLiteral("Zasoby_2"), {QStringLiteral("ą.wav"), QStringLiteral("ę.wav")});
    testsupport::writeRecordings(zasoby + QStringLiteral("06_da-de-do"),
                                 {QStringLiteral("da.wav"), QStringLiteral("de.wav"), QStringLiteral("do.wav")});
    log_ = std::make_unique<testsupport::MessageLog>();
}

void TestSets::cleanup()
{
    log_.reset();
    xdg_.reset();
    data_.reset();
    work_.reset();
}

void TestSets::bundledItems_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    QTest::newRow("first") << 0 << "Zestaw podstawowy" << "Zasoby_1";
    QTest::newRow("second") << 1 << "Polskie litery" << "Zasoby_2";
    QTest::newRow("00 the vowels, the first step") << 2 << QStringLiteral("00 a o u i e y ó")
                                                   << QStringLiteral("00_a-o-u-i-e-y-ó");
    QTest::newRow("01") << 3 << "01 ma me mi" << "01_ma-me-mi";
    QTest::newRow("05") << 7 << "05 ba be bi" << "05_ba-be-bi";
    QTest::newRow("10") << 12 << "10 na ne no" << "10_na-ne-no";
    QTest::newRow("15 Polish letters") << 17 << "15 mą tą są" << "15_mą-tą-są";
    QTest::newRow("23") << 25 << "23 dża dże łódź" << "23_dża-dże-łódź";
    QTest::newRow("28 last") << 30 << "28 ząb dąb wąs" << "28_ząb-dąb-wąs";
}

void TestSets::bundledItems()
{
    // The course as it comes with the program: every folder of it once, in
    // course order, each an exclusive item naming its folder.
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, folder);
    SetsMenu menu(Bundled, data_->path());
    const QList<QAction *> items = menu.bundledActions();
    QCOMPARE(items.size(), 31);
    QStringList texts;
    for (QAction *a : items)
        texts << a->text();
    // The sets come first in the menu, in this order: the two named ones,
    // then the steps of the course in "Kurs".
    QCOMPARE(setTexts(&menu, menu.userMenu()), texts);
    QCOMPARE(itemTexts(&menu).mid(0, 2), texts.mid(0, 2));
    QCOMPARE(menu.actions().at(2)->menu(), menu.courseMenu());
    QCOMPARE(menu.courseMenu()->title(), QStringLiteral("Kurs"));
    QCOMPARE(setTexts(menu.courseMenu()), texts.mid(2));
    QAction *item = items.at(index);
    QCOMPARE(item->text(), text);
    QCOMPARE(QDir::cleanPath(item->data().toString()), Bundled + QLatin1Char('/') + folder);
    QVERIFY(item->isCheckable());
    QVERIFY(item->actionGroup() && item->actionGroup()->isExclusive());
    QVERIFY(!item->isChecked());
    // Ordered by number after the two named sets.
    for (int i = 3; i < items.size(); ++i)
        QVERIFY2(items[i - 1]->text().left(2) < items[i]->text().left(2), qPrintable(items[i]->text()));
}

void TestSets::labelsComeFromFolderNames()
{
    // No list kept by hand: a folder's number and syllables give its text,
    // numbers in their order whatever their width; other entries are no set.
    QTemporaryDir dir;
    for (const char *name : {"07_xa-xe", "3_q", "Zasoby_2", "Zasoby_1", "notatki", "_1_x", ".10_ukryty", "Zasoby_3"})
        QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf8(name)));
    QFile file(dir.path() + QStringLiteral("/05_ba-be-bi"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList labels;
    for (const folder::SetEntry &set : folder::bundledSets(dir.path()))
        labels << set.label;
    QCOMPARE(labels, (QStringList{QStringLiteral("Zestaw podstawowy"), QStringLiteral("Polskie litery"),
                                  QStringLiteral("3 q"), QStringLiteral("07 xa xe")}));
    QVERIFY(folder::bundledSets(dir.path() + QStringLiteral("/brak")).isEmpty());
}

void TestSets::checkedItem_data()
{
    // How the folder is changed, the folder, then the checked item and
    // the tiles' first two captions afterwards.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("tiles");
    QTest::newRow("at start") << "" << "" << "Zestaw podstawowy" << "ba|bo";
    QTest::newRow("menu: Polskie litery") << "menu" << "Polskie litery" << "Polskie litery" << "ą|ę";
    QTest::newRow("menu: 06") << "menu" << "06 da de do" << "06 da de do" << "da|de";
    QTest::newRow("menu: the checked one again") << "menu" << "Zestaw podstawowy" << "Zestaw podstawowy" << "ba|bo";
    QTest::newRow("field: a set") << "field" << "Zasoby/06_da-de-do" << "06 da de do" << "da|de";
    QTest::newRow("field: a set spelled otherwise") << "field" << "Zasoby/./Zasoby_2/" << "Polskie litery" << "ą|ę";
    QTest::newRow("field: no set") << "field" << "inny" << "" << "ko|ku";
    QTest::newRow("field: missing folder") << "field" << "brak" << "" << "|";
    QTest::newRow("defaults after another set") << "defaults" << "" << "Zestaw podstawowy" << "ba|bo";
}

void TestSets::checkedItem()
{
    QFETCH(QString, how);
    QFETCH(QString, folder);
    QFETCH(QString, checked);
    QFETCH(QString, tiles);
    testsupport::writeRecordings(work_->path() + QStringLiteral("/inny"), {QStringLiteral("ko.wav"), QStringLiteral("ku.wav")});
    testsupport::Windows windows(work_->path());
    // "Zestawy" right after "Ćwiczenie".
    const QList<QAction *> bar = FOperacje->menuBar()->actions();
    QCOMPARE(bar.indexOf(FOperacje->Zestawy->menuAction()), bar.indexOf(FOperacje->MenuCwiczenie->menuAction()) + 1);
    QCOMPARE(FOperacje->Zestawy->title(), QStringLiteral("Zestawy"));
    DirectoryEdit *field = FParametry->DEKatalog;
    int scans = 0;
    connect(field, &DirectoryEdit::textChanged, [&] { ++scans; });

    if (how == QLatin1String("menu")) {
        itemNamed(folder)->trigger();
        // The field holds the set's folder as the browse button would put it.
        QCOMPARE(field->text(), QDir::toNativeSeparators(itemNamed(folder)->data().toString()));
        QCOMPARE(scans, checked == QLatin1String("Zestaw podstawowy") ? 0 : 1);
    } else if (how == QLatin1String("field")) {
        field->setText(work_->path() + QLatin1Char('/') + folder);
    } else if (how == QLatin1String("defaults")) {
        itemNamed(QStringLiteral("06 da de do"))->trigger();
        QCOMPARE(checkedText(), QStringLiteral("06 da de do"));
        FParametry->BDomyslne->click();
    }
    QCOMPARE(checkedText(), checked);
    QCOMPARE(testsupport::tileCaptions().mid(0, 2).join(QLatin1Char('|')), tiles);
    // The messages are the folder field's own: only a folder without
    // recordings gives one.
    QCOMPARE(log_->messages.size(), folder == QLatin1String("brak") ? 1 : 0);
}

void TestSets::otherFolderOpensSettings()
{
    testsupport::Windows windows(work_->path());
    showMainWindow();
    QCOMPARE(FOperacje->Zestawy->otherFolderAction()->text(), QStringLiteral("Inny katalog…"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = FParametry->isVisible() && FParametry->isModal();
        FParametry->done(0);
    });
    FOperacje->Zestawy->otherFolderAction()->trigger();
    QVERIFY(shown);
    QCOMPARE(FParametry->geometry().topLeft(), FOperacje->geometry().topLeft() + QPoint(8, 20));
}

void TestSets::userSets_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("items");
    // Polish order with letter case ignored: "ćwiczenia" comes before "Dom"
    // though 'ć' is a later code than 'D'. A hidden folder and a file are
    // no sets.
    QTest::newRow("two sets") << QStringList{QStringLiteral("Dom"), QStringLiteral("ćwiczenia"), QStringLiteral(".ukryty")}
                              << QStringList{QStringLiteral("ćwiczenia"), QStringLiteral("Dom")};
    QTest::newRow("none") << QStringList() << QStringList{QStringLiteral("(brak)")};
}

void TestSets::userSets()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, items);
    const QString sets = data_->path() + QStringLiteral("/kirela/Zestawy");
    for (const QString &f : folders)
        testsupport::writeRecordings(sets + QLatin1Char('/') + f, {QStringLiteral("la.wav")});
    if (!folders.isEmpty()) {
        QFile file(sets + QStringLiteral("/opis.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    testsupport::Windows windows(work_->path());
    QMenu *mine = FOperacje->Zestawy->userMenu();
    QCOMPARE(mine->title(), QStringLiteral("Moje zestawy"));
    QCOMPARE(itemTexts(mine), items);
    if (folders.isEmpty()) {
        QVERIFY(!mine->actions().first()->isEnabled());
        QVERIFY(FOperacje->Zestawy->userActions().isEmpty());
        // Reading the folder creates nothing.
        QVERIFY(!QFileInfo::exists(data_->path() + QStringLiteral("/kirela")));
    } else {
        for (QAction *a : FOperacje->Zestawy->userActions()) {
            QVERIFY(a->isEnabled() && a->isCheckable() && !a->isChecked());
            QCOMPARE(QFileInfo(a->data().toString()).fileName(), a->text());
        }
    }
}

void TestSets::userSetChosenAndRefreshed()
{
    // A set of the user's takes the same road as a bundled one; one made
    // while the program runs is there the next time the sub-menu opens.
    const QString sets = data_->path() + QStringLiteral("/kirela/Zestawy");
    testsupport::writeRecordings(sets + QStringLiteral("/Ola"), {QStringLiteral("ola.wav"), QStringLiteral("ala.wav")});
    testsupport::Windows windows(work_->path());
    itemNamed(QStringLiteral("Ola"))->trigger();
    QCOMPARE(checkedText(), QStringLiteral("Ola"));
    QCOMPARE(testsupport::tileCaptions().mid(0, 2), (QStringList{QStringLiteral("ala"), QStringLiteral("ola")}));

    testsupport::writeRecordings(sets + QStringLiteral("/Ala"), {QStringLiteral("ma.wav")});
    emit FOperacje->Zestawy->userMenu()->aboutToShow();
    QCOMPARE(itemTexts(FOperacje->Zestawy->userMenu()), (QStringList{QStringLiteral("Ala"), QStringLiteral("Ola")}));
    // The folder in use keeps its check across the new reading.
    QCOMPARE(checkedText(), QStringLiteral("Ola"));
    itemNamed(QStringLiteral("Ala"))->trigger();
    QCOMPARE(checkedText(), QStringLiteral("Ala"));
    QCOMPARE(testsupport::tileCaptions().first(), QStringLiteral("ma"));
    QVERIFY(log_->messages.isEmpty());
}

void TestSets::setCommandGoesBeforeOtherFolder_data()
{
    QTest::addColumn<bool>("openedFirst");
    QTest::newRow("added at the start") << false;
    QTest::newRow("added once the menu has opened") << true;
}

void TestSets::setCommandGoesBeforeOtherFolder()
{
    QFETCH(bool, openedFirst);
    SetsMenu menu(Bundled, data_->path());
    // The start reads no set: the items are made when the menu first opens.
    QVERIFY(menu.actions().isEmpty());
    // The two named sets, "Kurs", a separator, "Moje zestawy", "Inny katalog…".
    if (openedFirst) {
        emit menu.aboutToShow();
        QCOMPARE(menu.actions().size(), 2 + 1 + 3);
    }
    QAction command(QStringLiteral("Nagraj własny zestaw…"));
    menu.addSetCommand(&command);
    emit menu.aboutToShow();
    const QList<QAction *> all = menu.actions();
    // The sets, "Kurs", a separator, "Moje zestawy", the command, "Inny katalog…".
    QCOMPARE(all.size(), 2 + 1 + 4);
    QCOMPARE(all.indexOf(&command) + 1, all.indexOf(menu.otherFolderAction()));
    QVERIFY(all.indexOf(menu.userMenu()->menuAction()) < all.indexOf(&command));
}

void TestSets::screenReaderNames()
{
    // What a screen reader finds: the menu's title in the menu bar, the
    // menu by its name, and every item by its text once it opens.
    testsupport::Windows windows(work_->path());
    auto childNames = [](QObject *object) {
        QStringList names;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
        for (int i = 0; iface && i < iface->childCount(); ++i)
            names << iface->child(i)->text(QAccessible::Name);
        return names;
    };
    QVERIFY(childNames(FOperacje->menuBar()).contains(QStringLiteral("Zestawy")));
    QCOMPARE(QAccessible::queryAccessibleInterface(FOperacje->Zestawy)->text(QAccessible::Name),
             QStringLiteral("Zestawy"));
    // Opened, as its user opens it, the menu names every item.
    FOperacje->Zestawy->popup(FOperacje->mapToGlobal(QPoint(0, 0)));
    const QStringList items = childNames(FOperacje->Zestawy);
    FOperacje->Zestawy->hide();
    for (const QString &name : {QStringLiteral("Zestaw podstawowy"), QStringLiteral("Polskie litery"),
                                QStringLiteral("Kurs"), QStringLiteral("Moje zestawy"),
                                QStringLiteral("Inny katalog…")})
        QVERIFY2(items.contains(name), qPrintable(items.join(QLatin1Char('|'))));
    QCOMPARE(childNames(FOperacje->Zestawy->courseMenu()), QStringList{QStringLiteral("06 da de do")});
    QCOMPARE(childNames(FOperacje->Zestawy->userMenu()), QStringList{QStringLiteral("(brak)")});
}

void TestSets::arrangement_data()
{
    // The texts in menu order, the most entries one menu may hold, and the
    // menus made of them.
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("shape");
    const auto l = [](const char *joined) { return QString::fromUtf8(joined).split(QLatin1Char('|')); };
    QTest::newRow("a screenful: flat") << l("Ala|Basia|Celina") << 3 << "Ala|Basia|Celina";
    QTest::newRow("by first letter, one alone is itself")
        << l("Ala|Ania|Basia|Celina|Cyryl|czesia") << 4 << "A[Ala|Ania]|Basia|C[Celina|Cyryl|czesia]";
    QTest::newRow("Polish letters their own, case ignored")
        << l("lena|Lis|łoś|Łuk|Ola") << 4 << "L[lena|Lis]|Ł[łoś|Łuk]|Ola";
    QTest::newRow("a long group by its next letters")
        << l("Kamil|Karol|Kasia|Kevin|Kuba|Ola") << 3 << "K[Ka[Kamil|Karol|Kasia]|Kevin|Kuba]|Ola";
    QTest::newRow("a beginning all share is passed over")
        << l("Zestaw 1|Zestaw 2|Zestaw 3|Zestaw 4") << 2
        << "Zestaw 1 – Zestaw 2[Zestaw 1|Zestaw 2]|Zestaw 3 – Zestaw 4[Zestaw 3|Zestaw 4]";
    QTest::newRow("too many letters: ranges of them")
        << l("A1|A2|B1|B2|C1|C2|D1|D2") << 3 << "A1 – B2[A[A1|A2]|B[B1|B2]]|C1 – D2[C[C1|C2]|D[D1|D2]]";
    QTest::newRow("names alike but for case") << l("dom|Dom|DOM") << 2 << "dom|Dom – DOM[Dom|DOM]";
    QTest::newRow("a letter beyond the basic plane kept whole")
        << l("😀a|😀b|x") << 2 << "😀[😀a|😀b]|x";
}

void TestSets::arrangement()
{
    QFETCH(QStringList, labels);
    QFETCH(int, rows);
    QFETCH(QString, shape);
    QCOMPARE(shapeOf(folder::arrangeByLetters(labels, rows), labels), shape);
}

void TestSets::thousandsOfSetsAllReachable()
{
    // 5 000 sets of many beginnings, a few hundred sharing one: each is one
    // item, reached through sub-menus that never hold more than a
    // screenful, in Polish order; the course is split the same way.
    const QString sets = data_->path() + QStringLiteral("/kirela/Zestawy");
    QVERIFY(QDir().mkpath(sets));
    QStringList heads = QString::fromUtf8("Ala Ania Bartek ćma Dom dom Ela Kasia kot Łukasz Ola "
                                          "Zosia żaba zestaw 7").split(QLatin1Char(' '));
    // Windows' names ignore letter case: "dom 3" is "Dom 3" there.
    if (!testsupport::OnLinux)
        heads.removeAll(QStringLiteral("dom"));
    QStringList names;
    for (int i = 0; i < 5000; ++i)
        names << heads.at(i % heads.size()) + QStringLiteral(" %1").arg(i / heads.size());
    for (const QString &n : std::as_const(names))
        QVERIFY(QDir(sets).mkdir(n));
    SetsMenu menu(Bundled, data_->path() + QStringLiteral("/kirela/Zestawy"));
    const int rows = (menu.screen()->availableGeometry().height() - 12) / 20;
    QStringList found;
    int menus = 0;
    std::function<void(const QMenu *)> walk = [&](const QMenu *m) {
        ++menus;
        QVERIFY2(m->actions().size() <= rows, qPrintable(m->title()));
        for (QAction *a : m->actions()) {
            if (a->menu())
                walk(a->menu());
            else
                found << a->text();
        }
    };
    walk(menu.userMenu());
    QCOMPARE(found.size(), 5000);
    QCOMPARE(menu.userActions().size(), 5000);
    QStringList sorted = names;
    folder::sortNames(sorted);
    QCOMPARE(found, sorted);
    QVERIFY(menus > 5000 / rows);
    // Read again (as each opening does), nothing is kept twice.
    menu.refreshUserSets();
    QCOMPARE(menu.userActions().size(), 5000);
    QCOMPARE(menu.userMenu()->findChildren<QMenu *>().size(), menus - 1);
}

void TestSets::setNamedNotInUtf8()
{
    // A set whose name is not UTF-8 is listed, with a replacement mark for
    // each byte that is not, and chosen by its real bytes; one that only
    // reads like it is another set.
    KIRELA_LINUX_ONLY("a name whose bytes are not UTF-8 (Windows keeps names as UTF-16)");
    const QString sets = data_->path() + QStringLiteral("/kirela/Zestawy");
    const QByteArray bad = QFile::encodeName(sets) + "/bad\xff\xfe";
    QVERIFY(QDir().mkpath(sets));
    const testsupport::BytesFolder badFolder(bad, {QStringLiteral("ma.wav"), QStringLiteral("pa.wav")});
    const QString shown = QStringLiteral("bad\uFFFD\uFFFD");
    testsupport::writeRecordings(sets + QLatin1Char('/') + shown, {QStringLiteral("ko.wav")});
    testsupport::Windows windows(work_->path());
    QCOMPARE(itemTexts(FOperacje->Zestawy->userMenu()), (QStringList{shown, shown}));
    const QList<QAction *> items = FOperacje->Zestawy->userActions();
    QCOMPARE(items.at(0)->toolTip(), sets + QLatin1Char('/') + shown);
    for (QAction *item : items) {
        item->trigger();
        QCOMPARE(checkedText(), shown);
        QVERIFY(item->isChecked());
        const QString tiles = testsupport::tileCaptions().mid(0, 2).join(QLatin1Char('|'));
        QVERIFY2(tiles == QLatin1String("ma|pa") || tiles == QLatin1String("ko|"), qPrintable(tiles));
    }
    // Each item gave one of the two folders.
    items.at(0)->trigger();
    const QString first = testsupport::tileCaptions().first();
    items.at(1)->trigger();
    QVERIFY(testsupport::tileCaptions().first() != first);
    // Asked again, the folder keeps its one handle.
    QCOMPARE(folder::pathFromBytes(bad), folder::pathFromBytes(bad));
    QVERIFY(log_->messages.isEmpty());
}

void TestSets::menusFitTheScreen()
{
    // On the screen the test runs on (the suite's is 800 x 800): "Zestawy"
    // with the whole course and 400 own sets, each menu and sub-menu opened
    // where it opens, lies within the screen in one column.
    const QString zasoby = work_->path() + QStringLiteral("/Zasoby/");
    for (const QString &step : QDir(Bundled).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        testsupport::writeRecordings(zasoby + step, {QStringLiteral("la.wav")});
    const QString sets = data_->path() + QStringLiteral("/kirela/Zestawy");
    QVERIFY(QDir().mkpath(sets));
    const QStringList heads = QString::fromUtf8("Ala Bartek ćma Dom Ela Kasia Łukasz Ola Zosia żaba")
                                  .split(QLatin1Char(' '));
    for (int i = 0; i < 400; ++i)
        QVERIFY(QDir(sets).mkdir(heads.at(i % heads.size()) + QString::number(i)));
    testsupport::Windows windows(work_->path());
    showMainWindow();
    const QRect screen = FOperacje->screen()->geometry();
    const QByteArray asked = qgetenv("KIRELA_TEST_SCREEN");
    if (!asked.isEmpty())
        QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), QString::fromLatin1(asked));
    QVERIFY(screen.contains(FOperacje->frameGeometry()));

    int checked = 0;
    std::function<void(QMenu *, QPoint)> open = [&](QMenu *menu, QPoint at) {
        menu->popup(at);
        QVERIFY(menu->isVisible());
        const QRect where = menu->geometry();
        QVERIFY2(screen.contains(where), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(menu->title())
                 .arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height())));
        const QList<QAction *> actions = menu->actions();
        for (QAction *a : actions)
            QVERIFY2(menu->actionGeometry(a).left() == menu->actionGeometry(actions.first()).left(),
                     qPrintable(menu->title() + QStringLiteral(": two columns at ") + a->text()));
        ++checked;
        for (QAction *a : actions) {
            if (!a->menu())
                continue;
            const QRect item = menu->actionGeometry(a);
            open(a->menu(), menu->mapToGlobal(item.topRight()));
            a->menu()->hide();
        }
    };
    const QRect title = FOperacje->menuBar()->actionGeometry(FOperacje->Zestawy->menuAction());
    open(FOperacje->Zestawy, FOperacje->menuBar()->mapToGlobal(title.bottomLeft()));
    FOperacje->Zestawy->hide();
    QCOMPARE(FOperacje->Zestawy->userActions().size(), 400);
    QVERIFY(checked > 3);
}

void TestSets::menusFitOtherScreens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
}

void TestSets::menusFitOtherScreens()
{
    // The check above once more in a test of its own on a screen of this
    // size.
    QFETCH(QSize, size);
    // The screen's file is named from the child's own folder (a drive's
    // colon would end the platform's argument), and the child writes its
    // report to a file (a Windows program's console report may not reach
    // a pipe).
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": %1, "height": %2,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})").arg(size.width()).arg(size.height()).toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=screen.json"));
    env.insert(QStringLiteral("KIRELA_TEST_SCREEN"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(dir.path());
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("menusFitTheScreen"), QStringLiteral("-o"), report + QStringLiteral(",txt")});
    QVERIFY(child.waitForFinished(120000));
    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QString out = QString::fromUtf8(child.readAll() + reportFile.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("PASS   : TestSets::menusFitTheScreen()")), qPrintable(out));
}

QTEST_MAIN(TestSets)
#include "tst_sets.moc"
