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

// What "Zapisz" does to the disk, in this order: make the set's folder,
// copy the kept recordings that change name or set, write the new takes,
// and, once all that is in place, remove the set's recordings no row keeps.
struct SavePlan {
    struct Write {
        QString target;
        std::vector<float> take;
    };
    struct Copy {
        QString source;
        QString target;
    };
    QString folder;
    std::vector<Write> writes;
    std::vector<Copy> copies;
    QStringList removals;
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
    // else its note.
    QString message(int row) const;

    // The name is good, no row breaks a rule, and at least one row has a
    // syllable with a recording.
    bool mayBeSaved() const;
    // A take, or a syllable typed in this opening that no set gave it:
    // loading a set over the rows would lose it.
    bool holdsOwnWork() const;
    // The rows the synthetic voice may fill: a good syllable, no recording.
    std::vector<int> rowsWithoutRecording() const;

    // What saving the draft under its name does (see SavePlan).
    SavePlan savePlan() const;

private:
    QString name_;
    std::array<DraftRow, RowCount> rows_;
    QString loadedFolder_;
};

// The recordings of the set at `folder`, in the board's order, at most
// RowCount of them. Reads the disk: off the event loop.
std::vector<SavedRecording> readSet(const QString &folder);

// Carries `plan` out (see SavePlan); false at the first step that fails,
// and then nothing is removed.
bool carryOut(const SavePlan &plan);

} // namespace recorder
