// The settings dialog: the change reports of its options and folder text in
// their order and number, cancel and defaults, OK with the colour, the live
// size and font of the tiles, and the rule that only OK closes it.

#include "board/board.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "platform/paths.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the settings dialog through real clicks, keys and direct calls and checks what it
// reports, shows and stores. QtTest runs init() and cleanup() around every test function and every
// data row, so each case gets its own session and an empty report list. recordReports() hooks into
// the dialog's signals, and the tests then compare the collected strings exactly, which makes
// order and number part of what is checked. Functions ending in _data supply rows to the function
// of the same name without the ending, and QFETCH reads their columns by name and type.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void userChoices_data();
    void userChoices();
    void directUncheckLeavesNoneChecked();
    void restoreAndDefaults_data();
    void restoreAndDefaults();
    void defaultsEnableOkWithoutRecordings();
    void okStoresColour_data();
    void okStoresColour();
    void cancelKeepsOpenAndOkUsesRestoredColour();
    void onlyOkCloses_data();
    void onlyOkCloses();
    void qtDialogsSpeakPolish();

private:
    QString dir(const QString &name) const { return session_->filePath(name); }
    // Gives null when the dialog has no button of that object name. Data rows pass names as plain
    // strings, so a misspelled one shows up only at run time.
    QAbstractButton *button(const QString &name) const;
    // Records every change report of the options, the check boxes and the
    // folder text, in order. A size option is recorded with the tiles' size
    // and a font option with the presentation panel's font after its
    // handler ran.
    void recordReports();

    // Holds the folders, the windows' session and the message log of the running test; replaced
    // for each test and each row.
    std::unique_ptr<testsupport::Session> session_;
    // Belongs to the test object, which outlives the sessions, so it has to be emptied before each
    // test.
    QStringList reports_;
};

void TestSettings::initTestCase()
{
    testsupport::initApp();
}

void TestSettings::init()
{
    // Other tests rely on these contents: Zasoby_1 is the folder the dialog starts with and holds
    // two recordings, Zasoby_2 holds one. The file list counts checked later (2, 3 or 0) follow
    // from them.
    session_ = std::make_unique<testsupport::Session>(
        testsupport::Session::Folders{{QStringLiteral("Zasoby/Zasoby_1"), QStringList{"ba.wav", "be.wav"}},
                                      {QStringLiteral("Zasoby/Zasoby_2"), QStringList{"ko.wav"}}},
        testsupport::Session::Open::Now);
    QVERIFY(session_->isValid());
    // As the main window does when it is first shown.
    FParametry->RBSmallChange(FParametry->RBMedium);
    // The handlers are called directly because the two options are already checked, and clicking a
    // checked option changes nothing and so emits nothing. They bring the tiles to 42 points and
    // Arial, the starting state the data rows expect.
    FParametry->RBTimesNewRomanChange(FParametry->RBArial);
    // Cleared and connected only after the two handler calls, so that the setup leaves no trace in
    // the reports.
    reports_.clear();
    recordReports();
}

void TestSettings::cleanup()
{
    // Ends the old session before init() builds the next one. Without it, make_unique would
    // construct the new session while the previous one still existed, since the assignment frees
    // the old object last.
    session_.reset();
}

QAbstractButton *TestSettings::button(const QString &name) const
{
    return FParametry->findChild<QAbstractButton *>(name);
}

void TestSettings::recordReports()
{
    // Qt calls the slots of a signal in the order they were connected. These connections come
    // after the session has opened, so the font read here is the one the dialog's handler has just
    // set.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             FParametry->RBSmall, FParametry->RBMedium, FParametry->RBBig})
        connect(b, &QAbstractButton::toggled, this, [this, b] {
            // P9 stands for the tiles here; userChoices() checks that the rest agree with it. The
            // report names the button that changed, whether it was checked or unchecked.
            reports_ << QStringLiteral("%1:%2").arg(b->objectName()).arg(FOperacje->P9->font().pointSize());
        });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             FParametry->RBTimesNewRoman, FParametry->RBArial, FParametry->RBVerdana})
        connect(b, &QAbstractButton::toggled, this, [this, b] {
            reports_ << QStringLiteral("%1:%2").arg(b->objectName(), FOperacje->PFull->font().family());
        });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             FParametry->CBNoGlos, FParametry->CBReplay, FParametry->RBBlack, FParametry->RBBlue,
             FParametry->RBMaroon, FParametry->RBGreen, FParametry->RBRed})
        connect(b, &QAbstractButton::toggled, this, [this, b] { reports_ << b->objectName(); });
    connect(FParametry->DEKatalog, &DirectoryEdit::textChanged, this,
            [this] { reports_ << QStringLiteral("DEKatalog"); });
}

void TestSettings::userChoices_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("font");

    QTest::newRow("the checked size") << "RBMedium" << QStringList{} << 42 << "Arial";
    QTest::newRow("the checked font") << "RBArial" << QStringList{} << 42 << "Arial";
    // One click gives two reports: the old option is unchecked first, while the tiles still have
    // 42 points, then the new one is checked and its handler has set 32. The same pattern holds
    // for the fonts and colours below.
    QTest::newRow("small") << "RBSmall" << QStringList{"RBMedium:42", "RBSmall:32"} << 32 << "Arial";
    QTest::newRow("big") << "RBBig" << QStringList{"RBMedium:42", "RBBig:52"} << 52 << "Arial";
    QTest::newRow("Times New Roman")
        << "RBTimesNewRoman" << QStringList{"RBArial:Arial", "RBTimesNewRoman:Times New Roman"} << 42
        << "Times New Roman";
    QTest::newRow("Verdana") << "RBVerdana" << QStringList{"RBArial:Arial", "RBVerdana:Verdana"} << 42
                             << "Verdana";
    QTest::newRow("a colour") << "RBGreen" << QStringList{"RBBlack", "RBGreen"} << 42 << "Arial";
    QTest::newRow("voice off") << "CBNoGlos" << QStringList{"CBNoGlos"} << 42 << "Arial";
}

void TestSettings::userChoices()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, reports);
    QFETCH(int, size);
    QFETCH(QString, font);

    FParametry->show();
    // Taken before the click, so that the pixel size can be compared with its earlier value after
    // the font family has changed.
    const QFont full = FOperacje->PFull->font();
    QAbstractButton *b = button(choice);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(b->isChecked());
    QCOMPARE(reports_, reports);
    for (CaptionPanel *tile : FOperacje->tiles()) {
        QCOMPARE(tile->font().pointSize(), size);
        QCOMPARE(tile->font().family(), font);
    }
    // The presentation panel takes the font, never the size.
    QCOMPARE(FOperacje->PFull->font().family(), font);
    QCOMPARE(FOperacje->PFull->font().pixelSize(), full.pixelSize());
    // Nothing reaches the presentation colour before OK.
    QCOMPARE(FOperacje->board()->SyllableColour, 0u);
}

void TestSettings::directUncheckLeavesNoneChecked()
{
    // A plain exclusive group in Qt refuses to uncheck its checked button, so this passes only
    // while the dialog's options allow an empty group. The report still says 42, because
    // unchecking leaves the tile size alone.
    FParametry->RBMedium->setChecked(false);
    QCOMPARE(reports_, QStringList{"RBMedium:42"});
    QVERIFY(!FParametry->RBSmall->isChecked() && !FParametry->RBMedium->isChecked()
            && !FParametry->RBBig->isChecked());
    FParametry->RBSmall->setChecked(true);
    // The second call changes no state and must add no report. The list therefore grows by just
    // one entry, and no unchecking is reported, as nothing was checked before.
    FParametry->RBSmall->setChecked(true);
    QCOMPARE(reports_, QStringList({"RBMedium:42", "RBSmall:32"}));
    // The other groups are untouched.
    QVERIFY(FParametry->RBArial->isChecked());
    QVERIFY(FParametry->RBBlack->isChecked());
}

void TestSettings::restoreAndDefaults_data()
{
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("font");

    QTest::newRow("cancel without changes") << false << QStringList{} << QStringList{} << 42 << "Arial";
    QTest::newRow("cancel small") << false << QStringList{"RBSmall"}
                                  << QStringList{"RBSmall:32", "RBMedium:42"} << 42 << "Arial";
    QTest::newRow("cancel big") << false << QStringList{"RBBig"}
                                << QStringList{"RBBig:52", "RBMedium:42"} << 42 << "Arial";
    // The folder is changed before the font here but reported after it: the order comes from the
    // dialog's own restoring, not from the order of the user's changes.
    QTest::newRow("cancel font and folder")
        << false << QStringList{"folder", "RBVerdana"}
        << QStringList{"RBVerdana:Verdana", "RBArial:Arial", "DEKatalog"} << 42 << "Arial";
    // Cancel restores check boxes, size, font, folder and colour, in that order. Each group
    // reports the user's choice being unchecked and then the saved one being checked, so RBBig:52
    // comes before RBMedium:42.
    QTest::newRow("cancel everything")
        << false << QStringList{"CBNoGlos", "CBReplay", "RBBig", "RBTimesNewRoman", "folder", "RBRed"}
        << QStringList{"CBNoGlos", "CBReplay", "RBBig:52", "RBMedium:42",
                       "RBTimesNewRoman:Times New Roman", "RBArial:Arial", "DEKatalog", "RBRed",
                       "RBBlack"}
        << 42 << "Arial";
    QTest::newRow("defaults already set") << true << QStringList{} << QStringList{} << 42 << "Arial";
    // Defaults begin with the folder, whereas cancel handles it between font and colour. The
    // remaining groups follow in the same order as for cancel.
    QTest::newRow("defaults after everything")
        << true << QStringList{"CBNoGlos", "CBReplay", "RBSmall", "RBTimesNewRoman", "folder", "RBMaroon"}
        << QStringList{"DEKatalog", "CBNoGlos", "CBReplay", "RBSmall:32", "RBMedium:42",
                       "RBTimesNewRoman:Times New Roman", "RBArial:Arial", "RBMaroon", "RBBlack"}
        << 42 << "Arial";
    QTest::newRow("defaults after big and Verdana")
        << true << QStringList{"RBBig", "RBVerdana"}
        << QStringList{"RBBig:52", "RBMedium:42", "RBVerdana:Verdana", "RBArial:Arial"} << 42 << "Arial";
}

void TestSettings::restoreAndDefaults()
{
    QFETCH(bool, defaults);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, reports);
    QFETCH(int, size);
    QFETCH(QString, font);

    FParametry->show();
    // Read after the dialog has opened and before any change, so this is the text that both
    // buttons must bring back.
    const QString saved = FParametry->DEKatalog->text();
    for (const QString &change : changes) {
        if (change == QLatin1String("folder"))
            FParametry->DEKatalog->setText(dir(QStringLiteral("Zasoby/Zasoby_2")));
        else
            QTest::mouseClick(button(change), Qt::LeftButton);
    }
    // A recording added now shows whether the saved folder is read again.
    testsupport::writeRecordings(saved, {"bo.wav"});
    // Drops the reports of the changes just made; from here on only what the pressed button causes
    // is recorded.
    reports_.clear();

    QTest::mouseClick(defaults ? FParametry->BDomyslne : FParametry->BAnuluj, Qt::LeftButton);
    QCOMPARE(reports_, reports);
    QVERIFY(FParametry->isVisible());
    QCOMPARE(FParametry->DEKatalog->text(), saved);
    const bool rescanned = reports.contains(QStringLiteral("DEKatalog"));
    // Zasoby_1 was listed with ba.wav and be.wav, and bo.wav was added behind the dialog's back. A
    // count of 3 means the folder was read again, which is expected only when its text changed;
    // otherwise the old list of 2 stays.
    QCOMPARE(FParametry->FileListBox1->count(), rescanned ? 3 : 2);
    QVERIFY(!FParametry->CBNoGlos->isChecked());
    QVERIFY(FParametry->CBReplay->isChecked());
    QVERIFY(FParametry->RBMedium->isChecked());
    QVERIFY(FParametry->RBArial->isChecked());
    QVERIFY(FParametry->RBBlack->isChecked());
    QCOMPARE(FOperacje->P1->font().pointSize(), size);
    QCOMPARE(FOperacje->PFull->font().family(), font);
    QVERIFY(FParametry->BOK->isEnabled());
    QVERIFY(session_->log.messages.isEmpty());
}

void TestSettings::defaultsEnableOkWithoutRecordings()
{
    FParametry->show();
    // Moving to the other folder first makes the later return to Zasoby_1 a real change of text,
    // which triggers a scan. By then that folder has been deleted, so the scan finds nothing.
    FParametry->DEKatalog->setText(dir(QStringLiteral("Zasoby/Zasoby_2")));
    QDir(dir(QStringLiteral("Zasoby/Zasoby_1"))).removeRecursively();
    bool okDuringMessage = true;
    // Notes the state of OK at the moment the message is raised, which could differ from its state
    // afterwards. The starting value true proves nothing alone; the count of one message shows
    // that the callback ran.
    session_->log.onMessage = [&](const platform::Message &) { okDuringMessage = FParametry->BOK->isEnabled(); };

    QTest::mouseClick(FParametry->BDomyslne, Qt::LeftButton);
    QCOMPARE(session_->log.messages.size(), 1);
    QVERIFY(FParametry->BOK->isEnabled());
    QCOMPARE(FParametry->FileListBox1->count(), 0);

    // Cancel puts back the folder saved at the opening, which scans and
    // decides about OK again.
    QTest::mouseClick(FParametry->BAnuluj, Qt::LeftButton);
    QCOMPARE(FParametry->DEKatalog->text(), platform::nativePath(dir(QStringLiteral("Zasoby/Zasoby_1"))));
    // Still the message from the defaults: cancel added none of its own.
    QCOMPARE(session_->log.messages.size(), 1);
    QVERIFY(FParametry->BOK->isEnabled());
    QVERIFY(okDuringMessage);
}

void TestSettings::okStoresColour_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<uint>("colour");
    QTest::newRow("black") << "RBBlack" << 0x000000u;
    QTest::newRow("green") << "RBGreen" << 0x008000u;
    // The lowest byte is red and the third one blue, the reverse of Qt's QRgb. Blue is therefore
    // 0xFF0000, red 0x0000FF and maroon, a half-strength red, 0x000080.
    QTest::newRow("blue") << "RBBlue" << 0xFF0000u;
    QTest::newRow("maroon") << "RBMaroon" << 0x000080u;
    QTest::newRow("red is pure red") << "RBRed" << 0x0000FFu;
    QTest::newRow("none checked keeps the colour confirmed before") << "" << 0x008000u;
}

void TestSettings::okStoresColour()
{
    QFETCH(QString, option);
    QFETCH(uint, colour);

    FParametry->show();
    // A fresh board has colour 0, the same as black, so green is stored first. Only then can the
    // last OK be seen to keep the old value instead of writing black.
    if (option.isEmpty()) {
        // Green confirmed once; then no option checked at all.
        QTest::mouseClick(button(QStringLiteral("RBGreen")), Qt::LeftButton);
        QTest::mouseClick(FParametry->BOK, Qt::LeftButton);
        QCOMPARE(FOperacje->board()->SyllableColour, 0x008000u);
        // OK has hidden the dialog, so it must be opened again before the second OK can be
        // clicked.
        FParametry->show();
        FParametry->RBGreen->setChecked(false);
        QVERIFY(!FParametry->RBGreen->isChecked() && !FParametry->RBBlack->isChecked());
    } else
        QTest::mouseClick(button(option), Qt::LeftButton);
    QTest::mouseClick(FParametry->BOK, Qt::LeftButton);
    QCOMPARE(FOperacje->board()->SyllableColour, colour);
    QVERIFY(!FParametry->isVisible());
}

void TestSettings::cancelKeepsOpenAndOkUsesRestoredColour()
{
    FParametry->show();
    QTest::mouseClick(FParametry->RBRed, Qt::LeftButton);
    QTest::mouseClick(FParametry->BAnuluj, Qt::LeftButton);
    QVERIFY(FParametry->isVisible());
    QVERIFY(FParametry->RBBlack->isChecked());
    // Sets red on the board by hand. The colour was still 0, so without this the check after OK
    // would pass even if OK stored nothing.
    FOperacje->board()->SyllableColour = 0x0000FF;
    QTest::mouseClick(FParametry->BOK, Qt::LeftButton);
    QCOMPARE(FOperacje->board()->SyllableColour, 0u);

    // The next opening saves the states as they are then, folder included.
    const QString other = dir(QStringLiteral("Zasoby/Zasoby_2"));
    // Folder and size are changed while the dialog is hidden, so the next show() has to take them
    // into the snapshot. Cancel then returns from RBSmall to RBBig with 52 points, not to the
    // default RBMedium.
    FParametry->DEKatalog->setText(other);
    QTest::mouseClick(FParametry->RBBig, Qt::LeftButton);
    FParametry->show();
    QCOMPARE(SettingsSnapshot.DEKatalog, other);
    QVERIFY(SettingsSnapshot.RBBig && !SettingsSnapshot.RBMedium);
    QTest::mouseClick(FParametry->RBSmall, Qt::LeftButton);
    QTest::mouseClick(FParametry->BAnuluj, Qt::LeftButton);
    QVERIFY(FParametry->RBBig->isChecked());
    QCOMPARE(FOperacje->P1->font().pointSize(), 52);
}

void TestSettings::onlyOkCloses_data()
{
    QTest::addColumn<QString>("target");
    // A positive value is a key sent to the target, 0 asks the window to close, and -1 stands for
    // clicking OK while it is disabled.
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << "TFParametry" << int(Qt::Key_Escape);
    QTest::newRow("Escape on a check box") << "CBReplay" << int(Qt::Key_Escape);
    // Return and Enter on a focused button must not press it, not even on OK, where pressing would
    // store red and hide the dialog.
    QTest::newRow("Return on OK") << "BOK" << int(Qt::Key_Return);
    QTest::newRow("Enter on OK") << "BOK" << int(Qt::Key_Enter);
    QTest::newRow("Return on cancel") << "BAnuluj" << int(Qt::Key_Return);
    QTest::newRow("Return in the folder text") << "DEKatalogText" << int(Qt::Key_Return);
    QTest::newRow("Return in the list") << "ListBox1" << int(Qt::Key_Return);
    QTest::newRow("close request") << "TFParametry" << 0;
    QTest::newRow("click on a disabled OK") << "BOK" << -1;
}

void TestSettings::onlyOkCloses()
{
    QFETCH(QString, target);
    QFETCH(int, key);

    FParametry->show();
    // Focus is reliable only once the window is really on screen, and the key cases depend on it.
    QVERIFY(QTest::qWaitForWindowExposed(FParametry));
    // Any way of closing that stored the colour would show it.
    QTest::mouseClick(FParametry->RBRed, Qt::LeftButton);
    QWidget *w = target == QLatin1String("TFParametry") ? FParametry
                                                         : FParametry->findChild<QWidget *>(target);
    QVERIFY(w);
    if (key > 0) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key(key));
    } else if (key == 0) {
        // close() returns false when the window refuses the close event.
        QVERIFY(!FParametry->close());
    } else {
        // This folder does not exist in the session, and that disables OK. Both the mouse click
        // and the call to click() must then have no effect.
        FParametry->DEKatalog->setText(dir(QStringLiteral("nothing")));
        QVERIFY(!FParametry->BOK->isEnabled());
        QTest::mouseClick(FParametry->BOK, Qt::LeftButton);
        FParametry->BOK->click();
    }
    // Lets pending events run, so that a close that was merely queued would show in the checks
    // below.
    QTest::qWait(0);
    QVERIFY(FParametry->isVisible());
    // No button was pressed: neither OK (colour) nor cancel (red undone).
    QCOMPARE(FOperacje->board()->SyllableColour, 0u);
    QVERIFY(FParametry->RBRed->isChecked());
}

void TestSettings::qtDialogsSpeakPolish()
{
    // The program's start installed Qt's Polish texts (the test's start did
    // the same), whatever the locale the tests run in.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));

    // The folder picker as the browse button opens it, when the platform
    // has no picker of its own.
    QFileDialog picker(nullptr);
    // The texts can be checked only in Qt's own picker: a native one has neither this button box
    // nor Qt's translations.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    QCOMPARE(picker.windowTitle(), QStringLiteral("Znajdź katalog"));
    QStringList pickerButtons;
    for (QAbstractButton *b : picker.findChild<QDialogButtonBox *>()->buttons())
        pickerButtons << b->text();
    // The order of buttons in the box depends on the platform's style. After sorting, "&Wybierz"
    // comes first, because the ampersand sorts before letters.
    pickerButtons.sort();
    QCOMPARE(pickerButtons, QStringList({"&Wybierz", "Anuluj"}));

    // A missing translation file changes nothing.
    QTemporaryDir none;
    QVERIFY(!loadQtTranslations(none.path()));
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
    // Asks the installed translators directly. The button above already had its text before the
    // failed load, so by itself it would say little about them.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Find Directory"), QStringLiteral("Znajdź katalog"));
}

// Creates the QApplication before the tests run, which widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
