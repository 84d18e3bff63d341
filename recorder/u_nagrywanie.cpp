/*
 * Runs the dialog in which syllables are recorded, spoken by the synthetic voice, played back and
 * saved as a set. Handlers start the capture or give background_ a job that works on copied values
 * and returns a second function, which alone touches the window. That second function first
 * compares its session number with session_, so results from before a Reset() or reject() are
 * dropped. New takes stay in memory, with a listening copy in stage_, until BZapiszClick() writes
 * them to the set's folder. updateState() derives messages and enabled controls from the rows, so
 * it has to run after they change.
 */
#include "recorder/u_nagrywanie.h"

#include "folder/scan.h"
#include "platform/sound.h"
#include "platform/tempcopy.h"
#include "recorder/synth.h"
#include "recorder/take.h"
#include "ui_u_nagrywanie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

TFNagrywanie *FNagrywanie = nullptr;

namespace {

const QString NoMicrophone = QStringLiteral("Nie znaleziono mikrofonu.");
const QString NothingHeard = QStringLiteral("Nic nie słychać. Nagraj jeszcze raz.");
const QString SaveFailed = QStringLiteral("Nie udało się zapisać zestawu.");
const QString SynthMissing = QStringLiteral("Głos syntetyczny wymaga pakietu espeak-ng.");
const QString SynthFailed = QStringLiteral("Głos syntetyczny nie wypowiedział tej sylaby.");

// The meter shows the level from -60 dBFS (empty) to 0 dBFS (full).
int meterValue(float peak)
{
    const double db = recorder::toDb(peak);
    if (db <= -60.0)
        return 0;
    // Adding 0.5 rounds to the nearest step: -30 dB gives 50. A peak above full scale is held at
    // 100.
    return qBound(0, int((db + 60.0) * 100.0 / 60.0 + 0.5), 100);
}

// Makes the set's folder `path` with mode 0755 whatever the umask, and any
// missing folder above it; false when it is not a folder afterwards. The
// set's folder itself must be a real folder: a link there is refused, so
// that nothing is written through it into a folder of another kind.
bool makeSetFolder(const QString &path)
{
    // Only the folders above are made here. The last one is left to mkdir() below, after lstat()
    // has looked at what is there.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    // lstat() does not follow a link, so a link to a folder fails this test. An existing folder is
    // accepted with its mode unchanged.
    if (::lstat(p.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (::mkdir(p.constData(), 0755) != 0 && errno != EEXIST)
        return false;
    // EEXIST means that something appeared after the first look, so the kind of the entry is
    // checked again.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // The umask may have removed bits from the mode given to mkdir(); chmod() is not subject to
    // it.
    return ::chmod(p.constData(), 0755) == 0;
}

// A new take counts whatever the text says, but a saved recording counts only while its syllable
// stands unchanged. After loading "ba", typing "bo" makes the row unrecorded, and typing "ba"
// again brings the recording back.
bool hasRecording(const TFNagrywanie::Row &row)
{
    return !row.take.empty() || (!row.savedFile.isEmpty() && row.edit->text() == row.savedSyllable);
}

} // namespace

TFNagrywanie::TFNagrywanie(QWidget *parent)
    : QDialog(parent), ui(new Ui::TFNagrywanie),
      capture_(recorder::TakeRate, recorder::MaxTakeFrames)
{
    FNagrywanie = this;
    ui->setupUi(this);
    ENazwa = ui->ENazwa;
    LUwagaNazwa = ui->LUwagaNazwa;
    LStan = ui->LStan;
    BZapisz = ui->BZapisz;
    BAnuluj = ui->BAnuluj;
    BSyntetyczny = ui->BSyntetyczny;
    // The rows' controls, by their design names: LSylaba1, ESylaba1, ...
    const auto named = [](const char *prefix, int row) {
        return QLatin1String(prefix) + QString::number(row + 1);
    };
    for (int i = 0; i < recorder::RowCount; ++i) {
        Row &r = rows[size_t(i)];
        r.label = findChild<QLabel *>(named("LSylaba", i));
        r.edit = findChild<QLineEdit *>(named("ESylaba", i));
        r.record = findChild<QPushButton *>(named("BNagraj", i));
        r.play = findChild<QPushButton *>(named("BOdsluchaj", i));
        r.length = findChild<QLabel *>(named("LDlugosc", i));
        r.message = findChild<QLabel *>(named("LUwaga", i));
        r.level = findChild<QProgressBar *>(named("PPoziom", i));
        r.label->setBuddy(r.edit);
        connect(r.edit, &QLineEdit::textChanged, this, &TFNagrywanie::ESylabaChange);
        connect(r.record, &QPushButton::clicked, this, [this, i] { BNagrajClick(i); });
        connect(r.play, &QPushButton::clicked, this, [this, i] { BOdsluchajClick(i); });
        // In a QDialog, Enter in a text field would otherwise press an auto-default button, and
        // could start a recording or a save.
        for (QPushButton *b : {r.record, r.play})
            b->setAutoDefault(false);
    }
    for (QPushButton *b : {BZapisz, BAnuluj, BSyntetyczny})
        b->setAutoDefault(false);

    TimerPoziom = new QTimer(this);
    TimerPoziom->setObjectName(QStringLiteral("TimerPoziom"));
    TimerPoziom->setInterval(50);

    connect(ENazwa, &QLineEdit::textChanged, this, &TFNagrywanie::ENazwaChange);
    connect(ENazwa, &QLineEdit::editingFinished, this, &TFNagrywanie::ENazwaDone);
    connect(BZapisz, &QPushButton::clicked, this, &TFNagrywanie::BZapiszClick);
    connect(BAnuluj, &QPushButton::clicked, this, &TFNagrywanie::BAnulujClick);
    connect(BSyntetyczny, &QPushButton::clicked, this, &TFNagrywanie::BSyntetycznyClick);
    connect(TimerPoziom, &QTimer::timeout, this, &TFNagrywanie::TimerPoziomTimer);
    connect(&capture_, &platform::SoundCapture::finished, this,
            [this](platform::SoundCapture::Outcome outcome, const std::vector<float> &samples, bool) {
                captureFinished(outcome, samples);
            });
    // BZapisz stays disabled while jobs are pending, so the controls are worked out again once the
    // queue is idle.
    connect(&background_, &recorder::Background::idle, this, [this] {
        updateState();
        if (!busy())
            emit settled();
    });

    Reset();
}

// The pointer is cleared only if it still names this window, since a later one may have taken it
// over.
TFNagrywanie::~TFNagrywanie()
{
    if (FNagrywanie == this)
        FNagrywanie = nullptr;
}

bool TFNagrywanie::busy() const
{
    return capture_.recording() || background_.pending() > 0;
}

void TFNagrywanie::Reset()
{
    // Raised before anything is emptied, so that jobs already under way cannot fill the new rows
    // with old results.
    ++session_;
    capture_.stop();
    TimerPoziom->stop();
    recordingRow_ = -1;
    saving_ = false;
    loadedFolder_.clear();
    savedFolder_.clear();
    // Takes of an earlier opening go with their folder.
    stage_.reset();
    // stage_ stays null when no temporary folder can be had. Takes can then still be recorded and
    // saved, but they have no file to listen to, and the synthetic voice does nothing.
    const QString temp = platform::tempFolder();
    if (!temp.isEmpty()) {
        stage_ = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/kirela-nagrania-XXXXXX"));
        if (!stage_->isValid())
            stage_.reset();
    }
    ENazwa->blockSignals(true);
    ENazwa->clear();
    ENazwa->blockSignals(false);
    LUwagaNazwa->clear();
    LStan->clear();
    for (Row &r : rows) {
        r.take.clear();
        r.takeFile.clear();
        r.savedFile.clear();
        r.savedSyllable.clear();
        // With signals on, clearing a field would call ESylabaChange() and run updateState() over
        // rows that are only half emptied.
        r.edit->blockSignals(true);
        r.edit->clear();
        r.edit->blockSignals(false);
        r.record->setText(QStringLiteral("Nagraj"));
        r.length->clear();
        r.message->clear();
        r.level->setValue(0);
    }
    const bool synth = !recorder::synthProgram().isEmpty();
    BSyntetyczny->setToolTip(synth ? QString() : SynthMissing);
    updateState();
}

QStringList TFNagrywanie::rowTexts() const
{
    QStringList texts;
    for (const Row &r : rows)
        texts.append(r.edit->text());
    return texts;
}

// Works out every message and enabled state afresh from the rows, the name and the running work.
// It may be called at any time and as often as needed.
void TFNagrywanie::updateState()
{
    const bool recording = recordingRow_ >= 0;
    const QStringList syllables = rowTexts();
    const QStringList problems = recorder::syllableProblems(syllables);
    bool anyGood = false, anyBad = false;
    for (int i = 0; i < recorder::RowCount; ++i) {
        Row &r = rows[size_t(i)];
        const QString &problem = problems[i];
        // A message about the recording stays until the syllable has one.
        const QString shown = r.message->text();
        // Recording messages are recognised by comparing their text with the constants above. A
        // new message of this kind must be added here, or the next call overwrites it.
        const bool aboutRecording = shown == NothingHeard || shown == NoMicrophone || shown == SynthFailed;
        if (!problem.isEmpty() || !aboutRecording)
            r.message->setText(problem);
        if (!problem.isEmpty())
            anyBad = true;
        else if (!syllables[i].isEmpty() && hasRecording(r))
            anyGood = true;
        // The row being recorded keeps its button, because the same button stops the recording.
        r.record->setEnabled(!saving_ && (!recording || recordingRow_ == i));
        r.play->setEnabled(!saving_ && !recording && hasRecording(r));
        if (r.take.empty() && !hasRecording(r))
            r.length->clear();
    }
    const bool nameGood = recorder::setNameProblem(ENazwa->text()).isEmpty();
    // Saving needs one recorded syllable and no faulty row; a good syllable without a recording
    // does not block it and is left out. Pending jobs block it because a take still being
    // processed would be missed.
    BZapisz->setEnabled(nameGood && anyGood && !anyBad && !recording && !saving_
                        && background_.pending() == 0);
    BSyntetyczny->setEnabled(!recorder::synthProgram().isEmpty() && !recording && !saving_);
    ENazwa->setEnabled(!saving_);
}

void TFNagrywanie::ENazwaChange()
{
    LUwagaNazwa->setText(recorder::setNameProblem(ENazwa->text()));
    updateState();
}

// Runs when editing of the name ends, not at each key, so passing through the name of an existing
// set while typing does not load it.
void TFNagrywanie::ENazwaDone()
{
    const QString name = ENazwa->text();
    if (!recorder::setNameProblem(name).isEmpty())
        return;
    const QString folder = recorder::setFolder(name);
    if (folder == loadedFolder_ || !QFileInfo(folder).isDir())
        return;
    // An existing set fills the rows only while they hold nothing of this
    // opening's own, so that nothing typed or recorded here is lost.
    for (const Row &r : rows) {
        // A row counts as untouched when it has no new take and its text is empty or still the
        // syllable it was loaded with.
        if (!r.take.empty() || (!r.edit->text().isEmpty() && r.edit->text() != r.savedSyllable))
            return;
    }
    loadSet(folder);
}

void TFNagrywanie::loadSet(const QString &folder)
{
    struct Found {
        QString file, syllable;
        std::int64_t frames;
    };
    const int session = session_;
    background_.run([this, folder, session]() -> std::function<void()> {
        std::vector<Found> found;
        const QStringList names = folder::listRecordings(folder);
        // Only as many recordings as there are rows are loaded. In a set of ten the tenth is not
        // shown, and it is not removed on saving either, because removals are gathered from the
        // rows.
        for (const QString &name : names.mid(0, recorder::RowCount)) {
            const QString file = folder + folder::Delimiter + name;
            // Four characters are cut for ".wav", so the listed names must end in an extension of
            // that length.
            found.push_back({file, name.left(name.size() - 4), recorder::recordingFrames(file)});
        }
        return [this, folder, session, found] {
            if (session != session_)
                return;
            loadedFolder_ = folder;
            for (int i = 0; i < recorder::RowCount; ++i) {
                Row &r = rows[size_t(i)];
                r.take.clear();
                r.takeFile.clear();
                r.savedFile.clear();
                r.savedSyllable.clear();
                r.message->clear();
                QString text;
                if (size_t(i) < found.size()) {
                    const Found &f = found[size_t(i)];
                    r.savedFile = f.file;
                    r.savedSyllable = f.syllable;
                    text = f.syllable;
                    // An unreadable recording has -1 frames; its row is still filled, but without
                    // a length.
                    r.length->setText(f.frames >= 0 ? recorder::lengthText(f.frames) : QString());
                }
                r.edit->blockSignals(true);
                r.edit->setText(text);
                r.edit->blockSignals(false);
            }
            updateState();
        };
    });
    updateState();
}

void TFNagrywanie::ESylabaChange()
{
    updateState();
}

void TFNagrywanie::BNagrajClick(int row)
{
    // A second click on the same row only asks the capture to stop. The take arrives later through
    // captureFinished().
    if (recordingRow_ == row) {
        capture_.stop();
        return;
    }
    // The capture is asked as well, since Reset() sets recordingRow_ to -1 at once, even if the
    // capture has not ended yet.
    if (recordingRow_ >= 0 || capture_.recording())
        return;
    Row &r = rows[size_t(row)];
    r.message->clear();
    LStan->clear();
    if (!capture_.start()) {
        r.message->setText(NoMicrophone);
        return;
    }
    // Set only after a successful start, so a missing microphone leaves no row marked as
    // recording.
    recordingRow_ = row;
    r.record->setText(QStringLiteral("Zatrzymaj"));
    r.level->setValue(0);
    TimerPoziom->start();
    updateState();
}

void TFNagrywanie::TimerPoziomTimer()
{
    if (recordingRow_ < 0)
        return;
    rows[size_t(recordingRow_)].level->setValue(meterValue(capture_.takePeak()));
}

// The serial rises with each call, so a new take never overwrites the file of an earlier one,
// which may still be playing. Row 2 with serial 7 gives "sylaba3-7.wav".
QString TFNagrywanie::stageFile(int row)
{
    if (!stage_)
        return QString();
    return stage_->filePath(QStringLiteral("sylaba%1-%2.wav").arg(row + 1).arg(++stageSerial_));
}

void TFNagrywanie::captureFinished(platform::SoundCapture::Outcome outcome,
                                   const std::vector<float> &samples)
{
    // The row is taken and cleared first, so that updateState() and busy() below already see the
    // recording as over.
    const int row = recordingRow_;
    recordingRow_ = -1;
    TimerPoziom->stop();
    if (row < 0)
        return; // the window was emptied meanwhile
    Row &r = rows[size_t(row)];
    r.record->setText(QStringLiteral("Nagraj"));
    r.level->setValue(0);
    if (outcome == platform::SoundCapture::Outcome::NoDevice) {
        r.message->setText(NoMicrophone);
        LStan->setText(NoMicrophone);
        updateState();
        if (!busy())
            emit settled();
        return;
    }
    const int session = session_;
    const QString file = stageFile(row);
    // The samples are captured by value, because the reference need not outlive this call while
    // the job runs later.
    background_.run([this, samples, file, row, session]() -> std::function<void()> {
        recorder::ProcessedTake take = recorder::processTake(samples);
        bool staged = false;
        if (take.heard && !file.isEmpty())
            staged = recorder::writeTake(file, take.samples);
        return [this, take = std::move(take), file, staged, row, session] {
            if (session != session_)
                return;
            // A silent recording leaves the row's earlier take in place and changes only the
            // message.
            if (!take.heard) {
                rows[size_t(row)].message->setText(NothingHeard);
                return;
            }
            // If the file could not be written, the take is kept with an empty name: it can be
            // saved, but listening to it gives only the alert.
            applyTake(row, take.samples, staged ? file : QString());
        };
    });
    updateState();
}

// savedFile is left as it was, so that saving can still tell which old recording this row
// replaces. The message is cleared before updateState(), which would otherwise keep one about the
// recording.
void TFNagrywanie::applyTake(int row, const std::vector<float> &samples, const QString &file)
{
    Row &r = rows[size_t(row)];
    r.take = samples;
    r.takeFile = file;
    r.message->clear();
    r.length->setText(recorder::lengthText(std::int64_t(samples.size())));
    updateState();
}

void TFNagrywanie::BOdsluchajClick(int row)
{
    const Row &r = rows[size_t(row)];
    QString file = r.takeFile;
    // A new take goes before the saved recording, even when it has no file, so the old sound is
    // never played in its place.
    if (r.take.empty())
        file = hasRecording(r) ? r.savedFile : QString();
    if (file.isEmpty()) {
        platform::soundOutput().alert();
        return;
    }
    // Failures in playing end as an alert here, since an exception must not leave a handler called
    // by Qt's event loop.
    try {
        platform::soundOutput().playRecording(file, platform::tempCopyPath());
    } catch (...) {
        platform::soundOutput().alert();
    }
}

void TFNagrywanie::BSyntetycznyClick()
{
    struct Want {
        int row;
        QString syllable, file;
    };
    std::vector<Want> wanted;
    const QStringList problems = recorder::syllableProblems(rowTexts());
    for (int i = 0; i < recorder::RowCount; ++i) {
        const Row &r = rows[size_t(i)];
        // Only good syllables without a recording are wanted, so the user's own voice is never
        // replaced. File names are handed out here because stageFile() changes members of the
        // window, which the job must not touch.
        if (!r.edit->text().isEmpty() && problems[i].isEmpty() && !hasRecording(r))
            wanted.push_back({i, r.edit->text(), stageFile(i)});
    }
    if (wanted.empty() || !stage_)
        return;
    const int session = session_;
    const QString work = stage_->path();
    background_.run([this, wanted, work, session]() -> std::function<void()> {
        std::vector<std::pair<Want, std::vector<float>>> made;
        for (const Want &w : wanted) {
            recorder::ProcessedTake take = recorder::processTake(recorder::synthesize(w.syllable, work));
            // Empty samples mark a failure, whether the voice, the silence test or the writing
            // caused it. The other syllables are still tried.
            if (!take.heard || !recorder::writeTake(w.file, take.samples))
                take.samples.clear();
            made.emplace_back(w, std::move(take.samples));
        }
        return [this, made = std::move(made), session] {
            if (session != session_)
                return;
            for (const auto &[w, samples] : made) {
                Row &r = rows[size_t(w.row)];
                // The row may have changed meanwhile.
                if (r.edit->text() != w.syllable || hasRecording(r))
                    continue;
                if (samples.empty())
                    r.message->setText(SynthFailed);
                else
                    applyTake(w.row, samples, w.file);
            }
            updateState();
        };
    });
    updateState();
}

void TFNagrywanie::BZapiszClick()
{
    // The handler is public and can be called without a click, so the conditions behind the
    // enabled button are checked again.
    if (!BZapisz->isEnabled() || saving_)
        return;
    const QString name = ENazwa->text();
    const QString folder = recorder::setFolder(name);
    struct Write {
        QString target;
        std::vector<float> take; // empty: copied from `source`
        QString source;
    };
    std::vector<Write> writes;
    QStringList targets;
    for (const Row &r : rows) {
        const QString syllable = r.edit->text();
        if (syllable.isEmpty() || !hasRecording(r))
            continue;
        const QString target = folder + folder::Delimiter + recorder::recordingName(syllable);
        targets.append(target);
        // A new take is written from memory. A loaded recording is copied if its target differs,
        // as when set "A" is saved under the name "B", and needs no writing if it already lies at
        // its target.
        if (!r.take.empty())
            writes.push_back({target, r.take, QString()});
        else if (r.savedFile != target)
            writes.push_back({target, {}, r.savedFile});
    }
    // A recording of this set that no row keeps goes, once all is written.
    QStringList removals;
    // Removals apply only when saving into the loaded set; under another name the first set stays
    // whole. If "ba" was loaded and recorded anew as "bo", bo.wav is written and ba.wav then goes.
    if (folder == loadedFolder_) {
        for (const Row &r : rows)
            if (!r.savedFile.isEmpty() && !targets.contains(r.savedFile))
                removals.append(r.savedFile);
    }
    // Set before the job starts: it locks the rows' buttons and the name, and makes reject()
    // refuse to close the window.
    saving_ = true;
    LStan->clear();
    updateState();
    const int session = session_;
    const bool started = background_.run([this, folder, writes, removals, session]() -> std::function<void()> {
        bool ok = makeSetFolder(folder);
        for (const Write &w : writes) {
            if (!ok)
                break;
            ok = recorder::writeTake(w.target, w.source.isEmpty() ? w.take
                                                                  : recorder::readRecording(w.source));
        }
        // One failed write stops the rest and skips the removals, so a recording is deleted only
        // once its replacement is on disk.
        if (ok) {
            for (const QString &file : removals)
                ::unlink(QFile::encodeName(file).constData());
        }
        return [this, folder, ok, session] {
            if (session != session_)
                return;
            saving_ = false;
            if (!ok) {
                LStan->setText(SaveFailed);
                updateState();
                return;
            }
            // Stored before accept(), so that whoever is told of the closing can already read
            // savedFolder().
            savedFolder_ = folder;
            accept();
        };
    });
    // If the job was not taken, its second function will never clear saving_. Left set, it would
    // keep the window from being closed or used.
    if (!started) {
        saving_ = false;
        LStan->setText(SaveFailed);
        updateState();
    }
}

void TFNagrywanie::BAnulujClick()
{
    reject();
}

// QDialog sends the Escape key and the window's close button here too, so the wait for a running
// save holds for them as well as for BAnuluj.
void TFNagrywanie::reject()
{
    // A set being written is finished first.
    if (saving_)
        return;
    // Nothing of this opening is kept: the takes are dropped, a recording
    // that runs ends, and nothing is written.
    capture_.stop();
    // Loads, takes and synthetic voices still under way now carry an old number, and their results
    // are dropped on arrival.
    ++session_;
    QDialog::reject();
}
