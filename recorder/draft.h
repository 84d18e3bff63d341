#pragma once
// The recorder's draft of a set, without any window: the set's name and its
// rows, in two parts, the syllables and the words (each row: the text
// typed, a new take, the recording the row was loaded from, a note about
// its recording), whether it may be saved, and what saving it writes,
// copies and removes. The recorder's window shows a draft and hands it the
// user's actions; it keeps nothing of its own.

#include "recorder/set_rules.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace recorder {

// Beside a syllable that has no recording: "Zapisz" waits for it.
extern const QString NotRecorded;
// Beside a word that has no recording.
extern const QString WordNotRecorded;

// The two parts of a set's rows: its syllables, each a recording in the
// set's folder, and its words, typed with "-" between their syllables
// ("ma-ma"), each a recording in the set's words' folder.
enum class Part { Syllables, Words };
inline constexpr std::array<Part, 2> Parts{Part::Syllables, Part::Words};
// The rows of each part.
inline constexpr int WordRowCount = RowCount;
constexpr int rowCount(Part part)
{
    return part == Part::Words ? WordRowCount : RowCount;
}

struct DraftRow {
    // The syllable (or the word) as typed.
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
    // The set's folder; the targets below are named in it, the words' in
    // its words' folder (words::folderName()).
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

    // The calls below that name no part are about the syllables.
    const DraftRow &row(Part part, int row) const { return rows(part)[size_t(row)]; }
    const DraftRow &row(int r) const { return row(Part::Syllables, r); }
    // The texts as typed, row by row.
    QStringList texts(Part part) const;
    QStringList syllables() const { return texts(Part::Syllables); }

    // A syllable (a word) typed into `row`. A row whose text now breaks a
    // rule loses its note.
    void setText(Part part, int row, const QString &text);
    void setSyllable(int row, const QString &syllable) { setText(Part::Syllables, row, syllable); }
    // A new take for `row`; its note goes.
    void setTake(Part part, int row, std::vector<float> samples, const QString &file);
    void setTake(int row, std::vector<float> samples, const QString &file)
    {
        setTake(Part::Syllables, row, std::move(samples), file);
    }
    void setNote(Part part, int row, const QString &note);
    void setNote(int row, const QString &note) { setNote(Part::Syllables, row, note); }
    // The rows become the set at `folder` with these recordings (the first
    // rows' worth of each part), each with no take and no note.
    void load(const QString &folder, const std::vector<SavedRecording> &found,
              const std::vector<SavedRecording> &foundWords = {});
    // The set's folder the rows were last loaded from; empty when none.
    const QString &loadedFolder() const { return loadedFolder_; }

    // The row has something to save under its text: a new take, or the
    // recording it was loaded from while its text is unchanged.
    bool hasRecording(Part part, int row) const;
    bool hasRecording(int row) const { return hasRecording(Part::Syllables, row); }
    // The length shown beside a row ("0,48 s"), empty when it has nothing.
    QString shownLength(Part part, int row) const;
    QString shownLength(int row) const { return shownLength(Part::Syllables, row); }
    // What is wrong with each row's text (see syllableProblems() and
    // wordProblems()).
    QStringList problems(Part part) const;
    QStringList problems() const { return problems(Part::Syllables); }
    // The message shown beside a row: what is wrong with its text, else its
    // note, else NotRecorded (or WordNotRecorded) for a text without a
    // recording; for a recorded word whose syllable no good syllable row
    // holds, that it will not be offered (missingSyllable()).
    QString message(Part part, int row) const;
    QString message(int row) const { return message(Part::Syllables, row); }
    // Beside a good word with a syllable that no syllable row holds: the
    // board would not offer it. Empty when each of its syllables is there.
    QString missingSyllable(int wordRow) const;
    // The longest messages a row of either part can show, for a window
    // that keeps room for them.
    static QStringList longestMessages();

    // The name is good, no row of either part breaks a rule, every text has
    // a recording, and there is at least one syllable.
    bool mayBeSaved() const;
    // A take, or a text typed in this opening that no set gave it: loading
    // a set over the rows would lose it.
    bool holdsOwnWork() const;
    // The rows the synthetic voice may fill: a good text, no recording.
    std::vector<int> rowsWithoutRecording(Part part) const;
    std::vector<int> rowsWithoutRecording() const { return rowsWithoutRecording(Part::Syllables); }
    // The part has a row that keeps "Zapisz" waiting.
    bool partBlocksSaving(Part part) const;

    // What saving the draft under its name does (see SavePlan). The set
    // the rows were loaded from is replaced; any other set of that name is
    // only replaced once the plan's `replace` is set.
    SavePlan savePlan() const;
    // Any row holds a take not yet saved.
    bool hasTakes() const;

private:
    using Rows = std::array<DraftRow, RowCount>;
    static_assert(WordRowCount == RowCount, "both parts are held alike");
    const Rows &rows(Part part) const { return part == Part::Words ? words_ : rows_; }
    Rows &rows(Part part) { return part == Part::Words ? words_ : rows_; }

    QString name_;
    Rows rows_;
    Rows words_;
    QString loadedFolder_;
};

// The recordings of the set at `folder`, in the board's order, at most
// RowCount of them. Reads the disk: off the event loop.
std::vector<SavedRecording> readSet(const QString &folder);
// The words of the set at `folder` (its words' folder, read as the board
// reads it), each with its text as typed ("ma-ma"), at most WordRowCount
// of them.
std::vector<SavedRecording> readSetWords(const QString &folder);

// Carries `plan` out (see SavePlan). Hidden folders that an earlier save
// of the set left behind (a process killed meanwhile) are removed first.
// When it fails, nothing of the new set is left and the old set is as it
// was.
SaveResult carryOut(const SavePlan &plan);

// The hidden folders a save of the set at `folder` is made in begin so.
QString stagingPrefix(const QString &folder);

} // namespace recorder
