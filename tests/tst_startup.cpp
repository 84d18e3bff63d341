// Start-up, the main window as designed, the menu, the dialogs' placement
// and the end of the program.

#include "about/u_oprogramie.h"
#include "app/shared_state.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }

    void applicationIdentity();
    void creationOrder();
    void mainWindowDesign();
    void tileDesign_data();
    void tileDesign();
    void presentationPanelDesign();
    void timersDesign_data();
    void timersDesign();
    void menu();
    void settingsFollowMainWindow();
    void closingMainWindowEndsProgram();
    void childStartOrder();
};

void TestStartup::applicationIdentity()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kirela"));
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    const QImage picture(QStringLiteral(":/kirela/kirela.png"));
    QCOMPARE(picture.size(), QSize(150, 150));
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    QVERIFY(picture.colorCount() <= 256);
}

void TestStartup::creationOrder()
{
    // While the settings dialog is being created it scans the default
    // folder; a folder without recordings says so. At that moment the main
    // window exists and is hidden, and the about window does not exist yet.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Zasoby/Zasoby_1"));
    testsupport::MessageLog log;
    bool checked = false;
    log.onMessage = [&](const platform::Message &) {
        checked = true;
        QVERIFY(FOperacje != nullptr);
        QVERIFY(!FOperacje->isVisible());
        QVERIFY(FParametry != nullptr);
        QVERIFY(FOprogramie == nullptr);
        QVERIFY(Shared.Player != nullptr);
    };
    testsupport::Windows windows(dir.path());
    QVERIFY(checked);
    QVERIFY(FOprogramie != nullptr);
    QVERIFY(!FParametry->isVisible());
    QVERIFY(!FOprogramie->isVisible());
    QVERIFY(!FOperacje->isVisible());
}

void TestStartup::mainWindowDesign()
{
    TFOperacje window;
    // The design's position gives way to the centred placement at the
    // first showing; its size stays.
    QCOMPARE(window.geometry().size(), QSize(601, 595));
    QCOMPARE(window.minimumSize(), QSize(601, 595));
    QCOMPARE(window.maximumSize(), QSize(601, 595));
    QCOMPARE(window.windowTitle(), QStringLiteral("SPACJA - wielkie/małe litery"));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.windowIcon().isNull());
    // The menu bar lies inside the window's height; the tiles are below it.
    window.layout()->activate();
    QVERIFY(window.menuBar()->geometry().top() == 0);
    QCOMPARE(window.clientArea()->geometry().top(), window.menuBar()->geometry().bottom() + 1);
    QVERIFY(Shared.Player != nullptr);
    QCOMPARE(FOperacje, &window);
}

void TestStartup::tileDesign_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("caption");
    const int lefts[3] = {3, 203, 403};
    const int tops[3] = {2, 200, 398};
    const QStringList captions = {QStringLiteral("a"), QStringLiteral("ą"), QStringLiteral("e"),
                                  QStringLiteral("ę"), QStringLiteral("i"), QStringLiteral("o"),
                                  QStringLiteral("ó"), QStringLiteral("u"), QStringLiteral("y")};
    for (int i = 0; i < 9; ++i)
        QTest::newRow(qPrintable(QStringLiteral("P%1").arg(i + 1)))
            << i << QPoint(lefts[i % 3], tops[i / 3]) << captions[i];
}

void TestStartup::tileDesign()
{
    QFETCH(int, index);
    QFETCH(QPoint, place);
    QFETCH(QString, caption);
    TFOperacje window;
    CaptionPanel *tile = window.tiles()[index];
    QCOMPARE(tile->objectName(), QStringLiteral("P%1").arg(index + 1));
    QCOMPARE(tile->geometry(), QRect(place, QSize(194, 194)));
    QCOMPARE(tile->caption(), caption);
    QCOMPARE(tile->face(), QColor(192, 192, 192));
    QCOMPARE(tile->bevelWidth(), 2);
    QCOMPARE(tile->frameShadow(), QFrame::Raised);
    QCOMPARE(tile->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(tile->font().family(), QStringLiteral("Arial"));
    QVERIFY(tile->font().bold());
    QCOMPARE(tile->font().pixelSize(), 29);
    QCOMPARE(tile->fontColour(), QColor(Qt::black));
    QVERIFY(static_cast<bool>(tile->onMouseDown()));
    QVERIFY(!tile->isHidden());
}

void TestStartup::presentationPanelDesign()
{
    TFOperacje window;
    CaptionPanel *full = window.PFull;
    QVERIFY(full->isHidden());
    QCOMPARE(full->geometry(), QRect(248, 72, 144, 120));
    QCOMPARE(full->caption(), QStringLiteral("PFull"));
    QCOMPARE(full->bevelWidth(), 1);
    QCOMPARE(full->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(full->font().family(), QStringLiteral("Arial"));
    QVERIFY(full->font().bold());
    QCOMPARE(full->font().pixelSize(), 213);
    QVERIFY(static_cast<bool>(full->onMouseDown()));
    // It lies above the tiles.
    const QObjectList siblings = window.clientArea()->children();
    QVERIFY(siblings.indexOf(full) > siblings.indexOf(window.P9));
    QCOMPARE(window.BReplay->parentWidget(), full);
    QVERIFY(window.BReplay->isHidden());
    QCOMPARE(window.BReplay->geometry(), QRect(112, 56, 24, 24));
    QCOMPARE(window.BReplay->text(), QString());
}

void TestStartup::timersDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("interval");
    QTest::newRow("Timer1") << "Timer1" << 2800;
    QTest::newRow("TimerBelka") << "TimerBelka" << 5000;
    QTest::newRow("TimerBReplay") << "TimerBReplay" << 2000;
    QTest::newRow("TimerOpozniacz") << "TimerOpozniacz" << 1000;
}

void TestStartup::timersDesign()
{
    QFETCH(QString, name);
    QFETCH(int, interval);
    TFOperacje window;
    auto *timer = window.findChild<QTimer *>(name);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), interval);
    QVERIFY(!timer->isActive());
    if (name != QLatin1String("TimerBelka"))
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
}

void TestStartup::menu()
{
    testsupport::Session session;
    TFOperacje &window = *FOperacje;
    const QList<QAction *> items = window.menuBar()->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], window.Parametry);
    QCOMPARE(items[1], window.MenuItem6);
    QCOMPARE(items[2], window.OProgramie);
    // The sets' menu, after "o programie", with the recorder.
    QCOMPARE(items[3], window.Zestawy->menuAction());
    QCOMPARE(window.Zestawy->title(), QStringLiteral("Zestawy"));
    QCOMPARE(window.Zestawy->actions(), QList<QAction *>{window.NagrajZestaw});
    QCOMPARE(window.NagrajZestaw->text(), QStringLiteral("Nagraj własny zestaw…"));
    QCOMPARE(window.Parametry->text(), QStringLiteral("Ustawienia"));
    QCOMPARE(window.OProgramie->text(), QStringLiteral("o programie"));
    QCOMPARE(window.MenuItem6->text(), QString(23, QLatin1Char(' ')));
    QVERIFY(!window.MenuItem6->isVisible());
    QVERIFY(!window.MenuItem6->isEnabled());
    for (QAction *item : items.mid(0, 3))
        QVERIFY(!item->menu());
    // Showing the window and unlocking the menu after a presentation leave
    // the spacer hidden.
    showMainWindow();
    window.LockMenu();
    window.UnlockMenu();
    QVERIFY(!window.MenuItem6->isVisible());
    QVERIFY(window.menuBar()->actionGeometry(window.MenuItem6).isEmpty());
}

void TestStartup::settingsFollowMainWindow()
{
    testsupport::Session session;
    showMainWindow();

    for (const QPoint &to : {QPoint(40, 30), QPoint(120, 60)}) {
        QRect main = FOperacje->geometry();
        main.moveTopLeft(to);
        FOperacje->setGeometry(main);
        QRect seen;
        bool modal = false;
        QTimer::singleShot(0, [&] {
            seen = FParametry->geometry();
            modal = FParametry->isModal() && FParametry->isVisible();
            FParametry->done(0);
        });
        FOperacje->ParametryClick();
        QVERIFY(modal);
        QCOMPARE(seen.topLeft(), FOperacje->geometry().topLeft() + QPoint(8, 20));
        QVERIFY(!FParametry->isVisible());
    }
}

void TestStartup::closingMainWindowEndsProgram()
{
    testsupport::Session session;
    showMainWindow();
    QTimer::singleShot(0, [] { FOperacje->close(); });
    // Should the window refuse to close, this ends the loop with another status.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(session.log.messages.isEmpty());
}

void TestStartup::childStartOrder()
{
    // The whole start of the program in a process of its own: the windows are
    // created before the main window is shown, and the scan's message comes
    // before either.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Zasoby/Zasoby_1"));
    QProcess child;
    child.setWorkingDirectory(dir.path());
    child.start(QStringLiteral(KIRELA_TEST_CHILD), {});
    QVERIFY(child.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(child.exitCode(), 3);
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines[0].startsWith(QStringLiteral("MESSAGE error Error | ")));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("WINDOWS CREATED"), QStringLiteral("MAIN SHOWN")}));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
