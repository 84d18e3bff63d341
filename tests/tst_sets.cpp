// The menu "Zestawy": the bundled sets in course order with texts taken
// from their folder names, the user's own sets under the data folder, the
// checked item following the folder in use, and a chosen set taking the
// same road to the tiles as the settings dialog's folder field.

#include "app/sets_menu.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "folder/sets.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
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

// Restores an environment variable at the end of a test.
class EnvGuard {
public:
    explicit EnvGuard(const char *name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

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
    xdg_ = std::make_unique<EnvGuard>("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_->path()));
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
    // The sets come first in the menu, in this order.
    QCOMPARE(itemTexts(&menu).mid(0, 31), texts);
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
    if (openedFirst) {
        emit menu.aboutToShow();
        QCOMPARE(menu.actions().size(), 31 + 3);
    }
    QAction command(QStringLiteral("Nagraj własny zestaw…"));
    menu.addSetCommand(&command);
    emit menu.aboutToShow();
    const QList<QAction *> all = menu.actions();
    // The sets, a separator, "Moje zestawy", the command, "Inny katalog…".
    QCOMPARE(all.size(), 31 + 4);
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
                                QStringLiteral("06 da de do"), QStringLiteral("Moje zestawy"),
                                QStringLiteral("Inny katalog…")})
        QVERIFY2(items.contains(name), qPrintable(items.join(QLatin1Char('|'))));
    QCOMPARE(childNames(FOperacje->Zestawy->userMenu()), QStringList{QStringLiteral("(brak)")});
}

QTEST_MAIN(TestSets)
#include "tst_sets.moc"
