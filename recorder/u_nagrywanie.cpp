#include "recorder/u_nagrywanie.h"

#include "app/window_guard.h"
#include "folder/scan.h"
#include "platform/messages.h"
#include "platform/sound.h"
#include "platform/tempcopy.h"
#include "platform/termination.h"
#include "recorder/set_files.h"
#include "recorder/synth.h"
#include "recorder/take.h"
#include "ui_u_nagrywanie.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>


TFNagrywanie *FNagrywanie = nullptr;

namespace {

const QString NoMicrophone = QStringLiteral("Nie znaleziono mikrofonu.");
const QString NothingHeard = QStringLiteral("Nic nie słychać. Nagraj jeszcze raz.");
const QString SaveFailed = QStringLiteral("Nie udało się zapisać zestawu.");
const QString SynthMissing = QStringLiteral("Głos syntetyczny wymaga pakietu espeak-ng.");
const QString SynthFailed = QStringLiteral("Głos syntetyczny nie wypowiedział tej sylaby.");
const QString SynthFailedWord = QStringLiteral("Głos syntetyczny nie wypowiedział tego wyrazu.");
const QString SynthSilent = QStringLiteral("Głos syntetyczny nie odpowiada.");
const QString Interrupted = QStringLiteral("Nagranie przerwane. Nagraj jeszcze raz.");
const QString Title = QStringLiteral("Kirela");
// The takes' folders, in the temporary copy's folder.
const QString TakesPrefix = QStringLiteral("kirela-nagrania-");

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

using recorder::Part;

// The cards' titles; a card with a row that keeps "Zapisz" waiting says so
// while the other card is shown.
QString partTitle(Part part, bool blocks)
{
    const QString title = part == Part::Words ? QStringLiteral("&Wyrazy") : QStringLiteral("&Sylaby");
    return blocks ? title + QStringLiteral(" (do poprawy)") : title;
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
    Czesci = ui->Czesci;
    Czesci->tabBar()->setAccessibleName(QStringLiteral("Części zestawu"));
    // The rows' controls, by their design names: LSylaba1, ESylaba1, ...,
    // and on the words' card LWyraz1, EWyraz1, BNagrajWyraz1, ...
    for (const Part part : recorder::Parts) {
        const bool word = part == Part::Words;
        const auto named = [word](const char *prefix, const char *wordPrefix, int row) {
            return QLatin1String(word ? wordPrefix : prefix) + QString::number(row + 1);
        };
        for (int i = 0; i < recorder::rowCount(part); ++i) {
            Row &r = rowsOf(part)[size_t(i)];
            r.label = findChild<QLabel *>(named("LSylaba", "LWyraz", i));
            r.edit = findChild<QLineEdit *>(named("ESylaba", "EWyraz", i));
            r.record = findChild<QPushButton *>(named("BNagraj", "BNagrajWyraz", i));
            r.play = findChild<QPushButton *>(named("BOdsluchaj", "BOdsluchajWyraz", i));
            r.length = findChild<QLabel *>(named("LDlugosc", "LDlugoscWyrazu", i));
            r.message = findChild<QLabel *>(named("LUwaga", "LUwagaWyrazu", i));
            r.level = findChild<QProgressBar *>(named("PPoziom", "PPoziomWyrazu", i));
            r.label->setBuddy(r.edit);
            connect(r.edit, &QLineEdit::textChanged, this, [this, i, part] { ESylabaChange(i, part); });
            connect(r.record, &QPushButton::clicked, this, [this, i, part] { BNagrajClick(i, part); });
            connect(r.play, &QPushButton::clicked, this, [this, i, part] { BOdsluchajClick(i, part); });
            for (QPushButton *b : {r.record, r.play})
                b->setAutoDefault(false);
        }
    }
    connect(Czesci, &QTabWidget::currentChanged, this, [this] { updateState(); });
    // Tab goes from the name to the shown card's rows, as before there were
    // cards, then to the cards' bar and the buttons (Alt+S and Alt+W, or
    // Ctrl+Tab, choose a card directly).
    QList<QWidget *> order{ENazwa};
    for (const Part part : recorder::Parts)
        for (Row &r : rowsOf(part))
            order << r.edit << r.record << r.play;
    order << Czesci->tabBar() << BSyntetyczny << BZapisz << BAnuluj;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (QPushButton *b : {BZapisz, BAnuluj, BSyntetyczny})
        b->setAutoDefault(false);
    // Room on the smallest classroom screens: every syllable field holds
    // eight letters, and every message two whole lines (a window is not
    // made taller for a text that wraps, so the room is kept from the start).
    const QFontMetrics fm(font());
    const int eight = std::max(8 * fm.averageCharWidth(), fm.horizontalAdvance(QStringLiteral("śledź")));
    const int twoLines = 2 * fm.lineSpacing();
    // A message is as wide as the longest a row can say needs to fit in two
    // lines with this font, and as high as two lines are where a label draws
    // them: not sizes that suit one font only. The length stands over the
    // level's bar, in the height the two lines give the row.
    QLabel probe;
    probe.setFont(font());
    probe.setWordWrap(true);
    probe.setText(QStringLiteral("Ą\nĄ"));
    const int messageHeight = std::max(twoLines, probe.sizeHint().height());
    int messageWidth = 0;
    for (const QString &text : recorder::Draft::longestMessages()) {
        probe.setText(text);
        int width = fm.horizontalAdvance(text) / 2;
        while (probe.heightForWidth(width) > messageHeight && width < fm.horizontalAdvance(text))
            width += 2;
        messageWidth = std::max(messageWidth, width + 2);
    }
    for (const Part part : recorder::Parts) {
        for (Row &r : rowsOf(part)) {
            r.edit->setMinimumWidth(eight + 24);
            r.message->setMinimumWidth(messageWidth);
            // A recording kept on disk may run past a take's seconds.
            r.length->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00,00 s")));
            r.message->setMinimumHeight(messageHeight);
        }
    }
    for (QGridLayout *grid : {ui->UkladSylab, ui->UkladWyrazow})
        grid->setHorizontalSpacing(4);
    LUwagaNazwa->setMinimumHeight(twoLines);
    // The window's whole width: one line.
    LStan->setMinimumHeight(fm.lineSpacing());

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
    connect(&background_, &recorder::Background::idle, this, [this] {
        updateState();
        if (!busy())
            emit settled();
    });

    // Kept above the board as "Ustawienia" is: a window manager that raises
    // the board over a modal window would leave the board ignoring presses.
    WindowGuard::install(this, WindowGuard::KeepFrameOnScreen | WindowGuard::StayShown
                                   | WindowGuard::ReopenNormal | WindowGuard::StayAboveBlocked);
    // The takes wait in a folder of their own, which goes with the program
    // on SIGTERM or SIGINT too.
    termination_ = platform::atTermination([this] {
        // The synthesisers are killed before the program ends, not left
        // behind it; every job ends within a moment once cancelled.
        cancelSyntheses();
        capture_.stop();
        background_.wait();
        stage_.reset();
    });

    Reset();
}

TFNagrywanie::~TFNagrywanie()
{
    // QDialog hides the window after this body has run: a field that loses
    // the focus then reports to a window that is no longer whole.
    ENazwa->disconnect(this);
    Czesci->disconnect(this);
    for (const Part part : recorder::Parts)
        for (Row &r : rowsOf(part))
            r.edit->disconnect(this);
    // The background's threads are joined next: none waits on a helper.
    cancelSyntheses();
    platform::forgetAtTermination(termination_);
    if (FNagrywanie == this)
        FNagrywanie = nullptr;
}

bool TFNagrywanie::busy() const
{
    return capture_.recording() || background_.pending() > 0;
}

void TFNagrywanie::Reset()
{
    ++session_;
    cancelSyntheses();
    capture_.stop();
    TimerPoziom->stop();
    recordingRow_ = -1;
    saving_ = false;
    savedFolder_.clear();
    draft_.clear();
    nameTyped_ = false;
    // Takes of an earlier opening go with their folder, and so do those a
    // program that was killed left behind.
    stage_.reset();
    const QString temp = platform::tempFolder();
    stageProblem_.clear();
    if (!temp.isEmpty()) {
        recorder::removeUnheld(temp, TakesPrefix);
        stage_ = std::make_unique<recorder::HeldFolder>(temp, TakesPrefix, 0700);
        if (!stage_->isValid())
            stage_.reset();
    }
    if (!stage_)
        stageProblem_ = QStringLiteral("Nie można przygotować nagrań: %1")
                            .arg(QDir::toNativeSeparators(temp + QLatin1Char('/') + TakesPrefix + QStringLiteral("…")));
    ENazwa->blockSignals(true);
    ENazwa->clear();
    ENazwa->blockSignals(false);
    LStan->setText(stageProblem_);
    for (const Part part : recorder::Parts) {
        for (Row &r : rowsOf(part)) {
            r.edit->blockSignals(true);
            r.edit->clear();
            r.edit->blockSignals(false);
            r.level->setValue(0);
        }
    }
    Czesci->blockSignals(true);
    Czesci->setCurrentIndex(0);
    Czesci->blockSignals(false);
    const bool synth = !recorder::synthProgram().isEmpty();
    BSyntetyczny->setToolTip(synth ? QString() : SynthMissing);
    updateState();
}

void TFNagrywanie::updateState()
{
    const bool recording = recordingRow_ >= 0;
    for (const Part part : recorder::Parts) {
        for (int i = 0; i < recorder::rowCount(part); ++i) {
            Row &r = rowsOf(part)[size_t(i)];
            const bool thisOne = recordingRow_ == i && recordingPart_ == part;
            r.message->setText(draft_.message(part, i));
            r.length->setText(draft_.shownLength(part, i));
            r.record->setText(thisOne ? QStringLiteral("Zatrzymaj") : QStringLiteral("Nagraj"));
            r.record->setEnabled(!saving_ && stage_ && (!recording || thisOne));
            r.play->setEnabled(!saving_ && !recording && draft_.hasRecording(part, i));
        }
        const int card = part == Part::Words ? 1 : 0;
        Czesci->setTabText(card, partTitle(part, Czesci->currentIndex() != card && draft_.partBlocksSaving(part)));
    }
    // The name's message waits until a name has been typed.
    LUwagaNazwa->setText(nameTyped_ ? draft_.nameProblem() : QString());
    BZapisz->setEnabled(draft_.mayBeSaved() && !recording && !saving_ && background_.pending() == 0);
    BSyntetyczny->setEnabled(!recorder::synthProgram().isEmpty() && stage_ && !recording && !saving_
                             && synthesizing_ == 0);
    ENazwa->setEnabled(!saving_);
}

void TFNagrywanie::ENazwaChange()
{
    draft_.setName(ENazwa->text());
    nameTyped_ = true;
    updateState();
}

void TFNagrywanie::ENazwaDone()
{
    if (!draft_.nameProblem().isEmpty())
        return;
    const QString folder = recorder::setFolder(draft_.name());
    if (folder == draft_.loadedFolder() || !QFileInfo(folder).isDir())
        return;
    // An existing set fills the rows only while they hold nothing of this
    // opening's own, so that nothing typed or recorded here is lost.
    if (draft_.holdsOwnWork())
        return;
    loadSet(folder);
}

void TFNagrywanie::loadSet(const QString &folder)
{
    const int session = session_;
    background_.run([this, folder, session]() -> std::function<void()> {
        std::vector<recorder::SavedRecording> found = recorder::readSet(folder);
        std::vector<recorder::SavedRecording> words = recorder::readSetWords(folder);
        return [this, folder, session, found = std::move(found), words = std::move(words)] {
            if (session != session_)
                return;
            draft_.load(folder, found, words);
            for (const Part part : recorder::Parts) {
                for (int i = 0; i < recorder::rowCount(part); ++i) {
                    QLineEdit *edit = rowsOf(part)[size_t(i)].edit;
                    edit->blockSignals(true);
                    edit->setText(draft_.row(part, i).syllable);
                    edit->blockSignals(false);
                }
            }
            updateState();
        };
    });
    updateState();
}

void TFNagrywanie::ESylabaChange(int row, Part part)
{
    draft_.setText(part, row, rowsOf(part)[size_t(row)].edit->text());
    updateState();
}

void TFNagrywanie::BNagrajClick(int row, Part part)
{
    if (recordingRow_ == row && recordingPart_ == part) {
        capture_.stop();
        return;
    }
    if (recordingRow_ >= 0 || capture_.recording())
        return;
    if (!stage_)
        return;
    draft_.setNote(part, row, QString());
    LStan->clear();
    if (!capture_.start()) {
        draft_.setNote(part, row, NoMicrophone);
        updateState();
        return;
    }
    recordingRow_ = row;
    recordingPart_ = part;
    rowsOf(part)[size_t(row)].level->setValue(0);
    TimerPoziom->start();
    updateState();
}

void TFNagrywanie::TimerPoziomTimer()
{
    if (recordingRow_ < 0)
        return;
    rowsOf(recordingPart_)[size_t(recordingRow_)].level->setValue(meterValue(capture_.takePeak()));
}

QString TFNagrywanie::stageFile(Part part, int row)
{
    if (!stage_)
        return QString();
    return stage_->path() + (part == Part::Words ? QStringLiteral("/wyraz%1-%2.wav") : QStringLiteral("/sylaba%1-%2.wav"))
                                .arg(row + 1)
                                .arg(++stageSerial_);
}

void TFNagrywanie::captureFinished(platform::SoundCapture::Outcome outcome,
                                   const std::vector<float> &samples)
{
    const int row = recordingRow_;
    const Part part = recordingPart_;
    recordingRow_ = -1;
    TimerPoziom->stop();
    if (row < 0)
        return; // the window was emptied meanwhile
    rowsOf(part)[size_t(row)].level->setValue(0);
    if (outcome == platform::SoundCapture::Outcome::Interrupted) {
        // Cut short: nothing of it is kept.
        draft_.setNote(part, row, Interrupted);
        updateState();
        if (!busy())
            emit settled();
        return;
    }
    if (outcome == platform::SoundCapture::Outcome::NoDevice) {
        draft_.setNote(part, row, NoMicrophone);
        LStan->setText(NoMicrophone);
        updateState();
        if (!busy())
            emit settled();
        return;
    }
    const int session = session_;
    const QString file = stageFile(part, row);
    background_.run([this, samples, file, row, part, session]() -> std::function<void()> {
        recorder::ProcessedTake take = recorder::processTake(samples);
        bool staged = false;
        if (take.heard && !file.isEmpty())
            staged = recorder::writeTake(file, take.samples);
        return [this, take = std::move(take), file, staged, row, part, session] {
            if (session != session_)
                return;
            if (!take.heard)
                draft_.setNote(part, row, NothingHeard);
            else
                draft_.setTake(part, row, take.samples, staged ? file : QString());
            updateState();
        };
    });
    updateState();
}

void TFNagrywanie::BOdsluchajClick(int row, Part part)
{
    const recorder::DraftRow &r = draft_.row(part, row);
    QString file = r.takeFile;
    if (r.take.empty())
        file = draft_.hasRecording(part, row) ? r.savedFile : QString();
    if (file.isEmpty()) {
        platform::soundOutput().alert();
        return;
    }
    try {
        platform::soundOutput().playRecording(file, platform::tempCopyPath());
    } catch (...) {
        platform::soundOutput().alert();
    }
}

void TFNagrywanie::BSyntetycznyClick()
{
    struct Want {
        Part part;
        int row;
        // The row's text, and what the synthesiser says for it: a word
        // whole ("mama"), not its syllables.
        QString text, spoken, file;
    };
    if (!stage_ || synthesizing_ > 0)
        return;
    std::vector<Want> wanted;
    for (const Part part : recorder::Parts) {
        for (const int i : draft_.rowsWithoutRecording(part)) {
            const QString text = draft_.row(part, i).syllable;
            wanted.push_back({part, i, text, part == Part::Words ? recorder::wordSpoken(text) : text,
                              stageFile(part, i)});
        }
    }
    if (wanted.empty())
        return;
    const int session = session_;
    const QString work = stage_->path();
    const std::shared_ptr<std::atomic<bool>> cancel = cancelSynth_;
    const int limit = synthLimitMs;
    const bool started = background_.run([this, wanted, work, session, cancel, limit]() -> std::function<void()> {
        using Outcome = recorder::Synthesis::Outcome;
        struct Made {
            Want want;
            Outcome outcome;
            std::vector<float> samples;
        };
        std::vector<Made> made;
        bool answers = true;
        for (const Want &w : wanted) {
            // A synthesiser that did not answer once is not asked again.
            if (!answers || cancel->load()) {
                made.push_back({w, answers ? Outcome::Cancelled : Outcome::TimedOut, {}});
                continue;
            }
            recorder::Synthesis spoken = recorder::synthesize(w.spoken, work, cancel.get(), limit);
            answers = spoken.outcome != Outcome::TimedOut;
            recorder::ProcessedTake take = recorder::processTake(spoken.samples);
            if (!take.heard || !recorder::writeTake(w.file, take.samples))
                take.samples.clear();
            made.push_back({w, spoken.outcome, std::move(take.samples)});
        }
        return [this, made = std::move(made), session] {
            --synthesizing_;
            if (session != session_)
                return;
            for (const Made &m : made) {
                const Part part = m.want.part;
                const int row = m.want.row;
                // The row may have changed meanwhile.
                if (draft_.row(part, row).syllable != m.want.text || draft_.hasRecording(part, row))
                    continue;
                if (m.outcome == Outcome::TimedOut)
                    draft_.setNote(part, row, SynthSilent);
                else if (m.samples.empty())
                    draft_.setNote(part, row, part == Part::Words ? SynthFailedWord : SynthFailed);
                else
                    draft_.setTake(part, row, m.samples, m.want.file);
            }
            updateState();
        };
    });
    if (started)
        ++synthesizing_;
    updateState();
}

void TFNagrywanie::cancelSyntheses()
{
    // Every synthesis that runs is killed; the next starts with a new flag.
    cancelSynth_->store(true);
    cancelSynth_ = std::make_shared<std::atomic<bool>>(false);
}

bool TFNagrywanie::askReplace()
{
    return platform::askQuestion(Title,
                                 QStringLiteral("Zestaw „%1” już istnieje. Zastąpić go?").arg(draft_.name()),
                                 QStringLiteral("Zastąp"), QStringLiteral("Anuluj"));
}

void TFNagrywanie::BZapiszClick()
{
    if (!BZapisz->isEnabled() || saving_)
        return;
    recorder::SavePlan plan = draft_.savePlan();
    // Another set of this name is replaced only when the user says so.
    if (!plan.replace && recorder::pathTaken(plan.folder)) {
        if (!askReplace())
            return;
        plan.replace = true;
    }
    save(std::move(plan));
}

void TFNagrywanie::save(recorder::SavePlan plan)
{
    saving_ = true;
    LStan->clear();
    updateState();
    const int session = session_;
    const bool started = background_.run([this, plan, session]() -> std::function<void()> {
        const recorder::SaveResult result = recorder::carryOut(plan);
        return [this, plan, result, session] {
            if (session != session_)
                return;
            saving_ = false;
            if (result == recorder::SaveResult::Exists) {
                // Another program saved a set of this name meanwhile.
                updateState();
                if (askReplace()) {
                    recorder::SavePlan again = plan;
                    again.replace = true;
                    save(std::move(again));
                }
                return;
            }
            if (result == recorder::SaveResult::Failed) {
                LStan->setText(SaveFailed);
                updateState();
                return;
            }
            savedFolder_ = plan.folder;
            accept();
        };
    });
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

void TFNagrywanie::reject()
{
    // A set being written is finished first.
    if (saving_)
        return;
    if (draft_.hasTakes()
        && !platform::askQuestion(Title, QStringLiteral("Odrzucić nagrania?"), QStringLiteral("Odrzuć"),
                                  QStringLiteral("Anuluj")))
        return;
    // Nothing of this opening is kept: the takes are dropped, a recording
    // that runs ends, and nothing is written.
    capture_.stop();
    ++session_;
    QDialog::reject();
}

void TFNagrywanie::done(int result)
{
    QDialog::done(result);
    cancelSyntheses();
    // The takes' folder goes as the window closes.
    stage_.reset();
}
