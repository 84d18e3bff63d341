// The printed cards: where the cards and cut lines lie, the boards' orders,
// the command line's jobs, and the PDF itself as poppler's tools read it.

#include "app/command_line.h"
#include "board/upper_polish.h"
#include "materials/card_sheet.h"
#include "support/linux_only.h"
#include "support/process.h"
#include "support/wav.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::runProcess;

namespace {

// The generator sits behind a shared pointer, so copies of the returned function carry on one
// sequence instead of each starting again. Each draw lies between 0 and bound - 1, and the same
// seed repeats the same draws.
cards::RandomSource seeded(quint32 seed)
{
    auto generator = std::make_shared<QRandomGenerator>(seed);
    return [generator](int bound) { return int(generator->bounded(bound)); };
}

// Takes the list by value and sorts the copy. Two boards with equal sorted lists hold the same
// texts, blanks and repeats included, wherever they lie.
QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// Prints the cards of `syllables` with the real program, without a display.
QString printed(const QTemporaryDir &dir, const QStringList &syllables, testsupport::ProcessRun *run)
{
    // Each syllable becomes the name of a recording, which is where the program takes its text
    // from.
    QStringList names;
    for (const QString &s : syllables)
        names << s + QStringLiteral(".wav");
    testsupport::writeRecordings(dir.filePath(QStringLiteral("set")), names);
    const QString pdf = dir.filePath(QStringLiteral("karty.pdf"));
    testsupport::ProcessOptions options;
    options.environment.remove(QStringLiteral("DISPLAY"));
    options.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform chosen for the test run must not reach the program either, or it would hide a
    // need for a display.
    options.environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    *run = runProcess(QStringLiteral(KIRELA_BINARY),
                      {QStringLiteral("--print-cards"), pdf, dir.filePath(QStringLiteral("set"))},
                      options);
    // The path comes back even when the program failed, so callers check `run` before they open
    // the file.
    return pdf;
}

// A greyscale PGM (P5, 8 bits) as pdftoppm writes it.
struct Grey {
    // Zero width stands for "no picture": it is the default, and also what toInt() gives for a
    // field that is not a number.
    int width = 0, height = 0;
    QByteArray pixels;
    bool isNull() const { return width == 0; }
    // The cast matters where char is signed: a light pixel of 200 would read as -56 and count as
    // dark. The coordinates are not checked, so callers keep them inside the picture.
    int at(int x, int y) const { return quint8(pixels[y * width + x]); }
};

// Every failure, from a file that cannot be opened to too few pixels, gives a null Grey, so the
// caller needs one check only.
Grey readPgm(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    // "P5\n<width> <height>\n255\n" then the pixels.
    QList<QByteArray> head;
    qsizetype pos = 0;
    // Collects the four header fields, whatever white space parts them. After the last one `pos`
    // stands on the byte that follows "255".
    while (head.size() < 4 && pos < all.size()) {
        while (pos < all.size() && QChar::isSpace(uchar(all[pos])))
            ++pos;
        const qsizetype start = pos;
        while (pos < all.size() && !QChar::isSpace(uchar(all[pos])))
            ++pos;
        head << all.mid(start, pos - start);
    }
    if (head.size() < 4 || head[0] != "P5")
        return {};
    Grey g;
    g.width = head[1].toInt();
    g.height = head[2].toInt();
    // Skips exactly one byte of white space. Skipping more would eat pixels, since a pixel of
    // value 32 looks like a space.
    g.pixels = all.mid(pos + 1);
    // The product is taken in qsizetype, so large header values do not overflow an int. A file cut
    // short is refused here, before at() could read past its end.
    if (g.pixels.size() < qsizetype(g.width) * g.height)
        return {};
    return g;
}

// poppler's tools, which read the printed file back.
void needPoppler()
{
    // QFAIL only leaves this function, not the test that called it. Callers therefore ask
    // QTest::currentTestFailed() right afterwards and return.
    for (const char *program : {"pdftotext", "pdffonts", "pdfinfo", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is missing (poppler-utils)").arg(QLatin1String(program))));
}

// A failed run gives an empty string, which then fails the caller's search for text in it.
QString tool(const QString &program, const QStringList &arguments)
{
    const testsupport::ProcessRun run = runProcess(program, arguments);
    return run.status == 0 ? run.out : QString();
}

} // namespace

// The first tests call the layout and command line functions directly. The later ones run the real
// program on a temporary folder, then check its exit status and the PDF it wrote, reading that
// back with poppler's tools. The layout functions checked at the start also supply the places
// where the drawn page is measured.
class TestCards : public QObject {
    Q_OBJECT

private slots:
    void cardsFillTheGridBetweenTheMargins();
    void boardsAreShuffledApartWithBlanks_data();
    void boardsAreShuffledApartWithBlanks();
    void pagesComeInTheirOrder();
    void jobsFromTheCommandLine_data();
    void jobsFromTheCommandLine();
    void childFromTheCommandLine();
    void childsNameOnTheCommandLineIsChecked_data();
    void childsNameOnTheCommandLineIsChecked();
    void pdfHoldsEverySyllableInBothCasesWithItsFont();
    void pdfPageShowsNineCardsBetweenCutLines();
    void aFolderWithoutRecordingsPrintsNothing();
};

// Three facts together show an exact tiling: no two cards overlap, their union is the grid, and
// their areas add up to the grid's area.
void TestCards::cardsFillTheGridBetweenTheMargins()
{
    const QRectF grid = cards::gridRect();
    QCOMPARE(grid.left(), cards::MarginMm);
    QCOMPARE(grid.right(), cards::PageWidthMm - cards::MarginMm);
    QCOMPARE(grid.bottom(), cards::PageHeightMm - cards::MarginMm);
    // Starts as a null rectangle, which united() ignores, so the first card alone sets the first
    // value.
    QRectF united;
    double area = 0;
    for (int i = 0; i < cards::PerPage; ++i) {
        const QRectF card = cards::cardRect(i);
        united = united.united(card);
        area += card.width() * card.height();
        // Neighbours share an edge, and rounding may leave a sliver of overlap between them. Only
        // an overlap of 1e-6 square millimetres or more fails.
        for (int j = 0; j < i; ++j)
            QVERIFY(!card.intersected(cards::cardRect(j)).isValid()
                    || card.intersected(cards::cardRect(j)).width() * card.intersected(cards::cardRect(j)).height() < 1e-6);
    }
    QCOMPARE(united, grid);
    QVERIFY(qAbs(area - grid.width() * grid.height()) < 1e-6);
    // Row by row: the second card is right of the first, the fourth below it.
    QVERIFY(cards::cardRect(1).left() > cards::cardRect(0).left());
    QCOMPARE(cards::cardRect(3).left(), cards::cardRect(0).left());
    QVERIFY(cards::cardRect(3).top() > cards::cardRect(0).top());
    // Each column has a line on its left, and one more closes the last column on the right.
    QCOMPARE(cards::cutLinesX().size(), cards::Columns + 1);
    QCOMPARE(cards::cutLinesX()[1], cards::cardRect(1).left());
    // With three cards to a row, card 6 opens the third row, so its top is the third horizontal
    // line.
    QCOMPARE(cards::cutLinesY()[2], cards::cardRect(6).top());
    // A wide text is bound by the width, a tall one by the height.
    const QRectF box(0, 0, 100, 50);
    // The width allows 100 / 200 = 0.5 and the height 50 / 10 = 5. The smaller one counts, and the
    // text takes four fifths of it, 0.4. In the next line the height gives the same 0.5.
    QCOMPARE(cards::fitScale(200, 10, box), 0.4);
    QCOMPARE(cards::fitScale(10, 100, box), 0.4);
    // An empty text has no width to divide by and gets scale 0.
    QCOMPARE(cards::fitScale(0, 10, box), 0.0);
}

void TestCards::boardsAreShuffledApartWithBlanks_data()
{
    QTest::addColumn<QStringList>("syllables");
    QTest::addColumn<quint32>("seed");
    // The hardest case for boards that must differ: one syllable and eight blanks can be laid out
    // in nine ways only, and six of them are needed.
    QTest::newRow("one") << QStringList{QStringLiteral("ma")} << 1u;
    QTest::newRow("three") << QStringList{QStringLiteral("ma"), QStringLiteral("me"), QStringLiteral("mi")} << 2u;
    QStringList nine;
    for (const char *s : {"ba", "be", "bi", "bo", "bu", "by", "bą", "bę", "bó"})
        nine << QString::fromUtf8(s);
    QTest::newRow("nine") << nine << 3u;
    // The last three syllables must not turn up on a board.
    QTest::newRow("twelve, nine used") << nine + QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")} << 4u;
}

void TestCards::boardsAreShuffledApartWithBlanks()
{
    QFETCH(QStringList, syllables);
    QFETCH(quint32, seed);
    // mid() stops at the end of a shorter list, and the loop below fills it up to nine with
    // blanks.
    QStringList expected = syllables.mid(0, 9);
    while (expected.size() < 9)
        expected << QString();
    const QList<QStringList> boards = cards::lotteryBoards(syllables, seeded(seed));
    QCOMPARE(boards.size(), cards::BoardCount);
    for (qsizetype i = 0; i < boards.size(); ++i) {
        // Each board holds the same nine squares, and only their order may differ.
        QCOMPARE(sorted(boards[i]), sorted(expected));
        // Compares each board with all those before it, so every pair is checked once.
        for (qsizetype j = 0; j < i; ++j)
            QVERIFY2(boards[i] != boards[j], "two boards alike");
    }
    // The same source gives the same boards; a source that never varies
    // still gives six.
    QCOMPARE(cards::lotteryBoards(syllables, seeded(seed)), boards);
    // Shuffling again until a board differs would never end with this source, so the full count
    // has to be reached in another way.
    QCOMPARE(cards::lotteryBoards(syllables, [](int) { return 0; }).size(), cards::BoardCount);
}

void TestCards::pagesComeInTheirOrder()
{
    const QStringList syllables{QStringLiteral("żo"), QStringLiteral("ćma"), QStringLiteral("Ala")};
    const QList<cards::Page> pages = cards::printPages(syllables, seeded(5));
    // Three syllables fit on one page in each letter case, so there are 2 card pages, 6 boards and
    // 1 page of calling cards, 9 in all.
    QCOMPARE(pages.size(), 2 + cards::BoardCount + 1);
    QCOMPARE(pages[0].kind, cards::PageKind::Cards);
    // The syllables keep the order they were given in, unsorted, and the squares after them are
    // blank.
    QCOMPARE(pages[0].squares.mid(0, 4),
             (QStringList{QStringLiteral("żo"), QStringLiteral("ćma"), QStringLiteral("Ala"), QString()}));
    QCOMPARE(pages[1].kind, cards::PageKind::UpperCards);
    QCOMPARE(pages[1].squares.mid(0, 3),
             (QStringList{QStringLiteral("ŻO"), QStringLiteral("ĆMA"), QStringLiteral("ALA")}));
    for (int i = 2; i < 2 + cards::BoardCount; ++i)
        QCOMPARE(pages[i].kind, cards::PageKind::Board);
    QCOMPARE(pages.last().kind, cards::PageKind::CallingCards);
    for (const cards::Page &page : pages) {
        // Pages with few syllables still have nine squares and nine rectangles, so the two lists
        // can be walked with one index.
        QCOMPARE(page.squares.size(), 9);
        QCOMPARE(page.rects.size(), 9);
    }
    // The calling cards are smaller than the cards.
    QVERIFY(pages.last().rects[0].height() < pages[0].rects[0].height());
}

void TestCards::jobsFromTheCommandLine_data()
{
    using Kind = cli::Job::Kind;
    QTest::addColumn<QStringList>("arguments");
    // The enum travels as an int, which QtTest can store and print without the type being
    // registered.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("wrong");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    // A bare folder name is no job.
    QTest::newRow("none") << QStringList{QStringLiteral("zestaw")} << int(Kind::None) << false << QString() << QString();
    // A relative file name is resolved against the working folder, so "k.pdf" becomes
    // "/praca/k.pdf". The folder stays empty when none is given.
    QTest::newRow("print, default folder") << QStringList{QStringLiteral("--print-cards"), QStringLiteral("k.pdf")}
                                           << int(Kind::PrintCards) << false << QStringLiteral("/praca/k.pdf") << QString();
    QTest::newRow("print a folder") << QStringList{QStringLiteral("--print-cards"), QStringLiteral("/tmp/k.pdf"), QStringLiteral("z")}
                                    << int(Kind::PrintCards) << false << QStringLiteral("/tmp/k.pdf") << QStringLiteral("/praca/z");
    // In rows marked wrong the kind is still recognised, while the file and folder columns are not
    // compared.
    QTest::newRow("print nothing") << QStringList{QStringLiteral("--print-cards")} << int(Kind::PrintCards) << true << QString() << QString();
    QTest::newRow("print three") << QStringList{QStringLiteral("--print-cards"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                 << int(Kind::PrintCards) << true << QString() << QString();
    QTest::newRow("export") << QStringList{QStringLiteral("--export"), QStringLiteral("a.kirela"), QStringLiteral("/z")}
                            << int(Kind::Export) << false << QStringLiteral("/praca/a.kirela") << QStringLiteral("/z");
    QTest::newRow("export without a folder") << QStringList{QStringLiteral("--export"), QStringLiteral("a.kirela")}
                                             << int(Kind::Export) << true << QString() << QString();
    QTest::newRow("import") << QStringList{QStringLiteral("--import"), QStringLiteral("/d/a.kirela")}
                            << int(Kind::Import) << false << QStringLiteral("/d/a.kirela") << QString();
    // Unlike the other two jobs, an import without a file is valid and leaves the file empty.
    QTest::newRow("import, no file, as from a menu") << QStringList{QStringLiteral("--import")}
                                                     << int(Kind::Import) << false << QString() << QString();
    QTest::newRow("import two") << QStringList{QStringLiteral("--import"), QStringLiteral("a"), QStringLiteral("b")}
                                << int(Kind::Import) << true << QString() << QString();
}

void TestCards::jobsFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(bool, wrong);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    const cli::Job job = cli::jobFor(arguments, QStringLiteral("/praca"));
    QCOMPARE(int(job.kind), kind);
    QCOMPARE(job.wrong, wrong);
    // A wrong job promises nothing about its file and folder.
    if (!wrong) {
        QCOMPARE(job.file, file);
        QCOMPARE(job.folder, folder);
    }
}

void TestCards::childFromTheCommandLine()
{
    const QStringList arguments{QStringLiteral("--child"), QStringLiteral("Zuzia"), QStringLiteral("zestaw")};
    QCOMPARE(cli::childFor(arguments), QStringLiteral("Zuzia"));
    // The name is the option's value, not a second folder.
    QCOMPARE(cli::folderArguments(arguments), QStringList{QStringLiteral("zestaw")});
    // Counting "Zuzia" as a folder would make two of them and set tooMany.
    QVERIFY(!cli::startFor(arguments, QStringLiteral("/praca")).tooMany);
    QCOMPARE(cli::childFor({QStringLiteral("zestaw")}), QString());
}

void TestCards::childsNameOnTheCommandLineIsChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // An empty error means that the arguments are accepted, which includes giving no --child at
    // all.
    QTest::newRow("a name") << QStringList{"--child", "Zuzia"} << QString();
    QTest::newRow("not given") << QStringList{"zestaw"} << QString();
    QTest::newRow("no value") << QStringList{"--child"}
                              << QStringLiteral("Kirela: --child – Podaj imię dziecka. (kirela --help)\n");
    // A name made of spaces only gets the same message as a missing one.
    QTest::newRow("blank") << QStringList{"--child", "  "}
                           << QStringLiteral("Kirela: --child – Podaj imię dziecka. (kirela --help)\n");
    // 65 letters is one more than the limit named in the message.
    QTest::newRow("too long") << QStringList{"--child", QString(65, QLatin1Char('a'))}
                              << QStringLiteral("Kirela: --child – Imię może mieć najwyżej 64 znaki. (kirela --help)\n");
    QTest::newRow("a control character")
        << QStringList{"--child", QStringLiteral("Ola\x01")}
        << QStringLiteral("Kirela: --child – Imię zawiera niedozwolony znak. (kirela --help)\n");
}

void TestCards::childsNameOnTheCommandLineIsChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QCOMPARE(cli::childError(arguments), error);
}

void TestCards::pdfHoldsEverySyllableInBothCasesWithItsFont()
{
    QTemporaryDir dir;
    // Mostly Polish letters, which the chosen font must be able to draw and pdftotext must be able
    // to map back to text.
    const QStringList syllables{QStringLiteral("żó"), QStringLiteral("dźwię"), QStringLiteral("ła"),
                                QStringLiteral("ść"), QStringLiteral("Ań")};
    testsupport::ProcessRun run;
    const QString pdf = printed(dir, syllables, &run);
    QVERIFY2(run.finished && run.status == 0, qPrintable(run.err));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first bytes tell a PDF from some other output that the program might have left under
    // this name.
    QVERIFY(file.read(5) == "%PDF-");
    file.close();
    KIRELA_LINUX_ONLY("the file is read back with poppler's tools");
    needPoppler();
    // Ends the test when needPoppler() has failed it, instead of going on to run tools that are
    // missing.
    if (QTest::currentTestFailed())
        return;
    // The "-" makes pdftotext write to standard output, where runProcess() collects it.
    const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString &s : syllables) {
        QVERIFY2(text.contains(s), qPrintable(s));
        QVERIFY2(text.contains(UpperPolish(s)), qPrintable(UpperPolish(s)));
    }
    const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    // Five syllables still fit on one page in each case, so this is again 2 + 6 + 1. The line
    // break in the pattern keeps a number such as 90 from matching.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+9\\n"))), qPrintable(info));
    // Every font of the file is in it.
    const QStringList fonts = tool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // The two heading lines are already dropped, so an empty list means that no font was listed or
    // that pdffonts failed.
    QVERIFY(!fonts.isEmpty());
    for (const QString &line : fonts) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Columns are counted from the end because a font type such as "CID TrueType" contains a
        // space. The last five are emb, sub, uni and the two numbers of the object ID, so emb is
        // the fifth from the end.
        QVERIFY2(columns.size() >= 6 && columns[columns.size() - 5] == QLatin1String("yes"), qPrintable(line));
    }
}

void TestCards::pdfPageShowsNineCardsBetweenCutLines()
{
    KIRELA_LINUX_ONLY("the page is drawn with poppler's pdftoppm");
    needPoppler();
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    // Nine syllables fill the first page, so no card on it may be blank when the ink is counted.
    QStringList syllables;
    for (const char *s : {"ma", "me", "mi", "mo", "mu", "my", "mą", "mę", "mó"})
        syllables << QString::fromUtf8(s);
    testsupport::ProcessRun run;
    const QString pdf = printed(dir, syllables, &run);
    QVERIFY2(run.finished && run.status == 0, qPrintable(run.err));
    const int dpi = 50;
    QCOMPARE(runProcess(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-gray"), pdf,
                                               dir.filePath(QStringLiteral("page"))}).status, 0);
    // pdftoppm pads the page number to the width of the page count. With nine pages that is one
    // digit; from ten on the name would be "page-01.pgm".
    const Grey page = readPgm(dir.filePath(QStringLiteral("page-1.pgm")));
    QVERIFY(!page.isNull());
    // Millimetres to pixels, rounded down: 210 mm gives 210 / 25.4 * 50 = 413.4, so 413. The
    // picture's own size may be rounded the other way, hence the tolerance of one pixel below.
    const auto at = [dpi](double mm) { return int(mm / 25.4 * dpi); };
    QVERIFY(qAbs(page.width - at(cards::PageWidthMm)) <= 1);
    QVERIFY(qAbs(page.height - at(cards::PageHeightMm)) <= 1);
    const auto dark = [&](int x, int y) { return page.at(x, y) < 128; };
    // Share of dark pixels along a line, within one pixel of where it should be.
    const auto column = [&](double xMm) {
        // A row counts as a hit when any of three neighbouring pixels is dark, which absorbs the
        // rounding of the line's place. The two pixels left out at each end keep the outer lines
        // that cross there out of the count.
        int hits = 0, all = 0;
        for (int y = at(cards::gridRect().top()) + 2; y < at(cards::gridRect().bottom()) - 2; ++y, ++all)
            hits += dark(at(xMm) - 1, y) || dark(at(xMm), y) || dark(at(xMm) + 1, y);
        return double(hits) / all;
    };
    const auto row = [&](double yMm) {
        int hits = 0, all = 0;
        for (int x = at(cards::gridRect().left()) + 2; x < at(cards::gridRect().right()) - 2; ++x, ++all)
            hits += dark(x, at(yMm) - 1) || dark(x, at(yMm)) || dark(x, at(yMm) + 1);
        return double(hits) / all;
    };
    // More than 0.4 is enough, so a line with gaps passes as well as a solid one.
    for (double x : cards::cutLinesX())
        QVERIFY2(column(x) > 0.4, qPrintable(QString::number(x)));
    for (double y : cards::cutLinesY())
        QVERIFY2(row(y) > 0.4, qPrintable(QString::number(y)));
    // No line where there is none: just inside the first card.
    QVERIFY(column(cards::cardRect(0).left() + 2.5) < 0.1);
    // 2.5 mm is about 5 pixels at this resolution, so the three-pixel band stays clear of the cut
    // line at the card's edge.
    QVERIFY(row(cards::cardRect(0).top() + 2.5) < 0.1);
    // Each card holds ink at its centre and none near its edges.
    for (int i = 0; i < cards::PerPage; ++i) {
        const QRectF card = cards::cardRect(i);
        int ink = 0, edge = 0;
        // Starts three pixels inside the card, so that the cut lines around it count neither as
        // ink nor as edge.
        for (int y = at(card.top()) + 3; y < at(card.bottom()) - 3; ++y)
            for (int x = at(card.left()) + 3; x < at(card.right()) - 3; ++x) {
                // Up to 3 mm, about 6 pixels, from the left or right side counts as edge. Dark
                // pixels there mean a text that is too wide. The top and bottom strips count as
                // ink.
                const bool nearEdge = x < at(card.left() + 3) || x > at(card.right() - 3);
                (nearEdge ? edge : ink) += dark(x, y);
            }
        QVERIFY2(ink > 200, qPrintable(QString::number(i)));
        QCOMPARE(edge, 0);
    }
}

void TestCards::aFolderWithoutRecordingsPrintsNothing()
{
    QTemporaryDir dir;
    // The folder exists and is empty, so the failure comes from the lack of recordings and not
    // from a wrong path.
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    testsupport::ProcessOptions options;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString pdf = dir.filePath(QStringLiteral("k.pdf"));
    const testsupport::ProcessRun run = runProcess(QStringLiteral(KIRELA_BINARY),
        {QStringLiteral("--print-cards"), pdf, dir.filePath(QStringLiteral("empty"))}, options);
    // Status 1 stands for a job that was understood but could not be done, and status 2 below for
    // arguments that are wrong.
    QCOMPARE(run.status, 1);
    QVERIFY(!run.err.isEmpty());
    // A failed job must not leave an empty or half-written PDF behind.
    QVERIFY(!QFile::exists(pdf));
    const testsupport::ProcessRun usage = runProcess(QStringLiteral(KIRELA_BINARY), {QStringLiteral("--print-cards")}, options);
    QCOMPARE(usage.status, 2);
}

// A core application is enough, because the drawing happens in the program that the tests start.
QTEST_GUILESS_MAIN(TestCards)
#include "tst_cards.moc"
