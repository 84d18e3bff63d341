// The board fitted to the screen, and the window's caption timer.

#include "app/frame_fit.h"
#include "board/caption_panel.h"
#include "app/u_operacje.h"
#include "board/layout.h"
#include "support/fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QStyleFactory>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }

    void screens_data();
    void screens();
    void frameKeptOnScreen_data();
    void frameKeptOnScreen();
    void appliedToWindow();
    void showingAgainDoesNotLayOutAgain();
    void captionCleared();
    void bevelAsTheStyleDrawsIt_data();
    void bevelAsTheStyleDrawsIt();
};

void TestLayout::screens_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("replay");

    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(247, 213) << QList<int>{4, 257, 510}
                              << QList<int>{2, 221, 440} << QRect(131, 10, 762, 687)
                              << QRect(340, 473, 82, 49);
    QTest::newRow("1366x768") << QSize(1366, 768) << QSize(329, 213) << QList<int>{4, 339, 674}
                              << QList<int>{2, 221, 440} << QRect(179, 10, 1008, 687)
                              << QRect(449, 473, 109, 65);
    // The replay button's height comes from the tile's width (463 / 5).
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(463, 300)
                               << QList<int>{4, 473, 942} << QList<int>{2, 308, 614}
                               << QRect(255, 10, 1410, 948) << QRect(628, 604, 154, 92);
    // An odd remainder: the window's left is 421 / 2, truncated.
    QTest::newRow("1600x900") << QSize(1600, 900) << QSize(386, 250) << QList<int>{4, 396, 788}
                              << QList<int>{2, 258, 514} << QRect(210, 10, 1179, 798)
                              << QRect(525, 529, 128, 77);
}

void TestLayout::screens()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, tile);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    QFETCH(QRect, window);
    QFETCH(QRect, replay);

    const BoardLayout layout = computeBoardLayout(screen.width(), screen.height());
    for (int i = 0; i < 9; ++i) {
        const QRect expected(columns[i % 3], rows[i / 3], tile.width(), tile.height());
        QCOMPARE(layout.tiles[i], expected);
    }
    QCOMPARE(layout.window, window);
    QCOMPARE(layout.replay, replay);
}

void TestLayout::frameKeptOnScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("placed");

    const QRect wide(0, 0, 1366, 768);
    const QRect narrow(0, 0, 1024, 768);
    // Without a window manager, or with a frameless one, the board stays
    // exactly where it was laid out.
    QTest::newRow("no frame, 1366x768") << QRect(179, 10, 1008, 687) << QMargins() << wide
                                        << QRect(179, 10, 1008, 687);
    QTest::newRow("no frame, 1024x768") << QRect(131, 10, 762, 687) << QMargins() << narrow
                                        << QRect(131, 10, 762, 687);
    // A title bar of 20 above a window 10 from the top: down by 10, so the
    // frame starts at the screen's top; left and size unchanged.
    QTest::newRow("title bar 20, 1366x768") << QRect(179, 10, 1008, 687) << QMargins(1, 20, 1, 1)
                                            << wide << QRect(179, 20, 1008, 687);
    QTest::newRow("title bar 20, 1024x768") << QRect(131, 10, 762, 687) << QMargins(1, 20, 1, 1)
                                            << narrow << QRect(131, 20, 762, 687);
    // A title bar that fits above the window's top moves nothing.
    QTest::newRow("title bar 10") << QRect(179, 10, 1008, 687) << QMargins(1, 10, 1, 1) << wide
                                  << QRect(179, 10, 1008, 687);
    // A panel at the top of the screen: the available area starts at 30.
    QTest::newRow("panel above") << QRect(179, 10, 1008, 687) << QMargins(1, 20, 1, 1)
                                 << QRect(0, 30, 1366, 738) << QRect(179, 50, 1008, 687);
    // Too far right, left, down: back by just the frame's overhang.
    QTest::newRow("past the right edge") << QRect(700, 100, 670, 528) << QMargins(1, 20, 1, 5)
                                         << wide << QRect(695, 100, 670, 528);
    QTest::newRow("past the left edge") << QRect(0, 100, 670, 528) << QMargins(4, 20, 4, 5)
                                        << wide << QRect(4, 100, 670, 528);
    QTest::newRow("past the bottom") << QRect(187, 300, 670, 528) << QMargins(1, 20, 1, 5) << wide
                                     << QRect(187, 235, 670, 528);
    // A frame taller than the screen: its top stays on the screen, the
    // title bar within reach.
    QTest::newRow("taller than the screen") << QRect(100, 10, 762, 760) << QMargins(1, 20, 1, 5)
                                            << narrow << QRect(100, 20, 762, 760);
    QTest::newRow("wider than the screen") << QRect(-50, 10, 1100, 687) << QMargins(3, 20, 3, 3)
                                           << narrow << QRect(3, 20, 1100, 687);
    // A second screen to the right of the first.
    QTest::newRow("second screen") << QRect(1500, 10, 1008, 687) << QMargins(1, 20, 1, 1)
                                   << QRect(1366, 0, 1366, 768) << QRect(1500, 20, 1008, 687);
}

void TestLayout::frameKeptOnScreen()
{
    QFETCH(QRect, window);
    QFETCH(QMargins, frame);
    QFETCH(QRect, screen);
    QFETCH(QRect, placed);

    const QRect result = keepFrameOnScreen(window, frame, screen);
    QCOMPARE(result, placed);
    // The whole frame lies on the screen unless it is larger than the
    // screen, and the top left corner of the frame always does.
    const QRect outer = result.marginsAdded(frame);
    if (outer.width() <= screen.width() && outer.height() <= screen.height())
        QVERIFY(screen.contains(outer));
    QVERIFY(screen.contains(outer.topLeft()));
}

void TestLayout::appliedToWindow()
{
    testsupport::Session session{QStringList()};
    FOperacje->show();
    QVERIFY(FOperacje->formShown());

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const BoardLayout layout = computeBoardLayout(screen.width(), screen.height());
    QCOMPARE(FOperacje->geometry(), layout.window);
    QCOMPARE(FOperacje->minimumSize(), layout.window.size());
    QCOMPARE(FOperacje->maximumSize(), layout.window.size());
    const auto tiles = FOperacje->tiles();
    for (int i = 0; i < 9; ++i)
        QCOMPARE(tiles[i]->geometry(), layout.tiles[i]);
    QCOMPARE(FOperacje->BReplay->geometry(), layout.replay);
    // The board starts at 42 points in Arial; the presentation keeps its height.
    for (CaptionPanel *tile : tiles) {
        QCOMPARE(tile->font().pointSize(), 42);
        QCOMPARE(tile->font().family(), QStringLiteral("Arial"));
    }
    QCOMPARE(FOperacje->PFull->font().family(), QStringLiteral("Arial"));
    QCOMPARE(FOperacje->PFull->font().pixelSize(), 213);
    QVERIFY(FOperacje->TimerBelka->isActive());
    QVERIFY(FOperacje->Parametry->isEnabled());
    QVERIFY(FOperacje->OProgramie->isEnabled());
}

void TestLayout::showingAgainDoesNotLayOutAgain()
{
    testsupport::Session session{QStringList()};
    FOperacje->show();
    // A presentation is running, its menu locked; the window is then
    // minimised and restored, and shown once more.
    FOperacje->LockMenu();
    FOperacje->P1->setGeometry(1, 1, 10, 10);
    FOperacje->showMinimized();
    QCoreApplication::processEvents();
    FOperacje->showNormal();
    QCoreApplication::processEvents();
    FOperacje->hide();
    FOperacje->show();
    QCoreApplication::processEvents();
    QVERIFY(!FOperacje->Parametry->isEnabled());
    QCOMPARE(FOperacje->P1->geometry(), QRect(1, 1, 10, 10));
}

void TestLayout::captionCleared()
{
    testsupport::Session session{QStringList()};
    QCOMPARE(FOperacje->windowTitle(), QStringLiteral("SPACJA - wielkie/małe litery"));
    FOperacje->show();
    QCOMPARE(FOperacje->TimerBelka->interval(), 5000);
    QVERIFY(FOperacje->TimerBelka->isActive());
    FOperacje->TimerBelkaTimer();
    QCOMPARE(FOperacje->windowTitle(), QString());
    // It keeps firing, harmlessly.
    QVERIFY(FOperacje->TimerBelka->isActive());
    FOperacje->TimerBelkaTimer();
    QCOMPARE(FOperacje->windowTitle(), QString());
}

// A panel paints its bevel itself, faster than the style does; the pixels
// are those the style paints for a frame of the same kind, under each style
// for which it does so, and it leaves other kinds of frame to the style.
void TestLayout::bevelAsTheStyleDrawsIt_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<int>("shape");

    const int raised = QFrame::Raised, sunken = QFrame::Sunken, panel = QFrame::Panel;
    for (const QString &style : {QStringLiteral("fusion"), QStringLiteral("windows")}) {
        const QByteArray s = style.toLatin1();
        QTest::addRow("%s: tile, bevel 2, raised", s.constData()) << style << QSize(329, 213) << 2 << raised << panel;
        QTest::addRow("%s: bevel 1, raised", s.constData()) << style << QSize(40, 30) << 1 << raised << panel;
        QTest::addRow("%s: bevel 5, sunken", s.constData()) << style << QSize(61, 37) << 5 << sunken << panel;
        QTest::addRow("%s: just wide enough", s.constData()) << style << QSize(7, 7) << 3 << raised << panel;
        QTest::addRow("%s: too small for the bevel", s.constData()) << style << QSize(5, 9) << 3 << raised << panel;
        QTest::addRow("%s: plain panel", s.constData()) << style << QSize(50, 40) << 2 << int(QFrame::Plain) << panel;
        QTest::addRow("%s: box", s.constData()) << style << QSize(50, 40) << 2 << raised << int(QFrame::Box);
    }
}

void TestLayout::bevelAsTheStyleDrawsIt()
{
    QFETCH(QString, style);
    QFETCH(QSize, size);
    QFETCH(int, width);
    QFETCH(int, shadow);
    QFETCH(int, shape);

    std::unique_ptr<QStyle> look(QStyleFactory::create(style));
    QVERIFY(look);
    QPalette palette = look->standardPalette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));

    CaptionPanel panel;
    QFrame frame;
    for (QFrame *f : std::initializer_list<QFrame *>{&panel, &frame}) {
        f->setStyle(look.get());
        f->setPalette(palette);
        f->setAutoFillBackground(true);
        f->setFrameStyle(shape | shadow);
        f->setLineWidth(width);
        f->resize(size);
    }
    auto image = [&](QWidget &w) {
        QImage out(size, QImage::Format_RGB32);
        out.fill(Qt::magenta);
        w.render(&out);
        return out;
    };
    QCOMPARE(image(panel), image(frame));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
