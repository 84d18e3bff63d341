// The build's own rules: the logic library's files include nothing of Qt
// beyond Qt Core, and the sanitizer option takes only the values it knows.

#include "support/process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::runProcess;

// Each test runs CMake as a child process once per data row, in a temporary directory of its own,
// and judges it by exit status, error text and the files it leaves. A `_data` function fills the
// table that its namesake reads with QFETCH, so column names and types must agree.
class TestBuildRules : public QObject {
    Q_OBJECT

private slots:
    void logicIncludes_data();
    void logicIncludes();
    void unknownSanitizerRefused_data();
    void unknownSanitizerRefused();
};

void TestBuildRules::logicIncludes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("refused");

    QTest::newRow("QtGui by its folder") << QByteArray("#include <QtGui/QColor>") << true;
    QTest::newRow("QtWidgets by its folder") << QByteArray("#include <QtWidgets/QWidget>") << true;
    // The preprocessor allows blanks before and after the #, so a search for the plain text
    // "#include" would miss this row.
    QTest::newRow("quoted, spaced, lower case") << QByteArray("  #  include \"QtWidgets/qwidget.h\"") << true;
    QTest::newRow("another module") << QByteArray("#include<QtNetwork/QTcpSocket>") << true;
    QTest::newRow("QtCore by its folder") << QByteArray("#include <QtCore/QString>") << false;
    QTest::newRow("commented out") << QByteArray("// #include <QtGui/QColor>") << false;
}

void TestBuildRules::logicIncludes()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A clean file beside the one under test: only the latter is named.
    const QString clean = dir.filePath(QStringLiteral("clean.h"));
    const QString tested = dir.filePath(QStringLiteral("tested.cpp"));
    const QString list = dir.filePath(QStringLiteral("files.txt"));
    const QString stamp = dir.filePath(QStringLiteral("stamp"));
    // False on a failed open or a short write. The file closes as the lambda returns, so the child
    // process finds the whole text on disk.
    auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    QVERIFY(write(clean, "#pragma once\n#include <QString>\n"));
    QVERIFY(write(tested, "#include \"clean.h\"\n" + line + "\nint x;\n"));
    QVERIFY(write(list, (clean + QLatin1Char('\n') + tested + QLatin1Char('\n')).toUtf8()));

    // CMake takes -D definitions for a script only when they stand before -P.
    const auto run = runProcess(QStringLiteral(KIRELA_CMAKE),
                                {QStringLiteral("-DLIST=") + list, QStringLiteral("-DSTAMP=") + stamp,
                                 QStringLiteral("-P"),
                                 QStringLiteral(KIRELA_SOURCE_DIR "/cmake/check-logic-includes.cmake")});
    // Checked before the status, so that a run that never finished can't pass for a refusal.
    QVERIFY2(run.finished, qPrintable(run.error));
    QCOMPARE(run.status != 0, refused);
    QCOMPARE(QFile::exists(stamp), !refused);
    // The report is expected without the line's outer blanks, but with its inner ones: `#  include
    // "QtWidgets/qwidget.h"` for the spaced row.
    if (refused) {
        // The file and its line are named; the clean one is not.
        QVERIFY2(run.err.contains(tested + QStringLiteral(": ") + QString::fromUtf8(line.trimmed())),
                 qPrintable(run.err));
        QVERIFY(!run.err.contains(clean));
    }
}

void TestBuildRules::unknownSanitizerRefused_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("misspelt") << QStringLiteral("adress");
    QTest::newRow("spelt out") << QStringLiteral("address");
    QTest::newRow("other case") << QStringLiteral("Thread");
    // CMake's own if() takes "on" as true in either case, so a mere truth test would let this
    // value through.
    QTest::newRow("true of another spelling") << QStringLiteral("on");
}

void TestBuildRules::unknownSanitizerRefused()
{
    QFETCH(QString, value);

    // A new directory holds no cache or generated files from an earlier run, so what is found
    // below comes from this one.
    QTemporaryDir build;
    QVERIFY(build.isValid());
    const auto run = runProcess(QStringLiteral(KIRELA_CMAKE),
                                {QStringLiteral("-S"), QStringLiteral(KIRELA_SOURCE_DIR),
                                 QStringLiteral("-B"), build.path(),
                                 QStringLiteral("-DKIRELA_SANITIZE=") + value});
    QVERIFY2(run.finished, qPrintable(run.error));
    QVERIFY(run.status != 0);
    // Configuring can fail for other reasons, such as no compiler; the quoted value ties the
    // failure to this option.
    QVERIFY2(run.err.contains(QStringLiteral("KIRELA_SANITIZE is \"%1\"").arg(value)), qPrintable(run.err));
    // Stopped before anything was generated.
    QVERIFY(!QFile::exists(build.filePath(QStringLiteral("CMakeFiles/Makefile.cmake"))));
    // No generator is named in the call, so the files of both Ninja and Make are looked for.
    QVERIFY(!QFile::exists(build.filePath(QStringLiteral("build.ninja"))));
    QVERIFY(!QFile::exists(build.filePath(QStringLiteral("Makefile"))));
}

QTEST_MAIN(TestBuildRules)
#include "tst_build_rules.moc"
