#pragma once
// The recorder's draft of a set, without any window: the set's name and its
// rows (the syllable typed, a new take, the recording the row was loaded
// from, a note about its recording), whether it may be saved, and what
// saving it writes, copies and removes. The recorder's window shows a draft
// and hands it the user's actions; it keeps nothing of its own.

#include "recorder/set_rules.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace recorder {

// Beside a syllable that has no recording: "Zapisz" waits for it.
extern const QString NotRecorded;

struct DraftRow {
    // The syllable as typed.
    QString syllable;
    // A new take, cut and levelled, and its file for listening (empty when
    // it could not be kept on disk); no take when empty.
    std::vector<float> take;
    QString takeFile;
    // The recording this row was loaded from, in the set on disk, with its
    // syllable and its length in frames (-1 when unknown).
    QString savedFile;
    QString savedSyllable;
    std::int64_t savedFrames = -1;
    // A message about the row's recording ("Nic nie słychać. …"), shown
    // while the syllable breaks no rule.
    QString note;
};

// One recording of a set on disk, as a row loads it.
struct SavedRecording {
    QString file;
    QString syllable;
    std::int64_t frames = -1;
};

// What "Zapisz" does to the disk. The new set is made whole in a hidden
// folder beside the set's folder (".NAME.XXXXXX"): each kept recording is
// copied in, each new take written; then that folder takes the set's place
// in one step, so that the set is at every moment either the old one or the
// new one, whole, and never a mixture of the two.
struct SavePlan {
    struct Write {
        QString target;
        std::vector<float> take;
    };
    struct Copy {
        QString source;
        QString target;
    };
    // The set's folder; the targets below are named in it.
    QString folder;
    // A set in the folder's place is replaced: its other recordings go.
    // Without it, a set found there stops the save (SaveResult::Exists).
    bool replace = false;
    std::vector<Copy> copies;
    std::vector<Write> writes;
};

enum class SaveResult {
    Saved,
    // A set of that name is there and the plan does not replace it.
    Exists,
    Failed,
};

class Draft {
public:
    // An empty draft: no name, nine empty rows, nothing loaded.
    void clear();

    const QString &name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    // What is wrong with the name, as shown beside it; empty when good.
    QString nameProblem() const;

    const DraftRow &row(int row) const { return rows_[size_t(row)]; }
    // The syllables as typed, row by row.
    QStringList syllables() const;

    // A syllable typed into `row`. A row whose syllable now breaks a rule
    // loses its note.
    void setSyllable(int row, const QString &syllable);
    // A new take for `row`; its note goes.
    void setTake(int row, std::vector<float> samples, const QString &file);
    void setNote(int row, const QString &note);
    // The rows become the set at `folder` with these recordings (the first
    // RowCount of them), each with no take and no note.
    void load(const QString &folder, const std::vector<SavedRecording> &found);
    // The set's folder the rows were last loaded from; empty when none.
    const QString &loadedFolder() const { return loadedFolder_; }

    // The row has something to save under its syllable: a new take, or the
    // recording it was loaded from while its syllable is unchanged.
    bool hasRecording(int row) const;
    // The length shown beside a row ("0,48 s"), empty when it has nothing.
    QString shownLength(int row) const;
    // What is wrong with each row's syllable (see syllableProblems()).
    QStringList problems() const;
    // The message shown beside a row: what is wrong with its syllable,
    // else its note, else NotRecorded for a syllable without a recording.
    QString message(int row) const;

    // The name is good, no row breaks a rule, every syllable has a
    // recording, and there is at least one.
    bool mayBeSaved() const;
    // A take, or a syllable typed in this opening that no set gave it:
    // loading a set over the rows would lose it.
    bool holdsOwnWork() const;
    // The rows the synthetic voice may fill: a good syllable, no recording.
    std::vector<int> rowsWithoutRecording() const;

    // What saving the draft under its name does (see SavePlan). The set
    // the rows were loaded from is replaced; any other set of that name is
    // only replaced once the plan's `replace` is set.
    SavePlan savePlan() const;
    // Any row holds a take not yet saved.
    bool hasTakes() const;

private:
    QString name_;
    std::array<DraftRow, RowCount> rows_;
    QString loadedFolder_;
};

// The recordings of the set at `folder`, in the board's order, at most
// RowCount of them. Reads the disk: off the event loop.
std::vector<SavedRecording> readSet(const QString &folder);

// Carries `plan` out (see SavePlan). Hidden folders that an earlier save
// of the set left behind (a process killed meanwhile) are removed first.
// When it fails, nothing of the new set is left and the old set is as it
// was.
SaveResult carryOut(const SavePlan &plan);

// The hidden folders a save of the set at `folder` is made in begin so.
QString stagingPrefix(const QString &folder);

} // namespace recorder
