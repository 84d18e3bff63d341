// The folder's recordings: which files count, their order, and the checks
// on their names.

#include "folder/scan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using folder::NameOffence;

class TestFolder : public QObject {
    Q_OBJECT

private slots:
    void checkNames_data();
    void checkNames();
    void messages();
    void order_data();
    void order();
    void onlyRegularVisibleRecordingsAreListed();
    void missingOrFileFolderGivesNothing();
    void listingPath_data();
    void listingPath();
};

void TestFolder::checkNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("pass");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("offender");

    const int none = int(NameOffence::None);
    const int space = int(NameOffence::Space);
    const int one = int(NameOffence::OneLetter);
    QTest::newRow("I.wav passes") << QStringList{"I.wav"} << true << none << QString();
    QTest::newRow("i.wav") << QStringList{"i.wav"} << false << one << "i.wav";
    QTest::newRow("I.WAV") << QStringList{"I.WAV"} << false << one << "I.WAV";
    QTest::newRow("a.wav") << QStringList{"a.wav"} << false << one << "a.wav";
    QTest::newRow("7.wav") << QStringList{"7.wav"} << false << one << "7.wav";
    QTest::newRow("two-byte letter passes") << QStringList{"ż.wav"} << true << none << QString();
    QTest::newRow("two letters pass") << QStringList{"ba.wav", "Ala.WAV"} << true << none << QString();
    QTest::newRow("empty list passes") << QStringList{} << true << none << QString();
    QTest::newRow("inner space") << QStringList{"b a.wav"} << false << space << "b a.wav";
    QTest::newRow("space before extension") << QStringList{"ba .wav"} << false << space << "ba .wav";
    QTest::newRow("five bytes with a space") << QStringList{" .wav"} << false << space << " .wav";
    QTest::newRow("space in extension") << QStringList{"ba.w av"} << false << space << "ba.w av";
    QTest::newRow("first offender in list order")
        << QStringList{"a.wav", "b c.wav"} << false << one << "a.wav";
    QTest::newRow("space before one letter")
        << QStringList{"ba.wav", "b c.wav", "a.wav"} << false << space << "b c.wav";
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("s%1.wav").arg(QChar(u'a' + i));
    twelve[10] = QStringLiteral("k.wav");
    QTest::newRow("eleventh of twelve") << twelve << false << one << "k.wav";
}

void TestFolder::checkNames()
{
    QFETCH(QStringList, names);
    QFETCH(bool, pass);
    QFETCH(int, kind);
    QFETCH(QString, offender);

    const folder::NameCheck r = folder::checkNames(names);
    QCOMPARE(r.pass, pass);
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.name, offender);
}

void TestFolder::messages()
{
    QCOMPARE(folder::offenceMessage(NameOffence::Space, QStringLiteral("b a.wav")),
             QStringLiteral("Wykryto spacje w jednej z nazw plików :\n\nb a.wav\n\n"
                            "Popraw nazwę!\nProgram zostanie zamknięty."));
    QCOMPARE(folder::offenceMessage(NameOffence::OneLetter, QStringLiteral("a.wav")),
             QStringLiteral("Znaleziono plik z tylko jedną literę w nazwie :\n\na.wav\n\n"
                            "Popraw nazwę!\nProgram zostanie zamknięty."));
    QCOMPARE(folder::countCaption(12),
             QStringLiteral("Liczba plików dźwiękowych w bieżącym katalogu : 12"));
    const QString many = folder::tooManyMessage();
    QCOMPARE(many.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Bieżący katalog zawiera więcej niż 9 plików typu .wav "),
                          QString(),
                          QStringLiteral("Program pokazuje tylko 9 pierwszych (alfabetycznie) sylab."),
                          QString(),
                          QStringLiteral("Przenieś nadmiarowe pliki do innego katalogu !")}));
}

void TestFolder::order_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("case plays no part")
        << "en_US" << QStringList{"ca.wav", "Ba.wav", "ala.wav"}
        << QStringList{"ala.wav", "Ba.wav", "ca.wav"};
    QTest::newRow("extension counts") << "en_US" << QStringList{"ba.wav", "b.wav", "ba.WAV"}
                                      << QStringList{"b.wav", "ba.WAV", "ba.wav"};
    // Names that differ only in case keep one order, whatever came first.
    QTest::newRow("case ties by bytes, one way")
        << "en_US" << QStringList{"ba.wav", "BA.wav"} << QStringList{"BA.wav", "ba.wav"};
    QTest::newRow("case ties by bytes, other way")
        << "en_US" << QStringList{"BA.wav", "ba.wav"} << QStringList{"BA.wav", "ba.wav"};
    // In Polish, ć is a letter of its own after c, and ą after a.
    QTest::newRow("Polish letters")
        << "pl_PL" << QStringList{"ćma.wav", "czy.wav", "ąb.wav", "b.wav", "az.wav"}
        << QStringList{"az.wav", "ąb.wav", "b.wav", "czy.wav", "ćma.wav"};
}

void TestFolder::order()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);

    folder::sortNames(input, QLocale(locale));
    QCOMPARE(input, expected);
}

void TestFolder::onlyRegularVisibleRecordingsAreListed()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path() + QStringLiteral("/syl");
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/x.wav")));
    auto touch = [&](const QString &name) {
        QFile f(dir + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    };
    touch(QStringLiteral("ba.wav"));
    touch(QStringLiteral("BE.WAV"));
    touch(QStringLiteral("Ci.Wav"));
    touch(QStringLiteral("ba.mp3"));
    touch(QStringLiteral("wav"));
    touch(QStringLiteral(".ha.wav"));
    touch(QStringLiteral(".wav"));
    touch(QStringLiteral("ba.wav.txt"));
    QDir().mkpath(tmp.path() + QStringLiteral("/other"));
    const QByteArray d = QFile::encodeName(dir);
    QCOMPARE(symlink("ba.wav", (d + "/link.wav").constData()), 0);
    QCOMPARE(symlink("missing.wav", (d + "/dead.wav").constData()), 0);
    QCOMPARE(symlink("../other", (d + "/dirlink.wav").constData()), 0);
    // A pipe must be neither listed nor opened: opening it would block.
    QCOMPARE(mkfifo((d + "/pipe.wav").constData(), 0600), 0);

    const QStringList listed = folder::listRecordings(dir, QLocale(QStringLiteral("en_US")));
    QCOMPARE(listed, QStringList({"ba.wav", "BE.WAV", "Ci.Wav", "link.wav"}));
    // With and without the trailing delimiter alike.
    QCOMPARE(folder::listRecordings(dir + QLatin1Char('/'), QLocale(QStringLiteral("en_US"))),
             listed);
}

void TestFolder::missingOrFileFolderGivesNothing()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString file = tmp.path() + QStringLiteral("/ba.wav");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(folder::listRecordings(tmp.path() + QStringLiteral("/nothing")).isEmpty());
    QVERIFY(folder::listRecordings(file).isEmpty());
    QCOMPARE(folder::listRecordings(tmp.path()), QStringList{"ba.wav"});
}

void TestFolder::listingPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("empty text lists the root") << "" << "/";
    QTest::newRow("relative") << "Zasoby" << "Zasoby/";
    QTest::newRow("already delimited") << "/a/b/" << "/a/b/";
}

void TestFolder::listingPath()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QCOMPARE(folder::listingPath(text), path);
}

QTEST_GUILESS_MAIN(TestFolder)
#include "tst_folder.moc"
