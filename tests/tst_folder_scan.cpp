// The scan that runs when the settings dialog's folder text changes: the
// lists, the count, the OK button, the syllable folder, the reload of the
// tiles and the messages, each at its moment; and the end of the program
// after a bad name, at start and from the open dialog.

#include "board/board.h"
#include "app/u_operacje.h"
#include "platform/folder_picker.h"
#include "platform/paths.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"
#include "support/linux_only.h"
#include "support/process.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

using testsupport::padded;
using testsupport::tileCaptions;

// The folder text as the program shows it (with the system's delimiters),
// and the syllable folder made of it.
QString shown(const QString &path)
{
    return platform::nativePath(path);
}

QString syllableDirOf(const QString &path)
{
    return platform::nativePath(path) + platform::PathDelimiter;
}

QStringList listBoxItems()
{
    QStringList out;
    const QAbstractItemModel *model = FParametry->ListBox1->model();
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}

QStringList numbered(int n, const QString &suffix)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("s%1%2").arg(QChar(u'a' + i)).arg(suffix);
    return out;
}

// What the dialog and the board showed while a message was up.
struct Moment {
    platform::Message message;
    QStringList tiles;
    bool okEnabled;
    QString count;
    QStringList listed;
};

testsupport::ProcessRun runChild(const QString &workingFolder, const QStringList &args = {})
{
    testsupport::ProcessOptions options;
    options.workingFolder = workingFolder;
    options.timeoutMs = 60000;
    return testsupport::runProcess(QStringLiteral(KIRELA_TEST_CHILD), args, options);
}

} // namespace

class TestFolderScan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startScansTheDefaultFolder();
    void moreThanNine_data();
    void moreThanNine();
    void folderWithoutRecordings();
    void trailingDelimiterIsKept();
    void typingScansOnceStill();
    void unchangedTextDoesNotScan();
    void startWithoutRecordings();

    void badNameEndsTheProgram_data();
    void badNameEndsTheProgram();
    void nameNotInUtf8EndsTheProgram();
    void vowelsAndWordsStartQuietly();

private:
    QString dir(const QString &name) const { return session_->filePath(name); }

    std::unique_ptr<testsupport::Session> session_;
    QList<Moment> moments_;
};

void TestFolderScan::initTestCase()
{
    testsupport::initApp();
}

void TestFolderScan::init()
{
    session_ = std::make_unique<testsupport::Session>(
        testsupport::Session::Folders{{QStringLiteral("Zasoby/Zasoby_1"), QStringList{"bi.wav", "Ba.wav", "be.wav"}},
                                      {QStringLiteral("Zasoby/Zasoby_2"), QStringList{"ko.wav", "ty.wav"}}},
        testsupport::Session::Open::Later);
    QVERIFY(session_->isValid());
    moments_.clear();
    session_->log.onMessage = [this](const platform::Message &m) {
        moments_.append({m, tileCaptions(), FParametry->BOK->isEnabled(), FParametry->LCount->text(),
                         listBoxItems()});
    };
}

void TestFolderScan::cleanup()
{
    platform::setFolderPickerHook(nullptr);
    session_.reset();
}

void TestFolderScan::startScansTheDefaultFolder()
{
    session_->openWindows();
    const QString def = QDir::currentPath() + QStringLiteral("/Zasoby/Zasoby_1");
    QCOMPARE(FParametry->DEKatalog->text(), shown(def));
    QCOMPARE(FParametry->FileListBox1->folder(), shown(def));
    QCOMPARE(FOperacje->board()->settings().syllableDir, syllableDirOf(def));
    const QStringList names{"Ba.wav", "be.wav", "bi.wav"};
    QCOMPARE(FParametry->FileListBox1->entries(), names);
    QCOMPARE(listBoxItems(), names);
    QCOMPARE(FParametry->LCount->text(),
             QStringLiteral("Liczba plików dźwiękowych w bieżącym katalogu : 3"));
    QVERIFY(FParametry->BOK->isEnabled());
    QCOMPARE(tileCaptions(), padded({"Ba", "be", "bi"}));
    QVERIFY(moments_.isEmpty());
}

void TestFolderScan::moreThanNine_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("nine: no warning") << 9;
    QTest::newRow("ten: warning") << 10;
    QTest::newRow("twelve: warning") << 12;
}

void TestFolderScan::moreThanNine()
{
    QFETCH(int, count);
    session_->openWindows();
    const QString many = dir(QStringLiteral("many"));
    testsupport::writeRecordings(many, numbered(count, QStringLiteral(".wav")));
    FParametry->DEKatalog->setText(many);

    const QStringList firstNine = numbered(9, QString());
    QCOMPARE(tileCaptions(), firstNine);
    QCOMPARE(FParametry->FileListBox1->count(), count);
    QCOMPARE(listBoxItems(), numbered(count, QStringLiteral(".wav")));
    QCOMPARE(FParametry->LCount->text(),
             QStringLiteral("Liczba plików dźwiękowych w bieżącym katalogu : %1").arg(count));
    if (count <= 9) {
        QVERIFY(moments_.isEmpty());
        return;
    }
    QCOMPARE(moments_.size(), 1);
    const Moment &m = moments_.first();
    QCOMPARE(m.message.title, QStringLiteral("Kirela"));
    QCOMPARE(m.message.icon, platform::MessageIcon::Warning);
    QVERIFY(m.message.text.startsWith(QStringLiteral("Bieżący katalog zawiera więcej niż 9 plików")));
    // The warning comes after the reload and the lists.
    QCOMPARE(m.tiles, firstNine);
    QCOMPARE(m.listed.size(), count);
    QVERIFY(m.okEnabled);
    QCOMPARE(FOperacje->board()->settings().syllableDir, syllableDirOf(many));
}

void TestFolderScan::folderWithoutRecordings()
{
    session_->openWindows();
    const QString before = FOperacje->board()->settings().syllableDir;
    const QStringList loaded = tileCaptions();

    // Nothing here counts: a folder named like a recording, hidden
    // recordings and another kind of sound file.
    const QString none = dir(QStringLiteral("none"));
    QDir().mkpath(none + QStringLiteral("/x.wav"));
    testsupport::writeRecordings(none, {".ha.wav", ".wav", "ba.mp3"});
    FParametry->DEKatalog->setText(none);

    QCOMPARE(moments_.size(), 1);
    const Moment &m = moments_.first();
    QCOMPARE(m.message.title, QStringLiteral("Error"));
    QCOMPARE(m.message.icon, platform::MessageIcon::Error);
    QCOMPARE(m.message.text,
             QStringLiteral("Brak plików typu wav w wybranym katalogu. Wybierz inny katalog !"));
    // While the message is up: count and list already emptied, the board
    // and OK as they were.
    QCOMPARE(m.count, QStringLiteral("Liczba plików dźwiękowych w bieżącym katalogu : 0"));
    QVERIFY(m.listed.isEmpty());
    QCOMPARE(m.tiles, loaded);
    QVERIFY(m.okEnabled);
    // Once it is dismissed.
    QVERIFY(!FParametry->BOK->isEnabled());
    QCOMPARE(tileCaptions(), padded({}));
    QCOMPARE(FOperacje->board()->settings().syllableDir, before);

    // A folder that does not exist is the same; a good one enables OK again.
    FParametry->DEKatalog->setText(dir(QStringLiteral("missing")));
    QCOMPARE(moments_.size(), 2);
    QVERIFY(!moments_.last().okEnabled);
    FParametry->DEKatalog->setText(dir(QStringLiteral("Zasoby/Zasoby_2")));
    QCOMPARE(moments_.size(), 2);
    QVERIFY(FParametry->BOK->isEnabled());
    QCOMPARE(tileCaptions(), padded({"ko", "ty"}));
}

void TestFolderScan::trailingDelimiterIsKept()
{
    session_->openWindows();
    FParametry->DEKatalog->setText(dir(QStringLiteral("Zasoby/Zasoby_2/")));
    QCOMPARE(FOperacje->board()->settings().syllableDir, syllableDirOf(dir(QStringLiteral("Zasoby/Zasoby_2/"))));
    QCOMPARE(tileCaptions(), padded({"ko", "ty"}));
    // A relative folder text is taken from the working folder.
    FParametry->DEKatalog->setText(QStringLiteral("Zasoby/Zasoby_1"));
    QCOMPARE(FOperacje->board()->settings().syllableDir, syllableDirOf(QStringLiteral("Zasoby/Zasoby_1")));
    QCOMPARE(tileCaptions(), padded({"Ba", "be", "bi"}));
}

void TestFolderScan::typingScansOnceStill()
{
    session_->openWindows();
    DirectoryEdit *field = FParametry->DEKatalog;
    QLineEdit *edit = field->lineEdit();
    QTimer *typing = field->typingTimer();
    int scans = 0;
    connect(field, &DirectoryEdit::textChanged, this, [&] { ++scans; });
    const QStringList loaded = tileCaptions();
    const QString before = FParametry->FileListBox1->folder();

    // A new path typed key by key over the old one: "/", "/t", "/tm" ...
    // none of them is scanned while the typing goes on.
    const QString good = dir(QStringLiteral("Zasoby/Zasoby_2"));
    edit->selectAll();
    QTest::keyClicks(edit, good);
    QCOMPARE(edit->text(), good);
    QCOMPARE(scans, 0);
    QVERIFY(moments_.isEmpty());
    QCOMPARE(FParametry->FileListBox1->folder(), before);
    QCOMPARE(tileCaptions(), loaded);
    QVERIFY(typing->isActive());
    QCOMPARE(typing->interval(), 600);
    QVERIFY(typing->isSingleShot());

    // The pause ends: the text the typing stopped at is scanned once.
    typing->setInterval(0);
    QTRY_COMPARE(scans, 1);
    typing->setInterval(DirectoryEdit::TypingPause);
    QVERIFY(moments_.isEmpty());
    QCOMPARE(FParametry->FileListBox1->folder(), good);
    QCOMPARE(tileCaptions(), padded({"ko", "ty"}));
    QVERIFY(FParametry->BOK->isEnabled());
    field->typingSettled();
    QCOMPARE(scans, 1);

    // Enter scans at once; a folder without recordings gets its message.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(scans, 1);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(scans, 2);
    QVERIFY(!typing->isActive());
    QCOMPARE(moments_.size(), 1);
    QCOMPARE(moments_.last().message.title, QStringLiteral("Error"));
    QVERIFY(!FParametry->BOK->isEnabled());

    // A key typed and taken back is no change.
    QTest::keyClick(edit, Qt::Key_X);
    QTest::keyClick(edit, Qt::Key_Backspace);
    field->typingSettled();
    QCOMPARE(scans, 2);

    // Pasted text waits like typed text.
    QGuiApplication::clipboard()->setText(QStringLiteral("2"));
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), good);
    QCOMPARE(scans, 2);
    QVERIFY(typing->isActive());
    field->typingSettled();
    QCOMPARE(scans, 3);
    QVERIFY(FParametry->BOK->isEnabled());
    QCOMPARE(moments_.size(), 1);

    // A text set by the program is scanned at once and drops the typed text
    // still waiting.
    QTest::keyClicks(edit, QStringLiteral("/x"));
    QVERIFY(typing->isActive());
    FParametry->BDomyslne->click();
    QVERIFY(!typing->isActive());
    QCOMPARE(scans, 4);
    QCOMPARE(edit->text(), before);
    QCOMPARE(tileCaptions(), loaded);
    field->typingSettled();
    QCOMPARE(scans, 4);
}

void TestFolderScan::unchangedTextDoesNotScan()
{
    session_->openWindows();
    const QString current = FParametry->DEKatalog->text();
    testsupport::writeRecordings(dir(QStringLiteral("Zasoby/Zasoby_1")), {"bo.wav"});

    // The same text, set or picked, is no change: the new recording stays
    // unseen.
    FParametry->DEKatalog->setText(current);
    QString start;
    platform::setFolderPickerHook([&](const QString &s) {
        start = s;
        return current;
    });
    FParametry->DEKatalog->browseButton()->click();
    QCOMPARE(start, current);
    QCOMPARE(FParametry->FileListBox1->count(), 3);
    QCOMPARE(tileCaptions(), padded({"Ba", "be", "bi"}));

    // A cancelled picker changes nothing either; another folder scans.
    platform::setFolderPickerHook([](const QString &) { return QString(); });
    FParametry->DEKatalog->browseButton()->click();
    QCOMPARE(FParametry->DEKatalog->text(), current);
    const QString other = dir(QStringLiteral("Zasoby/Zasoby_2"));
    platform::setFolderPickerHook([&](const QString &) { return other; });
    FParametry->DEKatalog->browseButton()->click();
    QCOMPARE(FParametry->DEKatalog->text(), shown(other));
    QCOMPARE(tileCaptions(), padded({"ko", "ty"}));
    // Back to the first folder: read again, the new recording appears.
    FParametry->DEKatalog->setText(current);
    QCOMPARE(tileCaptions(), padded({"Ba", "be", "bi", "bo"}));
    QVERIFY(moments_.isEmpty());
}

void TestFolderScan::startWithoutRecordings()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QDir().mkpath(empty.path() + QStringLiteral("/Zasoby/Zasoby_1"));
    auto windows = std::make_unique<testsupport::Windows>(empty.path());
    QCOMPARE(moments_.size(), 1);
    QCOMPARE(moments_.first().message.title, QStringLiteral("Error"));
    // The defaults enable OK last, whatever the scan found.
    QVERIFY(FParametry->BOK->isEnabled());
    QCOMPARE(tileCaptions(), padded({}));
    QVERIFY(FOperacje->board()->settings().syllableDir.isEmpty());
    windows.reset();

    // The message comes before any window is shown, and the start goes on.
    const testsupport::ProcessRun run = runChild(empty.path());
    QCOMPARE(run.status, 3);
    QCOMPARE(run.lines().filter(QStringLiteral("MESSAGE")).size(), 1);
    const qsizetype message = run.lines().indexOf(
        QStringLiteral("MESSAGE error Error | Brak plików typu wav w wybranym katalogu. Wybierz inny katalog !"));
    QVERIFY(message >= 0);
    QVERIFY(message < run.lines().indexOf(QStringLiteral("MAIN SHOWN")));
}

void TestFolderScan::badNameEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("fromDialog");
    QTest::addColumn<QString>("message");

    const QString space = QStringLiteral(
        "MESSAGE error Kirela | Wykryto spacje w jednej z nazw plików :\\n\\n%1\\n\\n"
        "Popraw nazwę!\\nProgram zostanie zamknięty.");
    const QString one = QStringLiteral(
        "MESSAGE error Kirela | Znaleziono plik z tylko jedną literę w nazwie :\\n\\n%1\\n\\n"
        "Popraw nazwę!\\nProgram zostanie zamknięty.");
    QTest::newRow("space at start") << QStringList{"ba.wav", "b a.wav"} << false << space.arg("b a.wav");
    QTest::newRow("one letter at start") << QStringList{"ba.wav", "A.wav"} << false << one.arg("A.wav");
    QStringList twelve = numbered(12, QStringLiteral(".wav"));
    twelve[10] = QStringLiteral("sk .wav");
    QTest::newRow("eleventh of twelve at start") << twelve << false << space.arg("sk .wav");
    QTest::newRow("one letter from the dialog") << QStringList{"ba.wav", "i.wav"} << true << one.arg("i.wav");
}

void TestFolderScan::badNameEndsTheProgram()
{
    QFETCH(QStringList, names);
    QFETCH(bool, fromDialog);
    QFETCH(QString, message);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString bad = work.path() + (fromDialog ? QStringLiteral("/bad") : QStringLiteral("/Zasoby/Zasoby_1"));
    testsupport::writeRecordings(bad, names);
    if (fromDialog)
        testsupport::writeRecordings(work.path() + QStringLiteral("/Zasoby/Zasoby_1"), {"ba.wav"});

    const testsupport::ProcessRun run = runChild(work.path(), fromDialog ? QStringList{bad} : QStringList{});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.lines().filter(QStringLiteral("MESSAGE")), QStringList{message});
    // The process ends as soon as the message is dismissed.
    QCOMPARE(run.lines().last(), message);
    if (fromDialog)
        QVERIFY(run.lines().contains(QStringLiteral("DIALOG OPEN")));
    else
        QVERIFY(!run.lines().contains(QStringLiteral("WINDOWS CREATED")));
}

void TestFolderScan::nameNotInUtf8EndsTheProgram()
{
    // "żaba" as an old Windows archive stores it: ż is the one byte 0xBF.
    // It is reported with a replacement mark in place of the byte, at
    // start, before any window is created.
    KIRELA_LINUX_ONLY("a file name that is not UTF-8; Windows names are UTF-16 characters");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = work.path() + QStringLiteral("/Zasoby/Zasoby_1");
    testsupport::writeRecordings(folder, {"ba.wav", "ze.wav"});
    const QByteArray name = QFile::encodeName(folder) + "/\xBF" "aba.wav";
    FILE *out = std::fopen(name.constData(), "wb");
    QVERIFY(out);
    std::fputs("RIFF", out);
    std::fclose(out);
    // Qt cannot remove this name itself.
    const auto removeRaw = qScopeGuard([&] { std::remove(name.constData()); });

    const testsupport::ProcessRun run = runChild(work.path());
    QCOMPARE(run.status, 0);
    const QString message = QStringLiteral(
        "MESSAGE error Kirela | Nazwa pliku nie jest zapisana w UTF-8 :\\n\\n\uFFFDaba.wav\\n\\n"
        "Popraw nazwę!\\nProgram zostanie zamknięty.");
    QCOMPARE(run.lines().filter(QStringLiteral("MESSAGE")), QStringList{message});
    QCOMPARE(run.lines().last(), message);
    QVERIFY(!run.lines().contains(QStringLiteral("WINDOWS CREATED")));
}

void TestFolderScan::vowelsAndWordsStartQuietly()
{
    // Vowels kept as "a.1.wav" pass the one-letter rule and show their
    // letter; the words' subfolder, bad names and all, is never listed.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = work.path() + QStringLiteral("/Zasoby/Zasoby_1");
    testsupport::writeRecordings(folder, {"a.1.wav", "o.1.wav", QStringLiteral("ó.wav"), "I.wav", "pa.wav"});
    testsupport::writeRecordings(folder + QStringLiteral("/wyrazy"), {"a.wav", "b c.wav", "ma--ma.wav", "a-pa.wav"});
    testsupport::ProcessOptions options;
    options.workingFolder = work.path();
    options.timeoutMs = 60000;
    options.environment.insert(QStringLiteral("KIRELA_CHILD_SHOW_TILES"), QStringLiteral("1"));
    const testsupport::ProcessRun run = testsupport::runProcess(QStringLiteral(KIRELA_TEST_CHILD), {}, options);
    QCOMPARE(run.lines().filter(QStringLiteral("MESSAGE")), QStringList{});
    QVERIFY(run.lines().contains(QStringLiteral("TILES a|I|o|ó|pa||||")));
}

QTEST_MAIN(TestFolderScan)
#include "tst_folder_scan.moc"
