#pragma once
// The recorder "Nagrywanie własnego zestawu": a set of up to nine syllables,
// and on its second card "Wyrazy" up to nine words made of them, recorded
// in one's own voice (or spoken by the synthetic voice), written as a
// folder of the user's own under folder::userSetsFolder() (the words in its
// subfolder "wyrazy"). It writes nothing until "Zapisz", and only into that
// folder.

#include "platform/sound_capture.h"
#include "recorder/background.h"
#include "recorder/draft.h"
#include "recorder/set_files.h"
#include "recorder/set_rules.h"
#include "recorder/synth.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace Ui {
class TFNagrywanie;
}

class TFNagrywanie : public QDialog {
    Q_OBJECT

public:
    explicit TFNagrywanie(QWidget *parent = nullptr);
    ~TFNagrywanie() override;

    // The controls of one row; what the row holds is the draft's.
    struct Row {
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
        QPushButton *record = nullptr, *play = nullptr;
        QLabel *length = nullptr, *message = nullptr;
        QProgressBar *level = nullptr;
    };

    // Controls, by their design names.
    QLineEdit *ENazwa;
    QLabel *LUwagaNazwa, *LStan;
    QPushButton *BZapisz, *BAnuluj, *BSyntetyczny;
    QTabWidget *Czesci;
    // The syllables' rows, and the words' rows on the card "Wyrazy".
    std::array<Row, recorder::RowCount> rows;
    std::array<Row, recorder::WordRowCount> wordRows;
    std::array<Row, recorder::RowCount> &rowsOf(recorder::Part part)
    {
        return part == recorder::Part::Words ? wordRows : rows;
    }
    // Reads the live level while a row records.
    QTimer *TimerPoziom;

    // Empties the window for a new set; every opening begins with it.
    void Reset();

    // Handlers.
    void ENazwaChange();
    void ENazwaDone();
    void ESylabaChange(int row, recorder::Part part = recorder::Part::Syllables);
    void BNagrajClick(int row, recorder::Part part = recorder::Part::Syllables);
    void BOdsluchajClick(int row, recorder::Part part = recorder::Part::Syllables);
    void BZapiszClick();
    void BAnulujClick();
    void BSyntetycznyClick();
    void TimerPoziomTimer();

    // How long a syllable's synthesis may take; tests shorten or lengthen it.
    int synthLimitMs = recorder::SynthLimitMs;

    // The set's folder written by the last "Zapisz".
    QString savedFolder() const { return savedFolder_; }
    // The capture, the processing, loading, writing or the synthetic voice
    // still runs.
    bool busy() const;
    // The row that records, or -1, and its part.
    int recordingRow() const { return recordingRow_; }
    recorder::Part recordingPart() const { return recordingPart_; }
    recorder::Background &background() { return background_; }
    // The set as the window shows it.
    const recorder::Draft &draft() const { return draft_; }

    void reject() override;
    void done(int result) override;

signals:
    // Emitted when everything that ran in the background has ended.
    void settled();

private:
    // Asks whether the set of the draft's name is to be replaced.
    bool askReplace();
    // Kills every synthesis that runs.
    void cancelSyntheses();
    void save(recorder::SavePlan plan);
    void captureFinished(platform::SoundCapture::Outcome outcome, const std::vector<float> &samples);
    void loadSet(const QString &folder);
    QString stageFile(recorder::Part part, int row);
    // Shows the draft and what runs.
    void updateState();

    std::unique_ptr<Ui::TFNagrywanie> ui;
    recorder::Draft draft_;
    platform::SoundCapture capture_;
    recorder::Background background_;
    // The takes' folder of this opening; none when it could not be made
    // (stageProblem_ says why).
    std::unique_ptr<recorder::HeldFolder> stage_;
    QString stageProblem_;
    int termination_ = 0;
    // Raised to kill the syntheses that run; a new one for those to come.
    std::shared_ptr<std::atomic<bool>> cancelSynth_ = std::make_shared<std::atomic<bool>>(false);
    // Syntheses started whose results have not come back.
    int synthesizing_ = 0;
    int recordingRow_ = -1;
    recorder::Part recordingPart_ = recorder::Part::Syllables;
    // Raised at every Reset(): a result of an earlier opening is dropped.
    int session_ = 0;
    int stageSerial_ = 0;
    QString savedFolder_;
    bool saving_ = false;
    bool nameTyped_ = false;
};

extern TFNagrywanie *FNagrywanie;
