// The commands of "Zestawy" that take a set out of the program, on the real
// windows: the cards printed from the set in use and opened in the viewer.

#include "app/u_operacje.h"
#include "materials/materials_menu.h"
#include "platform/browser.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestMaterials : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void cleanup();
    void printedCardsOpenInTheViewer();
    void aCancelledQuestionWritesNothing();
    void aSetExportedAndImportedFromTheMenuIsInUse();
    void aHostileFileFromTheMenuIsRefusedWithAMessage();
};

void TestMaterials::cleanup()
{
    materials::setFileQuestionHook(nullptr);
    platform::setBrowserLookup(nullptr);
    platform::setProcessStarter(nullptr);
}

void TestMaterials::printedCardsOpenInTheViewer()
{
    testsupport::Session session({QStringLiteral("ma.wav"), QStringLiteral("mą.wav")});
    QVERIFY(session.isValid());
    const QString pdf = session.filePath(QStringLiteral("karty"));
    QString proposed;
    materials::setFileQuestionHook([&](const materials::FileQuestion &q) {
        proposed = q.proposed;
        return pdf;
    });
    platform::setBrowserLookup([] { return platform::BrowserCommand{QStringLiteral("/usr/bin/viewer"), QStringLiteral("%s")}; });
    QStringList opened;
    platform::setProcessStarter([&](const QString &program, const QStringList &arguments, QString *) {
        opened << program << arguments;
        return true;
    });
    // Times New Roman in the settings: the cards are in its stand-in.
    FParametry->RBTimesNewRoman->setChecked(true);
    QCOMPARE(materials::chosenFontFamily(), QStringLiteral("Times New Roman"));
    auto *print = FOperacje->findChild<QAction *>(QStringLiteral("DrukujKarty"));
    QVERIFY(print);
    QCOMPARE(print->text(), QStringLiteral("Drukuj karty…"));
    print->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, 60000);
    // The suffix is added to a name given without one.
    QCOMPARE(opened, (QStringList{QStringLiteral("/usr/bin/viewer"), pdf + QStringLiteral(".pdf")}));
    QFile file(pdf + QStringLiteral(".pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(proposed.endsWith(QStringLiteral("/karty Zasoby_1.pdf")));
    QVERIFY(session.log.messages.isEmpty());
}

void TestMaterials::aCancelledQuestionWritesNothing()
{
    testsupport::Session session({QStringLiteral("ma.wav")});
    int asked = 0;
    materials::setFileQuestionHook([&](const materials::FileQuestion &) {
        ++asked;
        return QString();
    });
    bool started = false;
    platform::setProcessStarter([&](const QString &, const QStringList &, QString *) { return started = true; });
    FOperacje->findChild<QAction *>(QStringLiteral("DrukujKarty"))->trigger();
    QCOMPARE(asked, 1);
    QTest::qWait(50);
    QVERIFY(!started);
}

void TestMaterials::aSetExportedAndImportedFromTheMenuIsInUse()
{
    testsupport::Session session({QStringLiteral("ma.wav"), QStringLiteral("mą.wav")});
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString file = session.filePath(QStringLiteral("zestaw"));
    materials::setFileQuestionHook([&](const materials::FileQuestion &q) {
        return q.save ? file : file + QStringLiteral(".kirela");
    });
    FOperacje->findChild<QAction *>(QStringLiteral("EksportujZestaw"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file + QStringLiteral(".kirela")), 60000);
    FOperacje->findChild<QAction *>(QStringLiteral("ImportujZestaw"))->trigger();
    const QString imported = data.filePath(QStringLiteral("kirela/Zestawy/Zasoby_1"));
    QTRY_COMPARE_WITH_TIMEOUT(FParametry->DEKatalog->text(), imported, 60000);
    QVERIFY(QFile::exists(imported + QStringLiteral("/mą.wav")));
    QVERIFY(session.log.messages.isEmpty());
    qunsetenv("XDG_DATA_HOME");
}

void TestMaterials::aHostileFileFromTheMenuIsRefusedWithAMessage()
{
    testsupport::Session session({QStringLiteral("ma.wav")});
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString file = session.filePath(QStringLiteral("zły.kirela"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("PK\x03\x04 to nie jest zestaw");
    out.close();
    const QString before = FParametry->DEKatalog->text();
    materials::setFileQuestionHook([&](const materials::FileQuestion &) { return file; });
    FOperacje->findChild<QAction *>(QStringLiteral("ImportujZestaw"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(session.log.messages.size(), 1, 60000);
    QCOMPARE(session.log.messages[0].title, QStringLiteral("Kirela"));
    QVERIFY(session.log.messages[0].text.contains(QStringLiteral("uszkodzony")));
    QCOMPARE(FParametry->DEKatalog->text(), before);
    QCOMPARE(QDir(data.filePath(QStringLiteral("kirela/Zestawy"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    qunsetenv("XDG_DATA_HOME");
}

QTEST_MAIN(TestMaterials)
#include "tst_materials.moc"
