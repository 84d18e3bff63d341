// The recorder window "Nagrywanie własnego zestawu": recording through SDL's
// disk audio driver from prepared input files, the cut and level of the
// saved takes, what is written and when, and the set becoming the board's
// folder.

#include "platform/paths.h"
#include "support/file_modes.h"
#include "support/fixture.h"
#include "support/linux_only.h"
#include "support/system_entries.h"

#include "app/u_operacje.h"
#include "board/words.h"
#include "platform/sound_capture.h"
#include "folder/sets.h"
#include "recorder/set_rules.h"
#include "platform/messages.h"
#include "recorder/set_files.h"
#include "recorder/synth.h"
#include "recorder/take.h"
#include "recorder/u_nagrywanie.h"
#include "settings/u_parametry.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sndfile.h>

namespace {

// Frames per second of the prepared input and of the captures. The input is mono, so frame counts
// double as sample indexes: 5 s is 240000 samples and Rate / 20 is 50 ms.
constexpr int Rate = 48000;
// Upper limit in milliseconds for the QTRY waits. They return as soon as their condition holds, so
// a large value costs time only when a test fails.
constexpr int Wait = 30000;

using testsupport::spokenSyllable;

// QVERIFY returns from this helper alone: a failed write marks the test as failed, but the calling
// test function still goes on.
void writeRaw(const QString &path, const std::vector<float> &samples)
{
    QVERIFY(testsupport::writeRawFloat(path, samples));
}

struct Wav {
    // libsndfile wants a zeroed format before it opens a file for reading, which the braces
    // provide.
    SF_INFO info{};
    std::vector<float> samples;
};

// The file's bytes read by Qt, and given to libsndfile from memory: its own
// opening by name takes the system's narrow code page on Windows, where a
// name such as "Mój głos" does not fit.
struct MemoryFile {
    QByteArray bytes;
    sf_count_t at = 0;
};

SF_VIRTUAL_IO memoryIo()
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void *m) -> sf_count_t { return static_cast<MemoryFile *>(m)->bytes.size(); };
    io.seek = [](sf_count_t offset, int whence, void *m) -> sf_count_t {
        auto *f = static_cast<MemoryFile *>(m);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes.size();
        f->at = std::clamp<sf_count_t>(base + offset, 0, f->bytes.size());
        return f->at;
    };
    io.read = [](void *out, sf_count_t count, void *m) -> sf_count_t {
        auto *f = static_cast<MemoryFile *>(m);
        const sf_count_t n = std::min<sf_count_t>(count, f->bytes.size() - f->at);
        std::memcpy(out, f->bytes.constData() + f->at, size_t(n));
        f->at += n;
        return n;
    };
    io.write = [](const void *, sf_count_t, void *) -> sf_count_t { return 0; };
    io.tell = [](void *m) -> sf_count_t { return static_cast<MemoryFile *>(m)->at; };
    return io;
}

Wav readWav(const QString &path)
{
    Wav w;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return w;
    MemoryFile memory{file.readAll(), 0};
    SF_VIRTUAL_IO io = memoryIo();
    SNDFILE *f = sf_open_virtual(&io, SFM_READ, &w.info, &memory);
    if (!f)
        return w;
    w.samples.resize(size_t(w.info.frames) * size_t(w.info.channels));
    sf_readf_float(f, w.samples.data(), w.info.frames);
    sf_close(f);
    return w;
}

// The best correlation of `take` with `input` over shifts of up to 50 ms
// around `at`; `bestShift` gets the shift in frames.
double correlation(const std::vector<float> &take, const std::vector<float> &input, int at,
                   int *bestShift = nullptr)
{
    // A correlation can't fall below -1, so the first usable shift replaces this value. If the
    // take or the compared input is pure silence, -1 is returned and bestShift stays untouched.
    double best = -1;
    // This tries 4801 shifts, from -2400 to 2400 frames, and walks the whole take for each of
    // them, so the cost grows with the length of the take.
    for (int shift = -Rate / 20; shift <= Rate / 20; ++shift) {
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < take.size(); ++i) {
            // Signed arithmetic is needed: with `at` near the start of the input and a negative
            // shift the index drops below zero. Such positions, and those past the end, count as
            // silence.
            const long j = long(at) + shift + long(i);
            const double y = j >= 0 && j < long(input.size()) ? input[size_t(j)] : 0.0;
            sxy += take[i] * y;
            sxx += double(take[i]) * take[i];
            syy += y * y;
        }
        // Dividing by both energies makes the result independent of loudness, so a take raised to
        // its final level still scores close to 1 against the quieter or louder input.
        if (sxx > 0 && syy > 0 && sxy / std::sqrt(sxx * syy) > best) {
            best = sxy / std::sqrt(sxx * syy);
            if (bestShift)
                *bestShift = shift;
        }
    }
    return best;
}

// Everything below `folder`, hidden files included.
QStringList filesUnder(const QString &folder)
{
    // Folders are not listed, and a missing folder gives an empty list. QDirIterator promises no
    // order, which does not matter to the callers here because they expect exactly one file;
    // hidden files are included so that a leftover temporary file would show up.
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class TestRecorder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void spokenSyllableIsCutAndLevelled();
    void silenceIsNotKept();
    void noMicrophone();
    void stopsByItselfAfterFiveSeconds();
    void secondPressStops();
    void controlsHaveNames();
    void keyboardReachesBothCards();
    void fitsClassroomScreens_data();
    void fitsClassroomScreens();
    void checksShowBesideTheirFields();
    void wordRow_data();
    void wordRow();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void existingSetIsReplacedOnlyWhenAsked_data();
    void existingSetIsReplacedOnlyWhenAsked();
    void twoProgramsSaveOneName_data();
    void twoProgramsSaveOneName();
    void interruptedTakeIsRefused();
    void takesFolderLivesWithTheWindow();
    void takesFolderCannotBeMade();
    void endsOnSignal_data();
    void endsOnSignal();
    void linkedSetFolderIsRefused();
    void reopenedSetShowsItsTakesAndClearedRowGoesAtSave();
    void syntheticVoice();
    void syntheticVoiceMissing();
    void hungSynthesizer_data();
    void hungSynthesizer();
    void savedSetBecomesTheBoard();
    void eventLoopTicksWhileRecordingAndSaving();

private:
    // Records row `row` from the prepared input and waits until the take
    // has been processed.
    void record(int row);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<testsupport::Session> session_;
    std::unique_ptr<testsupport::RecordingOutput> output_;
    TFNagrywanie *dialog_ = nullptr;
    QString input_;
    // The questions asked, and the answer each gets.
    QStringList questions_;
    bool answer_ = true;
};

void TestRecorder::initTestCase()
{
    testsupport::initApp();
}

void TestRecorder::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    input_ = dir_->filePath(QStringLiteral("wejscie.raw"));
    qputenv(platform::UserDataVariable, QFile::encodeName(dir_->filePath(QStringLiteral("dane"))));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(input_));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir_->filePath(QStringLiteral("wyjscie.raw"))));
    // The disk driver delivers as fast as it reads. SDL on Windows hands
    // back every variable it reads in one buffer, so the input's name,
    // read first, would become the delay's "0" read after it: there the
    // delay is given the input's name too, which reads as 0 ms.
    qputenv("SDL_DISKAUDIODELAY", testsupport::OnLinux ? QByteArray("0") : QFile::encodeName(input_));
    qputenv("TEMP", QFile::encodeName(dir_->path()));
    questions_.clear();
    answer_ = true;
    platform::setQuestionHook([this](const platform::Question &q) {
        questions_ << q.text + QStringLiteral(" (") + q.yes + QStringLiteral(" / ") + q.no + QLatin1Char(')');
        return answer_;
    });
    output_ = std::make_unique<testsupport::RecordingOutput>();
    platform::setSoundOutput(output_.get());
    session_ = std::make_unique<testsupport::Session>();
    dialog_ = new TFNagrywanie(FOperacje);
    dialog_->show();
}

void TestRecorder::cleanup()
{
    delete dialog_;
    dialog_ = nullptr;
    platform::setQuestionHook(nullptr);
    session_.reset();
    platform::setSoundOutput(nullptr);
    output_.reset();
    dir_.reset();
}

void TestRecorder::record(int row)
{
    // The wait works because busy() is already true when the click returns; the button handler
    // starts the recording before control comes back. A capture that can't start leaves busy()
    // false and the wait ends at once.
    QTest::mouseClick(dialog_->rows[size_t(row)].record, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
}

void TestRecorder::spokenSyllableIsCutAndLevelled()
{
    const testsupport::PreparedInput in = spokenSyllable();
    writeRaw(input_, in.samples);
    dialog_->ENazwa->setText(QStringLiteral("Mój głos"));
    dialog_->rows[2].edit->setText(QStringLiteral("ma"));
    QVERIFY(!dialog_->BZapisz->isEnabled());
    record(2);
    const TFNagrywanie::Row &row = dialog_->rows[2];
    QCOMPARE(row.message->text(), QString());
    QCOMPARE(row.record->text(), QStringLiteral("Nagraj"));
    QVERIFY(row.play->isEnabled());
    // Listening plays the take through the sound output at once.
    QTest::mouseClick(row.play, Qt::LeftButton);
    QCOMPARE(output_->paths.size(), 1);
    QVERIFY(output_->contents.first().startsWith("RIFF"));
    // Nothing is written before "Zapisz".
    QVERIFY(!QFileInfo::exists(folder::userSetsFolder()));

    QVERIFY(dialog_->BZapisz->isEnabled());
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->isVisible(), Wait);
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));

    const QString folder = QDir::fromNativeSeparators(recorder::setFolder(QStringLiteral("Mój głos")));
    if (testsupport::fileModesKept(dir_->path()))
        QCOMPARE(QFileInfo(folder).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                     | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QCOMPARE(filesUnder(folder::userSetsFolder()), QStringList{folder + QStringLiteral("/ma.wav")});
    const Wav saved = readWav(folder + QStringLiteral("/ma.wav"));
    QCOMPARE(saved.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QCOMPARE(saved.info.channels, 1);
    QCOMPARE(saved.info.samplerate, 48000);

    // The syllable, with 50 ms before and 100 ms after it.
    const double expectedMs = (in.soundTo - in.soundFrom) * 1000.0 / Rate + 150.0;
    const double lengthMs = saved.info.frames * 1000.0 / Rate;
    const double peakDb = recorder::toDb(recorder::peakOf(saved.samples));
    int shift = 0;
    const double corr = correlation(saved.samples, in.samples, in.soundFrom - Rate / 20, &shift);
    qInfo("prepared syllable %.1f ms of sound; saved %.1f ms (expected %.1f), peak %.3f dBFS, "
          "correlation %.5f at %.2f ms from the expected start",
          (in.soundTo - in.soundFrom) * 1000.0 / Rate, lengthMs, expectedMs, peakDb, corr,
          shift * 1000.0 / Rate);
    QVERIFY2(std::abs(lengthMs - expectedMs) <= 20.0, qPrintable(QString::number(lengthMs)));
    QVERIFY2(std::abs(peakDb - (-1.0)) <= 0.2, qPrintable(QString::number(peakDb)));
    QVERIFY2(corr > 0.99, qPrintable(QString::number(corr)));
    QCOMPARE(row.length->text(), recorder::lengthText(saved.info.frames));
}

void TestRecorder::silenceIsNotKept()
{
    writeRaw(input_, std::vector<float>(Rate, 0.005f));
    dialog_->ENazwa->setText(QStringLiteral("Cisza"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    record(0);
    QCOMPARE(dialog_->rows[0].message->text(), QStringLiteral("Nic nie słychać. Nagraj jeszcze raz."));
    QVERIFY(!dialog_->rows[0].play->isEnabled());
    QCOMPARE(dialog_->rows[0].length->text(), QString());
    QVERIFY(!dialog_->BZapisz->isEnabled());
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(folder::userSetsFolder()));
}

void TestRecorder::noMicrophone()
{
    // No input file: the disk driver has no capture device to open.
    dialog_->ENazwa->setText(QStringLiteral("Bez mikrofonu"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    record(0);
    QCOMPARE(dialog_->rows[0].message->text(), QStringLiteral("Nie znaleziono mikrofonu."));
    QCOMPARE(dialog_->LStan->text(), QStringLiteral("Nie znaleziono mikrofonu."));
    QCOMPARE(dialog_->rows[0].record->text(), QStringLiteral("Nagraj"));
    QVERIFY(!dialog_->BZapisz->isEnabled());
    QVERIFY(!QFileInfo::exists(folder::userSetsFolder()));
    // The window stays usable: another row records once there is input.
    writeRaw(input_, spokenSyllable().samples);
    dialog_->rows[1].edit->setText(QStringLiteral("me"));
    record(1);
    QVERIFY(dialog_->rows[1].play->isEnabled());
    // The first row still waits for its take.
    QVERIFY(!dialog_->BZapisz->isEnabled());
    record(0);
    QVERIFY(dialog_->BZapisz->isEnabled());
}

void TestRecorder::stopsByItselfAfterFiveSeconds()
{
    // 7 s of sound: the recording ends at 5 s without a second press.
    std::vector<float> in(size_t(7 * Rate));
    // A 300 Hz tone multiplied by a factor that steps from 1/7 to 7/7. The tone repeats every 160
    // samples and the factor every 7, so the pattern repeats every 1120 samples and a dropped or
    // doubled block of another size breaks the comparison below.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.4f * float(std::sin(2 * M_PI * 300.0 * double(i) / Rate)) * float(1 + i % 7) / 7.0f;
    writeRaw(input_, in);

    // The capture class is tested on its own first, without the window, so that the raw samples
    // can be compared before any cutting or levelling.
    platform::SoundCapture capture(Rate, recorder::MaxTakeFrames);
    QSignalSpy done(&capture, &platform::SoundCapture::finished);
    QVERIFY(capture.start());
    // A second start while a recording runs is refused and must not disturb the first one.
    QVERIFY(!capture.start());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, Wait);
    QVERIFY(!capture.recording());
    QCOMPARE(done[0][0].value<platform::SoundCapture::Outcome>(), platform::SoundCapture::Outcome::Recorded);
    const auto samples = done[0][1].value<std::vector<float>>();
    // 240000 samples out of the 336000 prepared. This check also guards the comparison below,
    // which reads the input for as long as the captured samples last.
    QCOMPARE(samples.size(), size_t(5 * Rate));
    QVERIFY(done[0][2].toBool());
    // Exact equality of floats is meant: the capture passes the samples on without resampling,
    // scaling or conversion.
    QVERIFY(std::equal(samples.begin(), samples.end(), in.begin()));

    // In the window: the button is "Nagraj" again, and the take lasts 5 s.
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    // The sound fills the take from end to end, so there is no silence to cut and the length stays
    // at the full 5 s.
    record(0);
    QCOMPARE(dialog_->rows[0].record->text(), QStringLiteral("Nagraj"));
    QCOMPARE(dialog_->rows[0].length->text(), QStringLiteral("5,00 s"));
}

void TestRecorder::secondPressStops()
{
    // In real time now: the second press ends the recording long before
    // the input does.
    qputenv("SDL_DISKAUDIODELAY", "");
    qunsetenv("SDL_DISKAUDIODELAY");
    // The 350 ms of sound sit in an input longer than the 5 s limit, so the data does not run out
    // before the press.
    writeRaw(input_, spokenSyllable(100, 350, 6000).samples);
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    QTest::mouseClick(dialog_->rows[0].record, Qt::LeftButton);
    // Checked right after the click with no event processing between, so the button has to change
    // its text inside the click handler.
    QCOMPARE(dialog_->rows[0].record->text(), QStringLiteral("Zatrzymaj"));
    QCOMPARE(dialog_->recordingRow(), 0);
    // The other rows wait; listening too.
    QVERIFY(!dialog_->rows[1].record->isEnabled());
    QVERIFY(!dialog_->BZapisz->isEnabled());
    // The meter shows the level as it comes.
    QTRY_VERIFY_WITH_TIMEOUT(dialog_->rows[0].level->value() > 50, Wait);
    // The meter has passed 50, so sound has already arrived; stopping earlier could leave a take
    // too quiet to be kept.
    QTest::mouseClick(dialog_->rows[0].record, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    QCOMPARE(dialog_->rows[0].record->text(), QStringLiteral("Nagraj"));
    // The meter falls back to zero after the recording and does not hold the last level.
    QCOMPARE(dialog_->rows[0].level->value(), 0);
    QVERIFY(dialog_->rows[0].play->isEnabled());
    QVERIFY(dialog_->rows[1].record->isEnabled());
    // This line is not reached when a check above fails, but init() sets the same value again
    // before the next test.
    qputenv("SDL_DISKAUDIODELAY", "0");
}

void TestRecorder::controlsHaveNames()
{
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Nagrywanie własnego zestawu"));
    QCOMPARE(dialog_->ENazwa->accessibleName(), QStringLiteral("Nazwa zestawu"));
    QCOMPARE(dialog_->BZapisz->accessibleName(), QStringLiteral("Zapisz"));
    QCOMPARE(dialog_->BAnuluj->accessibleName(), QStringLiteral("Anuluj"));
    QCOMPARE(dialog_->BSyntetyczny->accessibleName(), QStringLiteral("Głos syntetyczny"));
    // The two cards, and the rows on each: the syllables' and the words'.
    QCOMPARE(dialog_->Czesci->count(), 2);
    QCOMPARE(dialog_->Czesci->tabText(0), QStringLiteral("&Sylaby"));
    QCOMPARE(dialog_->Czesci->tabText(1), QStringLiteral("&Wyrazy"));
    QCOMPARE(dialog_->Czesci->widget(1)->accessibleName(), QStringLiteral("Wyrazy"));
    const struct {
        std::array<TFNagrywanie::Row, recorder::RowCount> *rows;
        QStringList names; // field, record, listen, length, level, message
    } parts[] = {
        {&dialog_->rows,
         {"Sylaba ", "Nagraj sylabę ", "Odsłuchaj sylabę ", "Długość sylaby ", "Poziom sylaby ", "Uwaga do sylaby "}},
        {&dialog_->wordRows,
         {"Wyraz ", "Nagraj wyraz ", "Odsłuchaj wyraz ", "Długość wyrazu ", "Poziom wyrazu ", "Uwaga do wyrazu "}},
    };
    for (const auto &part : parts) {
        for (size_t i = 0; i < part.rows->size(); ++i) {
            const TFNagrywanie::Row &r = (*part.rows)[i];
            const QString n = QString::number(i + 1);
            QCOMPARE(r.edit->accessibleName(), part.names[0] + n);
            QCOMPARE(r.record->accessibleName(), part.names[1] + n);
            QCOMPARE(r.play->accessibleName(), part.names[2] + n);
            QCOMPARE(r.length->accessibleName(), part.names[3] + n);
            QCOMPARE(r.level->accessibleName(), part.names[4] + n);
            QCOMPARE(r.message->accessibleName(), part.names[5] + n);
            QCOMPARE(r.label->text(), part.names[0] + n);
            QCOMPARE(r.label->buddy(), r.edit);
            QCOMPARE(r.record->text(), QStringLiteral("Nagraj"));
            QCOMPARE(r.play->text(), QStringLiteral("Odsłuchaj"));
        }
    }
    // Every control of the window has a name of its own.
    for (QWidget *w : dialog_->findChildren<QWidget *>()) {
        if (w->focusPolicy() != Qt::NoFocus || qobject_cast<QProgressBar *>(w))
            QVERIFY2(!w->accessibleName().isEmpty() || w->inherits("QLabel"), qPrintable(w->objectName()));
    }
}

void TestRecorder::keyboardReachesBothCards()
{
    dialog_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog_));
    // Tab goes from the name to the first row of the card shown, then along
    // its rows; the cards' bar comes after the rows.
    const auto tabFromName = [&] {
        dialog_->ENazwa->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    QCOMPARE(tabFromName(), dialog_->rows[0].edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog_->rows[0].record);
    dialog_->rows[8].record->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog_->Czesci->tabBar());
    // Alt+W shows the words' card, Alt+S the syllables' again.
    QTest::keyClick(dialog_, Qt::Key_W, Qt::AltModifier);
    QCOMPARE(dialog_->Czesci->currentIndex(), 1);
    QCOMPARE(tabFromName(), dialog_->wordRows[0].edit);
    QTest::keyClick(dialog_, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(dialog_->Czesci->currentIndex(), 0);
}

void TestRecorder::fitsClassroomScreens_data()
{
    QTest::addColumn<QSize>("screen");
    // The desktop's font: the test platform's own, and the larger one of
    // a desktop set for a classroom's projector.
    QTest::addColumn<int>("points");
    QTest::newRow("800x600") << QSize(800, 600) << 0;
    QTest::newRow("1024x768") << QSize(1024, 768) << 0;
    QTest::newRow("800x600, 11 pt") << QSize(800, 600) << 11;
    QTest::newRow("1024x768, 12 pt") << QSize(1024, 768) << 12;
    QTest::newRow("1366x768, 12 pt") << QSize(1366, 768) << 12;
}

void TestRecorder::fitsClassroomScreens()
{
    QFETCH(QSize, screen);
    QFETCH(int, points);
    const QFont font = QApplication::font();
    if (points > 0) {
        QFont larger = font;
        larger.setPointSize(points);
        QApplication::setFont(larger);
    }
    const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
    delete dialog_;
    dialog_ = new TFNagrywanie(FOperacje);
    dialog_->show();
    // The longest messages everywhere at once: a name too long, the two
    // longest about a syllable in the rows, and the takes' folder that
    // cannot be made.
    qputenv("TEMP", QFile::encodeName(dir_->filePath(QStringLiteral("brak"))));
    const QString kept = QDir::fromNativeSeparators(recorder::setFolder(QStringLiteral("Długie wyrazy")) + QStringLiteral("/wyrazy"));
    QVERIFY(QDir().mkpath(kept));
    for (int i = 0; i < 8; ++i)
        QVERIFY(recorder::writeTake(kept + QStringLiteral("/ń%1abcdef-ma.wav").arg(i), spokenSyllable().samples));
    dialog_->Reset();
    dialog_->ENazwa->setText(QStringLiteral("Długie wyrazy"));
    dialog_->ENazwaDone();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    QCOMPARE(dialog_->wordRows[7].edit->text(), QStringLiteral("ń7abcdef-ma"));
    dialog_->ENazwa->setText(QString(65, QLatin1Char('a')));
    for (size_t i = 0; i < dialog_->rows.size(); ++i)
        dialog_->rows[i].edit->setText(i % 2 ? QStringLiteral("m.a") : QStringLiteral("m") + QChar(0xDC00));
    QCOMPARE(dialog_->rows[8].message->text(),
             QStringLiteral("Sylaba zawiera znak, którego nie da się zapisać w UTF-8."));
    QCOMPARE(dialog_->rows[7].message->text(), QStringLiteral("Sylaba nie może zawierać znaku „/” ani „.”."));
    // And on the words' card, the two longest about a word: a word that
    // cannot be written, and a recorded one whose syllable the set lacks
    // (the words loaded from a set kept on disk, since no take can be
    // made here).
    for (size_t i = 0; i < dialog_->wordRows.size(); ++i)
        if (i % 2 == 0)
            dialog_->wordRows[i].edit->setText(QStringLiteral("m-a") + QChar(0xDC00));
    QCOMPARE(dialog_->wordRows[8].message->text(),
             QStringLiteral("Wyraz zawiera znak, którego nie da się zapisać w UTF-8."));
    for (size_t i = 1; i < dialog_->wordRows.size(); i += 2)
        QCOMPARE(dialog_->wordRows[i].message->text(),
                 QStringLiteral("Sylaby „ń%1abc…” nie ma w zestawie; „Składanie” go pominie.").arg(i));
    QVERIFY(!dialog_->LStan->text().isEmpty());
    // The window's frame and a panel of the desktop take their part.
    const QSize room = screen - QSize(16, 80);
    const QSize least = dialog_->minimumSizeHint().expandedTo(dialog_->minimumSize());
    QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    // As it opens: its own size, within the room.
    dialog_->resize(dialog_->sizeHint().boundedTo(room).expandedTo(least));
    dialog_->layout()->activate();
    QCoreApplication::processEvents();
    qInfo("least %dx%d, own %dx%d, shown %dx%d; field %d px", least.width(), least.height(),
          dialog_->sizeHint().width(), dialog_->sizeHint().height(), dialog_->width(), dialog_->height(),
          dialog_->rows[0].edit->width());
    const QFontMetrics fm(dialog_->rows[0].edit->font());
    const int eight = std::max(8 * fm.averageCharWidth(), fm.horizontalAdvance(QStringLiteral("śledź")));
    const QRect inside = dialog_->rect();
    // Each card as it is shown: a hidden card's controls are laid out only
    // once it is shown.
    for (int card = 0; card < dialog_->Czesci->count(); ++card) {
        dialog_->Czesci->setCurrentIndex(card);
        QCoreApplication::processEvents();
        const auto &rows = card ? dialog_->wordRows : dialog_->rows;
        for (const TFNagrywanie::Row &r : rows) {
            QVERIFY(r.edit->isVisible());
            // The text's room inside the field's frame and margins.
            QStyleOptionFrame option;
            option.initFrom(r.edit);
            option.lineWidth = r.edit->hasFrame() ? r.edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            const int text = r.edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, r.edit).width()
                             - r.edit->textMargins().left() - r.edit->textMargins().right() - 4;
            QVERIFY2(text >= eight,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(r.edit->objectName()).arg(text).arg(eight)));
        }
        // With KIRELA_SHOTS naming a folder, each card is kept as a picture.
        if (const QString shots = qEnvironmentVariable("KIRELA_SHOTS"); !shots.isEmpty())
            QVERIFY(dialog_->grab().save(shots + QStringLiteral("/recorder-%1x%2-%3pt-%4.png")
                                                     .arg(screen.width()).arg(screen.height())
                                                     .arg(QFontInfo(dialog_->font()).pointSize())
                                                     .arg(card ? QStringLiteral("wyrazy") : QStringLiteral("sylaby"))));
        QList<QLabel *> messages{dialog_->LUwagaNazwa, dialog_->LStan};
        for (const TFNagrywanie::Row &r : rows)
            messages << r.message;
        for (QLabel *l : messages) {
            QVERIFY2(!l->text().isEmpty(), qPrintable(l->objectName()));
            const QRect at(l->mapTo(dialog_, QPoint(0, 0)), l->size());
            QVERIFY2(inside.contains(at), qPrintable(l->objectName()));
            // Whole: the lines the text needs at its width fit its height.
            const bool whole = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                             : l->sizeHint().width() <= l->width();
            QVERIFY2(whole, qPrintable(QStringLiteral("%1 (%2x%3): %4").arg(l->objectName()).arg(l->width())
                                           .arg(l->height()).arg(l->text())));
        }
    }
}

void TestRecorder::checksShowBesideTheirFields()
{
    writeRaw(input_, spokenSyllable().samples);
    dialog_->ENazwa->setText(QStringLiteral(".ukryty"));
    QCOMPARE(dialog_->LUwagaNazwa->text(), QStringLiteral("Nazwa zestawu nie może zaczynać się od kropki."));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    dialog_->rows[1].edit->setText(QStringLiteral("m a"));
    dialog_->rows[3].edit->setText(QStringLiteral("MA"));
    // A good syllable waits for its take.
    QCOMPARE(dialog_->rows[0].message->text(), QStringLiteral("Nagraj tę sylabę albo wyczyść pole."));
    QCOMPARE(dialog_->rows[1].message->text(), QStringLiteral("Sylaba nie może zawierać spacji."));
    QCOMPARE(dialog_->rows[3].message->text(), QStringLiteral("Ta sylaba jest już w wierszu 1."));
    record(0);
    QCOMPARE(dialog_->rows[0].message->text(), QString());
    // "Zapisz" waits for a good name and for every row to be good.
    QVERIFY(!dialog_->BZapisz->isEnabled());
    dialog_->ENazwa->setText(QStringLiteral("Jawny"));
    QCOMPARE(dialog_->LUwagaNazwa->text(), QString());
    QVERIFY(!dialog_->BZapisz->isEnabled());
    dialog_->rows[1].edit->clear();
    dialog_->rows[3].edit->setText(QStringLiteral("me"));
    // A typed syllable without a take would be lost: "Zapisz" waits.
    QCOMPARE(dialog_->rows[3].message->text(), QStringLiteral("Nagraj tę sylabę albo wyczyść pole."));
    QVERIFY(!dialog_->BZapisz->isEnabled());
    record(3);
    QCOMPARE(dialog_->rows[3].message->text(), QString());
    QVERIFY(dialog_->BZapisz->isEnabled());
}

void TestRecorder::wordRow_data()
{
    QTest::addColumn<bool>("synthetic"); // filled by "Głos syntetyczny", not recorded
    QTest::newRow("recorded") << false;
    QTest::newRow("synthetic voice") << true;
}

void TestRecorder::wordRow()
{
    QFETCH(bool, synthetic);
    if (synthetic)
        KIRELA_LINUX_ONLY("espeak-ng comes with the test packages of Linux only");
    using recorder::Part;
    const testsupport::PreparedInput in = spokenSyllable();
    writeRaw(input_, in.samples);
    dialog_->ENazwa->setText(QStringLiteral("Pierwsze wyrazy"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    record(0);
    const std::vector<float> ownTake = dialog_->draft().row(0).take;
    dialog_->Czesci->setCurrentIndex(1);
    const TFNagrywanie::Row &row = dialog_->wordRows[0];
    row.edit->setText(QStringLiteral("ma-ma"));
    QCOMPARE(row.message->text(), QStringLiteral("Nagraj ten wyraz albo wyczyść pole."));
    QVERIFY(!row.play->isEnabled());
    QVERIFY(!dialog_->BZapisz->isEnabled());
    // Seen from the syllables' card, the words' card says it waits.
    dialog_->Czesci->setCurrentIndex(0);
    QCOMPARE(dialog_->Czesci->tabText(1), QStringLiteral("&Wyrazy (do poprawy)"));
    dialog_->Czesci->setCurrentIndex(1);
    QCOMPARE(dialog_->Czesci->tabText(1), QStringLiteral("&Wyrazy"));
    if (synthetic) {
        QTest::mouseClick(dialog_->BSyntetyczny, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    } else {
        QTest::mouseClick(row.record, Qt::LeftButton);
        QCOMPARE(dialog_->recordingRow(), 0);
        QCOMPARE(dialog_->recordingPart(), Part::Words);
        QCOMPARE(row.record->text(), QStringLiteral("Zatrzymaj"));
        // Only the row that records may be pressed, on either card.
        QVERIFY(!dialog_->rows[0].record->isEnabled());
        QVERIFY(!dialog_->wordRows[1].record->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    }
    // The syllable keeps its own take; the word has one, cut and levelled.
    QCOMPARE(dialog_->draft().row(0).take, ownTake);
    const std::vector<float> take = dialog_->draft().row(Part::Words, 0).take;
    QVERIFY(!take.empty());
    QVERIFY(std::abs(recorder::toDb(recorder::peakOf(take)) + 1.0) < 0.01);
    if (synthetic) {
        // Spoken whole, as "mama", not as its syllables with a dash.
        QTemporaryDir work;
        const recorder::ProcessedTake mama =
            recorder::processTake(recorder::synthesize(QStringLiteral("mama"), work.path()).samples);
        QCOMPARE(take.size(), mama.samples.size());
    } else {
        // Cut as a syllable is: 50 ms before the sound, 100 ms after it.
        const double ms = take.size() * 1000.0 / Rate;
        const double expectedMs = (in.soundTo - in.soundFrom) * 1000.0 / Rate + 150.0;
        QVERIFY2(std::abs(ms - expectedMs) <= 20.0, qPrintable(QString::number(ms)));
        QVERIFY(correlation(take, in.samples, in.soundFrom - Rate / 20) > 0.99);
    }
    QCOMPARE(row.message->text(), QString());
    QCOMPARE(row.length->text(), recorder::lengthText(std::int64_t(take.size())));
    QVERIFY(row.play->isEnabled());
    QTest::mouseClick(row.play, Qt::LeftButton);
    QCOMPARE(output_->paths.size(), 1);
    if (!synthetic) {
        // A word whose "ko" the set lacks: what keeps "Zapisz" waiting is
        // said first, the syllable once the word is recorded (which does
        // not keep it waiting).
        const TFNagrywanie::Row &second = dialog_->wordRows[1];
        second.edit->setText(QStringLiteral("ma-ko"));
        QCOMPARE(second.message->text(), QStringLiteral("Nagraj ten wyraz albo wyczyść pole."));
        QVERIFY(!dialog_->BZapisz->isEnabled());
        QTest::mouseClick(second.record, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
        QCOMPARE(second.message->text(), QStringLiteral("Sylaby „ko” nie ma w zestawie; „Składanie” go pominie."));
        QVERIFY(dialog_->BZapisz->isEnabled());
        // With KIRELA_SHOTS naming a folder, the words' card is kept as a
        // picture the size of a 1024x768 screen's room.
        if (const QString shots = qEnvironmentVariable("KIRELA_SHOTS"); !shots.isEmpty()) {
            dialog_->resize(dialog_->sizeHint().boundedTo(QSize(1024, 768) - QSize(16, 80)));
            QCoreApplication::processEvents();
            QVERIFY(dialog_->grab().save(shots + QStringLiteral("/recorder-word-1024x768.png")));
        }
        second.edit->clear();
    }

    QVERIFY(dialog_->BZapisz->isEnabled());
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->isVisible(), Wait);
    const QString folder = QDir::fromNativeSeparators(recorder::setFolder(QStringLiteral("Pierwsze wyrazy")));
    QStringList files = filesUnder(folder::userSetsFolder());
    files.sort();
    QCOMPARE(files, (QStringList{folder + QStringLiteral("/ma.wav"), folder + QStringLiteral("/wyrazy/ma-ma.wav")}));
    const Wav saved = readWav(folder + QStringLiteral("/wyrazy/ma-ma.wav"));
    QCOMPARE(saved.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QCOMPARE(saved.info.channels, 1);
    QCOMPARE(saved.info.samplerate, Rate);
    QCOMPARE(saved.info.frames, sf_count_t(take.size()));
    // The board reads it as the word "mama", offered on the set's tiles.
    const QList<words::Word> read = words::readWords(folder);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().text, QStringLiteral("mama"));
    QVERIFY(words::offered(read.first(), {QStringLiteral("ma")}));

    // Opened again by its name: the words' card shows the word and its take.
    const QString shownLength = row.length->text();
    dialog_->Reset();
    QCOMPARE(dialog_->Czesci->currentIndex(), 0);
    QCOMPARE(row.edit->text(), QString());
    dialog_->show();
    dialog_->ENazwa->setText(QStringLiteral("Pierwsze wyrazy"));
    dialog_->ENazwaDone();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    QCOMPARE(row.edit->text(), QStringLiteral("ma-ma"));
    QCOMPARE(row.length->text(), shownLength);
    QCOMPARE(row.message->text(), QString());
    QVERIFY(row.play->isEnabled());
    QVERIFY(!dialog_->draft().holdsOwnWork());
    QVERIFY(dialog_->BZapisz->isEnabled());
}

void TestRecorder::cancelWritesNothing_data()
{
    QTest::addColumn<bool>("byClosing"); // the window's close instead of "Anuluj"
    QTest::addColumn<bool>("take");
    QTest::addColumn<bool>("word"); // the take is a word's
    QTest::addColumn<bool>("discard"); // the answer to the question
    QTest::addColumn<bool>("asked");
    QTest::newRow("Anuluj, take discarded") << false << true << false << true << true;
    QTest::newRow("Anuluj, take kept") << false << true << false << false << true;
    QTest::newRow("closed, take discarded") << true << true << false << true << true;
    QTest::newRow("closed, take kept") << true << true << false << false << true;
    QTest::newRow("Anuluj, nothing recorded") << false << false << false << false << false;
    QTest::newRow("Anuluj, a word's take kept") << false << true << true << false << true;
    QTest::newRow("closed, a word's take discarded") << true << true << true << true << true;
}

void TestRecorder::cancelWritesNothing()
{
    QFETCH(bool, byClosing);
    QFETCH(bool, take);
    QFETCH(bool, word);
    QFETCH(bool, discard);
    QFETCH(bool, asked);
    writeRaw(input_, spokenSyllable().samples);
    dialog_->ENazwa->setText(QStringLiteral("Porzucony"));
    // The row with the take: a syllable's, or a word's beside a syllable
    // that has none.
    const TFNagrywanie::Row &row = word ? dialog_->wordRows[0] : dialog_->rows[0];
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    if (word)
        row.edit->setText(QStringLiteral("ma-ma"));
    if (take) {
        QTest::mouseClick(row.record, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
        QVERIFY(row.play->isEnabled());
        QCOMPARE(dialog_->BZapisz->isEnabled(), !word);
    }
    answer_ = discard;
    if (byClosing)
        dialog_->close();
    else
        QTest::mouseClick(dialog_->BAnuluj, Qt::LeftButton);
    QCOMPARE(questions_, asked ? QStringList{QStringLiteral("Odrzucić nagrania? (Odrzuć / Anuluj)")}
                               : QStringList{});
    const bool closes = !asked || discard;
    QCOMPARE(dialog_->isVisible(), !closes);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    QVERIFY(!QFileInfo::exists(folder::userSetsFolder()));
    if (!closes) {
        // Kept: the take is still there to be saved.
        QVERIFY(row.play->isEnabled());
        QCOMPARE(dialog_->BZapisz->isEnabled(), !word);
        return;
    }
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    // The takes were dropped: the next opening is empty.
    dialog_->Reset();
    QCOMPARE(dialog_->ENazwa->text(), QString());
    QCOMPARE(row.edit->text(), QString());
    QVERIFY(!row.play->isEnabled());
}

void TestRecorder::existingSetIsReplacedOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("renamed"); // a loaded set renamed onto "Dom"
    QTest::addColumn<bool>("replace"); // the answer
    QTest::newRow("typed, replaced") << false << true;
    QTest::newRow("typed, kept") << false << false;
    QTest::newRow("renamed onto, replaced") << true << true;
    QTest::newRow("renamed onto, kept") << true << false;
}

void TestRecorder::existingSetIsReplacedOnlyWhenAsked()
{
    QFETCH(bool, renamed);
    QFETCH(bool, replace);
    // "Dom" holds ma and pa; the recorder has ma (new) and me, and saves
    // under "Dom".
    const QString dom = QDir::fromNativeSeparators(recorder::setFolder(QStringLiteral("Dom")));
    QVERIFY(QDir().mkpath(dom));
    const std::vector<float> old = spokenSyllable(100, 200, 100).samples;
    QVERIFY(recorder::writeTake(dom + QStringLiteral("/ma.wav"), old));
    QVERIFY(recorder::writeTake(dom + QStringLiteral("/pa.wav"), old));
    QVERIFY(QDir().mkpath(dom + QStringLiteral("/wyrazy")));
    QVERIFY(recorder::writeTake(dom + QStringLiteral("/wyrazy/pa-pa.wav"), old));
    const QStringList before = filesUnder(dom);
    const Wav oldMa = readWav(dom + QStringLiteral("/ma.wav"));
    writeRaw(input_, spokenSyllable().samples);
    if (renamed) {
        const QString kot = QDir::fromNativeSeparators(recorder::setFolder(QStringLiteral("Kot")));
        QVERIFY(QDir().mkpath(kot));
        QVERIFY(recorder::writeTake(kot + QStringLiteral("/me.wav"), old));
        dialog_->ENazwa->setText(QStringLiteral("Kot"));
        dialog_->ENazwaDone();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
        QCOMPARE(dialog_->rows[0].edit->text(), QStringLiteral("me"));
        dialog_->rows[1].edit->setText(QStringLiteral("ma"));
        record(1);
    } else {
        dialog_->rows[0].edit->setText(QStringLiteral("ma"));
        dialog_->rows[1].edit->setText(QStringLiteral("me"));
        record(0);
        record(1);
    }
    dialog_->ENazwa->setText(QStringLiteral("Dom"));
    answer_ = replace;
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QCOMPARE(questions_, QStringList{QStringLiteral("Zestaw „Dom” już istnieje. Zastąpić go? (Zastąp / Anuluj)")});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    if (!replace) {
        QVERIFY(dialog_->isVisible());
        QCOMPARE(filesUnder(dom), before);
        QCOMPARE(readWav(dom + QStringLiteral("/ma.wav")).samples, oldMa.samples);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->isVisible(), Wait);
    // Exactly the rows shown: pa.wav and the word went; nothing hidden stays
    // beside it.
    QStringList want{dom + QStringLiteral("/ma.wav"), dom + QStringLiteral("/me.wav")};
    QStringList got = filesUnder(dom);
    got.sort();
    QCOMPARE(got, want);
    QVERIFY(readWav(dom + QStringLiteral("/ma.wav")).samples.size() != oldMa.samples.size());
    QVERIFY(QDir(folder::userSetsFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                .filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty());
}

void TestRecorder::twoProgramsSaveOneName_data()
{
    QTest::addColumn<bool>("replace"); // the later program's answer
    QTest::newRow("the later keeps its takes") << false;
    QTest::newRow("the later replaces") << true;
}

void TestRecorder::twoProgramsSaveOneName()
{
    QFETCH(bool, replace);
    // Two programs, each with its own syllables recorded, press "Zapisz"
    // under one new name at the same moment, a few times over. The set is
    // then one program's rows, whole: never some of each.
    writeRaw(input_, spokenSyllable().samples);
    const QList<QStringList> rowsOf{{QStringLiteral("ma"), QStringLiteral("me"), QStringLiteral("mi")},
                                    {QStringLiteral("pa"), QStringLiteral("po"), QStringLiteral("pu"),
                                     QStringLiteral("py")}};
    const auto wavsOf = [](const QStringList &syllables) {
        QStringList names;
        for (const QString &s : syllables)
            names << s + QStringLiteral(".wav");
        names.sort();
        return names;
    };
    constexpr int Rounds = 4;
    int raced = 0; // rounds where both found the name free at the press
    for (int round = 0; round < Rounds; ++round) {
        const QString name = QStringLiteral("Dom%1").arg(round);
        std::array<std::unique_ptr<QProcess>, 2> programs;
        std::array<QByteArray, 2> said;
        for (size_t i = 0; i < programs.size(); ++i) {
            auto &p = programs[i];
            p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KIRELA_CHILD_SAVE"), name);
            env.insert(QStringLiteral("KIRELA_CHILD_ROWS"), rowsOf[int(i)].join(QLatin1Char(',')));
            env.insert(QStringLiteral("KIRELA_CHILD_ANSWER"), replace ? QStringLiteral("yes") : QStringLiteral("no"));
            env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), dir_->filePath(QStringLiteral("wyjscie%1.raw").arg(i)));
            p->setProcessEnvironment(env);
            // Named whole (with its drive on Windows).
            p->setWorkingDirectory(QFileInfo(QStringLiteral(KIRELA_SOURCE_DIR)).absoluteFilePath());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QFileInfo(QStringLiteral(KIRELA_TEST_CHILD)).absoluteFilePath(), {});
            QVERIFY2(p->waitForStarted(Wait), qPrintable(p->errorString()));
        }
        auto stop = qScopeGuard([&] {
            for (auto &p : programs) {
                p->kill();
                p->waitForFinished();
            }
        });
        // What each has said so far, its lines ended by "\n" (a Windows
        // program's text output ends them by "\r\n").
        const auto hear = [&](size_t i) -> const QByteArray & {
            return (said[i] += programs[i]->readAllStandardOutput()).replace("\r\n", "\n");
        };
        for (size_t i = 0; i < programs.size(); ++i)
            QTRY_VERIFY_WITH_TIMEOUT(hear(i).contains("READY\n"), Wait);
        for (auto &p : programs)
            p->write("go\n");
        for (auto &p : programs)
            p->waitForBytesWritten(Wait);
        for (size_t i = 0; i < programs.size(); ++i) {
            QVERIFY(programs[i]->waitForFinished(Wait));
            hear(i);
            QCOMPARE(programs[i]->exitCode(), 3);
        }
        const auto lineOf = [&](size_t i, const QByteArray &start) {
            for (const QByteArray &line : said[i].split('\n'))
                if (line.startsWith(start))
                    return QString::fromUtf8(line);
            return QString();
        };
        const QString question = QStringLiteral("QUESTION Zestaw „%1” już istnieje. Zastąpić go?").arg(name);
        std::array<bool, 2> saved{}, asked{};
        for (size_t i = 0; i < programs.size(); ++i) {
            saved[i] = lineOf(i, "SAVED") == QStringLiteral("SAVED");
            asked[i] = !lineOf(i, "QUESTION").isEmpty();
            if (asked[i])
                QCOMPARE(lineOf(i, "QUESTION"), question);
            // No failure: the one that comes second is asked, nothing else.
            if (!saved[i])
                QCOMPARE(lineOf(i, "NOT SAVED"), QStringLiteral("NOT SAVED "));
        }
        if (lineOf(0, "PRESSED") == QStringLiteral("PRESSED free") && lineOf(1, "PRESSED") == QStringLiteral("PRESSED free"))
            ++raced;
        // One is first and is not asked; the other is asked once.
        QCOMPARE(int(asked[0]) + int(asked[1]), 1);
        const size_t later = asked[0] ? 0 : 1;
        const size_t first = 1 - later;
        QVERIFY2(saved[first], said[first].constData());
        QCOMPARE(saved[later], replace);
        // The set is the rows of the last one saved, whole, and nothing
        // hidden is left beside it.
        const QString folder = QDir::fromNativeSeparators(recorder::setFolder(name));
        QStringList got = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        got.sort();
        QCOMPARE(got, wavsOf(rowsOf[int(replace ? later : first)]));
        for (const QString &file : got)
            QVERIFY(!readWav(folder + QLatin1Char('/') + file).samples.empty());
        QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(QDir(folder::userSetsFolder())
                    .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty());
    }
    qInfo("%d of %d rounds found the name free in both programs at the press", raced, Rounds);
}

void TestRecorder::interruptedTakeIsRefused()
{
    KIRELA_LINUX_ONLY("a FIFO as the microphone");
    // The input is a pipe that delivers half a second and then nothing:
    // the device has stopped in the middle of the take.
    const QString pipe = dir_->filePath(QStringLiteral("mikrofon"));
    QVERIFY(testsupport::makePipe(pipe));
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(pipe));
    // Opened for reading too, so that the opening does not wait for a
    // reader; written at once, unbuffered.
    QFile writer(pipe);
    QVERIFY(writer.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    const std::vector<float> sound = spokenSyllable(50, 150, 50).samples;
    const qint64 bytes = qint64(sound.size() * sizeof(float));
    QCOMPARE(writer.write(reinterpret_cast<const char *>(sound.data()), bytes), bytes);
    dialog_->ENazwa->setText(QStringLiteral("Przerwa"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    QTest::mouseClick(dialog_->rows[0].record, Qt::LeftButton);
    QCOMPARE(dialog_->recordingRow(), 0);
    // The capture sees nothing come for long enough; then the pipe ends,
    // so that SDL's reading thread lets the device close.
    QTest::qWait(3000);
    writer.close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    QCOMPARE(dialog_->rows[0].message->text(), QStringLiteral("Nagranie przerwane. Nagraj jeszcze raz."));
    QVERIFY(dialog_->draft().row(0).take.empty());
    QVERIFY(!dialog_->rows[0].play->isEnabled());
    QVERIFY(!dialog_->BZapisz->isEnabled());
}

void TestRecorder::takesFolderLivesWithTheWindow()
{
    const auto takesFolders = [&] {
        return QDir(dir_->path()).entryList({QStringLiteral("kirela-nagrania-*")}, QDir::Dirs | QDir::Hidden);
    };
    // What a killed program left goes at the next opening.
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("kirela-nagrania-Zabity/x"))));
    dialog_->Reset();
    const QStringList open = takesFolders();
    QCOMPARE(open.size(), 1);
    QVERIFY(open.first() != QStringLiteral("kirela-nagrania-Zabity"));
    writeRaw(input_, spokenSyllable().samples);
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    record(0);
    QCOMPARE(QDir(dir_->filePath(open.first())).entryList(QDir::Files).size(), 1);
    // Another program's open recorder keeps its own.
    recorder::HeldFolder other(dir_->path(), QStringLiteral("kirela-nagrania-"), 0700);
    answer_ = true;
    dialog_->close();
    QCOMPARE(takesFolders(), QStringList{QFileInfo(other.path()).fileName()});
    dialog_->Reset();
    QCOMPARE(takesFolders().size(), 2);
}

void TestRecorder::takesFolderCannotBeMade()
{
    const QString missing = dir_->filePath(QStringLiteral("brak"));
    qputenv("TEMP", QFile::encodeName(missing));
    dialog_->Reset();
    QCOMPARE(dialog_->LStan->text(), QStringLiteral("Nie można przygotować nagrań: ")
                                          + QDir::toNativeSeparators(missing + QStringLiteral("/kirela-nagrania-…")));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    QVERIFY(!dialog_->rows[0].record->isEnabled());
    QVERIFY(!dialog_->BSyntetyczny->isEnabled());
    QVERIFY(!QFileInfo::exists(missing));
    qputenv("TEMP", QFile::encodeName(dir_->path()));
    dialog_->Reset();
    QCOMPARE(dialog_->LStan->text(), QString());
    QVERIFY(dialog_->rows[0].record->isEnabled());
}

void TestRecorder::endsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("hungSynthesis");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGTERM, a synthesis hangs") << int(SIGTERM) << true;
}

void TestRecorder::endsOnSignal()
{
    QFETCH(int, signal);
    QFETCH(bool, hungSynthesis);
    KIRELA_LINUX_ONLY("the program ended by a POSIX signal");
    // The program with its recorder open, as a session that logs out or
    // Ctrl+C in a terminal ends it.
    const QString bin = dir_->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(!testsupport::makeSleepingProgram(bin, QStringLiteral("espeak-ng")).isEmpty());
    const QString pidFile = bin + QStringLiteral("/pid");
    const auto takesFolders = [&] {
        return QDir(dir_->path()).entryList({QStringLiteral("kirela-nagrania-*")}, QDir::Dirs | QDir::Hidden);
    };
    const QStringList ours = takesFolders();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIRELA_CHILD_RECORDER"), hungSynthesis ? QStringLiteral("synth") : QStringLiteral("1"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    if (hungSynthesis)
        env.insert(QStringLiteral("PATH"), bin + QDir::listSeparator() + env.value(QStringLiteral("PATH")));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QStringLiteral(KIRELA_SOURCE_DIR));
    child.start(QStringLiteral(KIRELA_TEST_CHILD), {});
    QVERIFY(child.waitForStarted(Wait));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("RECORDER OPEN"), Wait);
    // This test's own recorder has one; the program's is the other.
    QCOMPARE(takesFolders().size(), ours.size() + 1);
    if (hungSynthesis)
        QTRY_VERIFY_WITH_TIMEOUT(QFile(pidFile).size() > 0, Wait);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(testsupport::sendSignal(child.processId(), signal));
    QVERIFY(child.waitForFinished(Wait));
    qInfo("ended %lld ms after the signal", qint64(clock.elapsed()));
    // Ended by the signal, as without us; nothing left behind.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(takesFolders(), ours);
    if (hungSynthesis) {
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(testsupport::processGone(f.readAll().trimmed().toLongLong()));
    }
}

void TestRecorder::linkedSetFolderIsRefused()
{
    // A set's name that is a link to a folder elsewhere (a bundled set, say):
    // nothing is written through it, and the window stays open.
    const QString elsewhere = dir_->filePath(QStringLiteral("Zasoby_1"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(folder::userSetsFolder()));
    QVERIFY(QFile::link(elsewhere, recorder::setFolder(QStringLiteral("Dowiązanie"))));
    writeRaw(input_, spokenSyllable().samples);
    dialog_->ENazwa->setText(QStringLiteral("Dowiązanie"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    record(0);
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QCOMPARE(questions_, QStringList{QStringLiteral("Zestaw „Dowiązanie” już istnieje. Zastąpić go? (Zastąp / Anuluj)")});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    QVERIFY(dialog_->isVisible());
    QCOMPARE(dialog_->LStan->text(), QStringLiteral("Nie udało się zapisać zestawu."));
    QVERIFY(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(dialog_->BZapisz->isEnabled());
}

void TestRecorder::reopenedSetShowsItsTakesAndClearedRowGoesAtSave()
{
    writeRaw(input_, spokenSyllable().samples);
    dialog_->ENazwa->setText(QStringLiteral("Powtórka"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    dialog_->rows[1].edit->setText(QStringLiteral("me"));
    record(0);
    record(1);
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->isVisible(), Wait);
    const QString folder = QDir::fromNativeSeparators(recorder::setFolder(QStringLiteral("Powtórka")));
    const QString ma = folder + QStringLiteral("/ma.wav"), me = folder + QStringLiteral("/me.wav");
    QVERIFY(QFileInfo::exists(ma));
    QVERIFY(QFileInfo::exists(me));
    const QString lengthMa = dialog_->rows[0].length->text();

    // Opened again by its name: the rows show the set's syllables and takes.
    dialog_->Reset();
    dialog_->show();
    dialog_->ENazwa->setText(QStringLiteral("Powtórka"));
    dialog_->ENazwaDone();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    QCOMPARE(dialog_->rows[0].edit->text(), QStringLiteral("ma"));
    QCOMPARE(dialog_->rows[1].edit->text(), QStringLiteral("me"));
    QCOMPARE(dialog_->rows[2].edit->text(), QString());
    QCOMPARE(dialog_->rows[0].length->text(), lengthMa);
    QVERIFY(dialog_->rows[0].play->isEnabled());
    QTest::mouseClick(dialog_->rows[1].play, Qt::LeftButton);
    QCOMPARE(output_->paths.size(), 1);
    QCOMPARE(output_->contents.first(), [&] {
        QFile f(me);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());

    // A cleared row keeps its file until "Zapisz"; a re-recorded one is
    // replaced.
    dialog_->rows[1].edit->clear();
    QVERIFY(QFileInfo::exists(me));
    writeRaw(input_, spokenSyllable(100, 200, 100).samples);
    record(0);
    QVERIFY(QFileInfo::exists(me));
    QVERIFY(dialog_->BZapisz->isEnabled());
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->isVisible(), Wait);
    QCOMPARE(filesUnder(folder), QStringList{ma});
    const double shorter = readWav(ma).info.frames * 1000.0 / Rate;
    QVERIFY2(std::abs(shorter - 350.0) <= 20.0, qPrintable(QString::number(shorter)));
}

void TestRecorder::syntheticVoice()
{
    KIRELA_LINUX_ONLY("espeak-ng comes with the test packages of Linux only");
    QVERIFY2(!recorder::synthProgram().isEmpty(), "espeak-ng is one of the test packages");
    // A vowel alone is spoken, not spelled: "y" takes as long as "e", where
    // its letter's name ("igrek") would take a third longer.
    {
        QTemporaryDir work;
        const std::size_t y = recorder::synthesize(QStringLiteral("y"), work.path()).samples.size();
        const std::size_t e = recorder::synthesize(QStringLiteral("e"), work.path()).samples.size();
        QVERIFY(e > 0);
        QVERIFY2(y < e * 12 / 10, qPrintable(QStringLiteral("%1 %2").arg(y).arg(e)));
    }
    writeRaw(input_, spokenSyllable().samples);
    dialog_->ENazwa->setText(QStringLiteral("Syntetyczny"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    dialog_->rows[1].edit->setText(QStringLiteral("łódź"));
    record(0);
    const std::vector<float> ownTake = dialog_->draft().row(0).take;
    QVERIFY(dialog_->BSyntetyczny->isEnabled());
    QTest::mouseClick(dialog_->BSyntetyczny, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    // The row with a take of its own keeps it; the other is spoken.
    QCOMPARE(dialog_->draft().row(0).take, ownTake);
    const std::vector<float> &spoken = dialog_->draft().row(1).take;
    QVERIFY(spoken.size() > size_t(Rate / 10));
    QVERIFY(std::abs(recorder::toDb(recorder::peakOf(spoken)) + 1.0) < 0.01);
    QVERIFY(dialog_->rows[1].play->isEnabled());
    QVERIFY(!dialog_->rows[1].length->text().isEmpty());
}

void TestRecorder::syntheticVoiceMissing()
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // Reset() looks for the synthesiser again, so an empty search path during that one call is
    // enough. The path is put back before the checks, because a failed check returns at once and
    // would otherwise leave it broken for later tests.
    qputenv("PATH", QFile::encodeName(empty.path()));
    dialog_->Reset();
    qputenv("PATH", path);
    QVERIFY(!dialog_->BSyntetyczny->isEnabled());
    QVERIFY(dialog_->BSyntetyczny->toolTip().contains(QLatin1String("espeak-ng")));
}

void TestRecorder::hungSynthesizer_data()
{
    QTest::addColumn<bool>("close"); // the window closed while it hangs
    QTest::newRow("time limit") << false;
    QTest::newRow("window closed") << true;
}

void TestRecorder::hungSynthesizer()
{
    QFETCH(bool, close);
    // A fake espeak-ng that tells its process id each time it is started,
    // and sleeps.
    const QString bin = dir_->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(!testsupport::makeSleepingProgram(bin, QStringLiteral("espeak-ng")).isEmpty());
    const QString pidFile = bin + QStringLiteral("/pid");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + QFile::encodeName(QDir::listSeparator()) + path);
    // Closing must end it long before its limit could.
    dialog_->synthLimitMs = close ? 600000 : 300;
    dialog_->ENazwa->setText(QStringLiteral("Cisza"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    dialog_->rows[1].edit->setText(QStringLiteral("me"));
    QVERIFY(dialog_->BSyntetyczny->isEnabled());
    QTest::mouseClick(dialog_->BSyntetyczny, Qt::LeftButton);
    // One synthesis at a time.
    QVERIFY(!dialog_->BSyntetyczny->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(QFile(pidFile).size() > 0, Wait);
    if (close)
        dialog_->close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    qputenv("PATH", path);
    // The synthesiser was asked once, and killed.
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = f.readAll().trimmed().split('\n');
    QCOMPARE(pids.size(), 1);
    QVERIFY(testsupport::processGone(pids.first().toLongLong()));
    if (close) {
        QVERIFY(!dialog_->isVisible());
        return;
    }
    for (int row : {0, 1})
        QCOMPARE(dialog_->rows[size_t(row)].message->text(), QStringLiteral("Głos syntetyczny nie odpowiada."));
    QVERIFY(dialog_->BSyntetyczny->isEnabled());
    QVERIFY(!dialog_->BZapisz->isEnabled());
}

void TestRecorder::savedSetBecomesTheBoard()
{
    writeRaw(input_, spokenSyllable().samples);
    delete dialog_;
    dialog_ = nullptr;
    // Through the menu's item, as a user opens it; `step` drives the
    // window each time what runs in its background has ended.
    bool saved = false;
    auto open = [&](const std::function<void(TFNagrywanie *)> &first,
                    const std::function<void(TFNagrywanie *)> &step) {
        saved = false;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            TFNagrywanie *d = FNagrywanie;
            QVERIFY(d && d->isVisible());
            connect(d, &TFNagrywanie::settled, &guard, [&, d] {
                if (!saved)
                    step(d);
            });
            first(d);
        });
        FOperacje->NagrajZestaw->trigger();
    };
    auto save = [&](TFNagrywanie *d) {
        saved = true;
        QTest::mouseClick(d->BZapisz, Qt::LeftButton);
    };
    // The test's board has no words: "Składanie" is greyed.
    QAction *skladanie = FOperacje->stepAction(QStringLiteral("Składanie"));
    QVERIFY(skladanie && !skladanie->isEnabled());
    open(
        [](TFNagrywanie *d) {
            d->ENazwa->setText(QStringLiteral("Tablica"));
            d->rows[0].edit->setText(QStringLiteral("ma"));
            d->wordRows[0].edit->setText(QStringLiteral("ma-ma"));
            QTest::mouseClick(d->rows[0].record, Qt::LeftButton);
        },
        [&](TFNagrywanie *d) {
            if (d->draft().row(recorder::Part::Words, 0).take.empty()) {
                d->Czesci->setCurrentIndex(1);
                QTest::mouseClick(d->wordRows[0].record, Qt::LeftButton);
            } else {
                save(d);
            }
        });
    QVERIFY(saved);
    const QString folder = QDir::fromNativeSeparators(recorder::setFolder(QStringLiteral("Tablica")));
    QCOMPARE(QDir::fromNativeSeparators(FParametry->DEKatalog->text()), folder);
    QCOMPARE(testsupport::tileCaptions().first(), QStringLiteral("ma"));
    // Its word is offered: "Składanie" may be chosen.
    QVERIFY(skladanie->isEnabled());

    // Saved again while it is the board's folder: read again, with the new
    // syllable.
    open(
        [](TFNagrywanie *d) {
            d->ENazwa->setText(QStringLiteral("Tablica"));
            d->ENazwaDone();
        },
        [&](TFNagrywanie *d) {
            if (d->draft().row(1).take.empty()) {
                d->rows[1].edit->setText(QStringLiteral("la"));
                QTest::mouseClick(d->rows[1].record, Qt::LeftButton);
            } else {
                save(d);
            }
        });
    QVERIFY(saved);
    QCOMPARE(QDir::fromNativeSeparators(FParametry->DEKatalog->text()), folder);
    QCOMPARE(testsupport::tileCaptions().mid(0, 3),
             (QStringList{QStringLiteral("la"), QStringLiteral("ma"), QString()}));
}

void TestRecorder::eventLoopTicksWhileRecordingAndSaving()
{
    // A whole 5 s take in real time, then saved: the event loop goes on.
    qunsetenv("SDL_DISKAUDIODELAY");
    // 4800 ms of sound plus the 150 ms of margins stay just under the 5 s limit, hence the check
    // below that the length starts with 4.
    writeRaw(input_, spokenSyllable(100, 4800, 1000).samples);
    dialog_->ENazwa->setText(QStringLiteral("Zegar"));
    dialog_->rows[0].edit->setText(QStringLiteral("ma"));
    int ticks = 0;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start();
    QTest::mouseClick(dialog_->rows[0].record, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->busy(), Wait);
    // Taken before the save starts, so the ticks of the two phases can be reported apart.
    const int whileRecording = ticks;
    QCOMPARE(dialog_->rows[0].length->text().left(1), QStringLiteral("4"));
    QTest::mouseClick(dialog_->BZapisz, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->isVisible(), Wait);
    qInfo("%d ticks of 10 ms while a 5 s take was recorded, %d more until it was saved", whileRecording,
          ticks - whileRecording);
    // About 500 ticks fit into 5 s. Asking for a tenth of that tolerates a slow machine but still
    // catches a blocked event loop. The ticks during the save are only printed, as their number
    // depends on the speed of the disk.
    QVERIFY2(whileRecording >= 50, qPrintable(QString::number(whileRecording)));
    QVERIFY(QFileInfo::exists(recorder::setFolder(QStringLiteral("Zegar")) + QStringLiteral("/ma.wav")));
    qputenv("SDL_DISKAUDIODELAY", "0");
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
