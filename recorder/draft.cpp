/*
 * Keeps the rows of a set in memory, judges whether they can be saved, and writes them to disk.
 * load() fills the rows from what readSet() and readSetWords() found, and the setters change them.
 * Problems, messages and lengths are worked out from the rows at each call, so there is no cached
 * state to keep in step. savePlan() only decides which files go where; carryOut() needs no Draft
 * and does the disk work, filling a hidden folder that takes the set's place at the end.
 */
#include "recorder/draft.h"

#include "board/words.h"
#include "folder/scan.h"
#include "recorder/set_files.h"
#include "recorder/take.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace recorder {

const QString NotRecorded = QStringLiteral("Nagraj tę sylabę albo wyczyść pole.");
const QString WordNotRecorded = QStringLiteral("Nagraj ten wyraz albo wyczyść pole.");

// The loaded folder goes too: otherwise a new draft given the old set's name would replace that
// set without asking.
void Draft::clear()
{
    name_.clear();
    rows_ = {};
    words_ = {};
    loadedFolder_.clear();
}

QString Draft::nameProblem() const
{
    return setNameProblem(name_);
}

QStringList Draft::texts(Part part) const
{
    QStringList out;
    for (const DraftRow &r : rows(part))
        out.append(r.syllable);
    return out;
}

// The rules are checked over the whole part, so the note goes from each row that now has a
// problem, not just from the one typed in; it would otherwise reappear once the problem was
// mended. A take stays with its row whatever the text becomes. `row` is not checked and must lie
// below rowCount(part).
void Draft::setText(Part part, int row, const QString &text)
{
    Rows &in = rows(part);
    in[size_t(row)].syllable = text;
    const QStringList bad = problems(part);
    for (int i = 0; i < rowCount(part); ++i)
        if (!bad[i].isEmpty())
            in[size_t(i)].note.clear();
}

// Empty `samples` mean no take: the row then falls back on its saved recording, if its text still
// matches.
void Draft::setTake(Part part, int row, std::vector<float> samples, const QString &file)
{
    DraftRow &r = rows(part)[size_t(row)];
    r.take = std::move(samples);
    r.takeFile = file;
    r.note.clear();
}

void Draft::setNote(Part part, int row, const QString &note)
{
    rows(part)[size_t(row)].note = note;
}

// Replaces both parts whole, takes and notes included; rows beyond the recordings found stay
// empty, and recordings beyond the rows are left out. The name is not touched, so the caller sets
// it with setName().
void Draft::load(const QString &folder, const std::vector<SavedRecording> &found,
                 const std::vector<SavedRecording> &foundWords)
{
    loadedFolder_ = folder;
    for (const Part part : Parts) {
        Rows &in = rows(part);
        const std::vector<SavedRecording> &from = part == Part::Words ? foundWords : found;
        in = {};
        for (size_t i = 0; i < from.size() && i < in.size(); ++i) {
            DraftRow &r = in[i];
            r.savedFile = from[i].file;
            r.savedSyllable = from[i].syllable;
            r.savedFrames = from[i].frames;
            r.syllable = from[i].syllable;
        }
    }
}

// setText() leaves savedSyllable alone, so the link to the saved file can come back: a row loaded
// as "ma" has no recording while it reads "mo", and has it again once "ma" is retyped. A take
// counts under any text.
bool Draft::hasRecording(Part part, int row) const
{
    const DraftRow &r = rows(part)[size_t(row)];
    return !r.take.empty() || (!r.savedFile.isEmpty() && r.syllable == r.savedSyllable);
}

QString Draft::shownLength(Part part, int row) const
{
    const DraftRow &r = rows(part)[size_t(row)];
    if (!r.take.empty())
        return recorder::lengthText(std::int64_t(r.take.size()));
    // An unknown length (-1) shows nothing, though the recording is still there and will be kept.
    if (hasRecording(part, row) && r.savedFrames >= 0)
        return recorder::lengthText(r.savedFrames);
    return QString();
}

// Entry i belongs to row i. Each call checks all the texts of the part afresh, so loops fetch the
// list once before they start.
QStringList Draft::problems(Part part) const
{
    return part == Part::Words ? wordProblems(texts(part)) : syllableProblems(texts(part));
}

namespace {

// A long syllable is cut short, so that the message keeps to its two lines.
constexpr int MissingSyllableShown = 5;

QString missingSyllableMessage(const QString &syllable)
{
    // Five characters are shown whole; of six, the first five and an ellipsis.
    const QString shown = syllable.size() > MissingSyllableShown
                              ? syllable.left(MissingSyllableShown) + QChar(0x2026)
                              : syllable;
    return QStringLiteral("Sylaby „%1” nie ma w zestawie; „Składanie” go pominie.").arg(shown);
}

} // namespace

// Names only the first syllable missing, in the word's order. Text that makes no word gives an
// empty answer here, as problems() speaks for it.
QString Draft::missingSyllable(int wordRow) const
{
    const std::optional<words::Word> word = words::wordOf(wordRecordingName(words_[size_t(wordRow)].syllable));
    if (!word)
        return QString();
    // The board's tiles, as this set would give them: its good syllables.
    std::array<QString, 9> tiles;
    // A row that breaks a rule leaves its tile empty, so a word relying on that syllable is
    // reported as missing it.
    const QStringList bad = problems(Part::Syllables);
    static_assert(RowCount <= int(std::tuple_size_v<decltype(tiles)>));
    for (int i = 0; i < RowCount; ++i)
        if (bad[i].isEmpty())
            tiles[size_t(i)] = rows_[size_t(i)].syllable;
    for (const QString &syllable : word->syllables) {
        if (words::tileOf(syllable, tiles) >= 0)
            continue;
        return missingSyllableMessage(syllable);
    }
    return QString();
}

QStringList Draft::longestMessages()
{
    // A lone low surrogate has no UTF-8 form, which brings out the message for such text.
    const QString notUtf8 = QStringLiteral("m") + QChar(0xDC00);
    return {syllableProblem(notUtf8), syllableProblem(QStringLiteral("m.a")),
            wordProblem(QStringLiteral("m-a") + QChar(0xDC00)),
            missingSyllableMessage(QString(MissingSyllableShown + 1, QChar(0x144)))};
}

QString Draft::message(Part part, int row) const
{
    const QString problem = problems(part)[row];
    if (!problem.isEmpty())
        return problem;
    const DraftRow &r = rows(part)[size_t(row)];
    if (!r.note.isEmpty())
        return r.note;
    if (r.syllable.isEmpty())
        return QString();
    // What keeps "Zapisz" waiting comes first; a word's missing syllable
    // does not, and is said once the word has its recording.
    if (!hasRecording(part, row))
        return part == Part::Words ? WordNotRecorded : NotRecorded;
    if (part == Part::Words)
        return missingSyllable(row);
    return QString();
}

// Stops at the first row that blocks. A word whose syllable is missing from the set does not
// block, since only message() asks missingSyllable().
bool Draft::partBlocksSaving(Part part) const
{
    const QStringList bad = problems(part);
    for (int i = 0; i < rowCount(part); ++i) {
        if (!bad[i].isEmpty())
            return true;
        // A text typed without a recording would be lost at "Zapisz".
        if (!rows(part)[size_t(i)].syllable.isEmpty() && !hasRecording(part, i))
            return true;
    }
    return false;
}

bool Draft::mayBeSaved() const
{
    if (!nameProblem().isEmpty())
        return false;
    for (const Part part : Parts)
        if (partBlocksSaving(part))
            return false;
    // The board needs a syllable; words alone make no set.
    for (const DraftRow &r : rows_)
        if (!r.syllable.isEmpty())
            return true;
    return false;
}

// Clearing a loaded row's text does not count as own work, but changing "ma" to "mo" does, even
// before anything is recorded for it.
bool Draft::holdsOwnWork() const
{
    for (const Part part : Parts)
        for (const DraftRow &r : rows(part))
            if (!r.take.empty() || (!r.syllable.isEmpty() && r.syllable != r.savedSyllable))
                return true;
    return false;
}

std::vector<int> Draft::rowsWithoutRecording(Part part) const
{
    std::vector<int> out;
    const QStringList bad = problems(part);
    for (int i = 0; i < rowCount(part); ++i)
        if (!rows(part)[size_t(i)].syllable.isEmpty() && bad[i].isEmpty() && !hasRecording(part, i))
            out.push_back(i);
    return out;
}

// Rows without a recording are passed over in silence, so mayBeSaved() should hold first, or typed
// texts would be missing from the new set.
SavePlan Draft::savePlan() const
{
    SavePlan plan;
    plan.folder = setFolder(name_);
    // True only when the name still leads to the folder the rows came from. Under a changed name
    // it is false, and a set already there makes carryOut() answer Exists.
    plan.replace = plan.folder == loadedFolder_;
    const QString wordsFolder = plan.folder + folder::Delimiter + words::folderName();
    for (const Part part : Parts) {
        for (int i = 0; i < rowCount(part); ++i) {
            const DraftRow &r = rows(part)[size_t(i)];
            if (r.syllable.isEmpty() || !hasRecording(part, i))
                continue;
            const QString target = part == Part::Words
                                       ? wordsFolder + folder::Delimiter + wordRecordingName(r.syllable)
                                       : plan.folder + folder::Delimiter + recordingName(r.syllable);
            // A new take wins over the saved recording, even where the text is unchanged.
            if (!r.take.empty())
                plan.writes.push_back({target, r.take});
            else
                plan.copies.push_back({r.savedFile, target});
        }
    }
    return plan;
}

bool Draft::hasTakes() const
{
    for (const Part part : Parts)
        for (const DraftRow &r : rows(part))
            if (!r.take.empty())
                return true;
    return false;
}

std::vector<SavedRecording> readSet(const QString &folder)
{
    std::vector<SavedRecording> found;
    const QStringList names = folder::listRecordings(folder);
    // Cut to the rows there are before the loop, so that no file beyond them is measured.
    for (const QString &name : names.mid(0, RowCount)) {
        const QString file = folder + folder::Delimiter + name;
        found.push_back({file, syllableOf(name), recordingFrames(file)});
    }
    return found;
}

std::vector<SavedRecording> readSetWords(const QString &folder)
{
    std::vector<SavedRecording> found;
    const QList<words::Word> all = words::readWords(folder);
    for (const words::Word &word : all.mid(0, WordRowCount)) {
        const QString file = words::recordingPath(folder, word);
        // Joined as a user would type it, {"ma", "ma"} giving "ma-ma", because hasRecording()
        // compares the row's text with this string.
        found.push_back({file, word.syllables.join(QLatin1Char('-')), recordingFrames(file)});
    }
    return found;
}

namespace {

// A set's folders are rwxr-xr-x whatever the umask.
constexpr QFile::Permissions FolderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::ExeOther;

QStringList plannedTargets(const SavePlan &plan)
{
    QStringList out;
    for (const SavePlan::Copy &c : plan.copies)
        out.append(c.target);
    for (const SavePlan::Write &w : plan.writes)
        out.append(w.target);
    return out;
}

} // namespace

// For a set folder named "zima" this gives ".zima."; the closing dot keeps the folders of a set
// "zima2" from matching it.
QString stagingPrefix(const QString &folder)
{
    return QLatin1Char('.') + QFileInfo(folder).fileName() + QLatin1Char('.');
}

namespace {

// Another program saving at the same moment may be making the same folders:
// a step of the path it made first fails here on some systems, and is taken
// again.
bool makeFolders(const QString &path)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (QDir().mkpath(path))
            return true;
    // Even after three failures the folder may be there, made by someone else, and that is good
    // enough.
    return QFileInfo(path).isDir();
}

} // namespace

// Up to moveTo() everything is written to the staged folder, so an early return leaves the set's
// own folder as it was.
SaveResult carryOut(const SavePlan &plan)
{
    const QString parent = QFileInfo(plan.folder).path();
    const QString prefix = stagingPrefix(plan.folder);
    if (!makeFolders(parent))
        return SaveResult::Failed;
    removeUnheld(parent, prefix);
    HeldFolder staged(parent, prefix, 0755);
    if (!staged.isValid())
        return SaveResult::Failed;
    // A target keeps its place below the set's folder (a word's in the
    // words' folder).
    const QDir setDir(plan.folder);
    const auto inStaged = [&](const QString &target) {
        return staged.path() + folder::Delimiter + setDir.relativeFilePath(target);
    };
    for (const QString &target : plannedTargets(plan)) {
        const QString in = QFileInfo(inStaged(target)).path();
        // Syllables lie directly in the staged folder and need nothing made. The first word makes
        // the words' folder and later ones find it there; mkdir() makes a single level, which is
        // as deep as savePlan() goes.
        if (in == staged.path() || QFileInfo(in).isDir())
            continue;
        if (!QDir().mkdir(in))
            return SaveResult::Failed;
        // The mode as the set's own folder has it, whatever the umask (a
        // system without such modes keeps its own).
        QFile::setPermissions(in, FolderMode);
    }
    // A kept recording keeps its very bytes where the system can give it a
    // second name; else it is read and written anew. A source that cannot
    // be read fails the save: no empty recording is written in its place.
    for (const SavePlan::Copy &c : plan.copies) {
        const QString target = inStaged(c.target);
        if (linkRecording(c.source, target))
            continue;
        const std::vector<float> samples = readRecording(c.source);
        if (samples.empty() || !writeTake(target, samples))
            return SaveResult::Failed;
    }
    for (const SavePlan::Write &w : plan.writes)
        if (!writeTake(inStaged(w.target), w.take))
            return SaveResult::Failed;
    // Must come after the copies: when a set replaces itself, their sources lie in the very folder
    // that is replaced here.
    switch (staged.moveTo(plan.folder, plan.replace)) {
    case HeldFolder::Move::Done:
        return SaveResult::Saved;
    case HeldFolder::Move::Taken:
        return SaveResult::Exists;
    case HeldFolder::Move::Failed:
        break;
    }
    return SaveResult::Failed;
}

} // namespace recorder
