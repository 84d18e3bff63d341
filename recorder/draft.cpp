#include "recorder/draft.h"

#include "folder/scan.h"
#include "recorder/set_files.h"
#include "recorder/take.h"

#include <QDir>
#include <QFileInfo>

namespace recorder {

const QString NotRecorded = QStringLiteral("Nagraj tę sylabę albo wyczyść pole.");

void Draft::clear()
{
    name_.clear();
    rows_ = {};
    loadedFolder_.clear();
}

QString Draft::nameProblem() const
{
    return setNameProblem(name_);
}

QStringList Draft::syllables() const
{
    QStringList texts;
    for (const DraftRow &r : rows_)
        texts.append(r.syllable);
    return texts;
}

void Draft::setSyllable(int row, const QString &syllable)
{
    rows_[size_t(row)].syllable = syllable;
    const QStringList bad = problems();
    for (int i = 0; i < RowCount; ++i)
        if (!bad[i].isEmpty())
            rows_[size_t(i)].note.clear();
}

void Draft::setTake(int row, std::vector<float> samples, const QString &file)
{
    DraftRow &r = rows_[size_t(row)];
    r.take = std::move(samples);
    r.takeFile = file;
    r.note.clear();
}

void Draft::setNote(int row, const QString &note)
{
    rows_[size_t(row)].note = note;
}

void Draft::load(const QString &folder, const std::vector<SavedRecording> &found)
{
    loadedFolder_ = folder;
    rows_ = {};
    for (size_t i = 0; i < found.size() && i < rows_.size(); ++i) {
        DraftRow &r = rows_[i];
        r.savedFile = found[i].file;
        r.savedSyllable = found[i].syllable;
        r.savedFrames = found[i].frames;
        r.syllable = found[i].syllable;
    }
}

bool Draft::hasRecording(int row) const
{
    const DraftRow &r = rows_[size_t(row)];
    return !r.take.empty() || (!r.savedFile.isEmpty() && r.syllable == r.savedSyllable);
}

QString Draft::shownLength(int row) const
{
    const DraftRow &r = rows_[size_t(row)];
    if (!r.take.empty())
        return recorder::lengthText(std::int64_t(r.take.size()));
    if (hasRecording(row) && r.savedFrames >= 0)
        return recorder::lengthText(r.savedFrames);
    return QString();
}

QStringList Draft::problems() const
{
    return syllableProblems(syllables());
}

QString Draft::message(int row) const
{
    const QString problem = problems()[row];
    if (!problem.isEmpty())
        return problem;
    const DraftRow &r = rows_[size_t(row)];
    if (!r.note.isEmpty())
        return r.note;
    if (!r.syllable.isEmpty() && !hasRecording(row))
        return NotRecorded;
    return QString();
}

bool Draft::mayBeSaved() const
{
    if (!nameProblem().isEmpty())
        return false;
    const QStringList bad = problems();
    bool any = false;
    for (int i = 0; i < RowCount; ++i) {
        if (!bad[i].isEmpty())
            return false;
        if (rows_[size_t(i)].syllable.isEmpty())
            continue;
        // A syllable typed without a recording would be lost at "Zapisz".
        if (!hasRecording(i))
            return false;
        any = true;
    }
    return any;
}

bool Draft::holdsOwnWork() const
{
    for (const DraftRow &r : rows_)
        if (!r.take.empty() || (!r.syllable.isEmpty() && r.syllable != r.savedSyllable))
            return true;
    return false;
}

std::vector<int> Draft::rowsWithoutRecording() const
{
    std::vector<int> out;
    const QStringList bad = problems();
    for (int i = 0; i < RowCount; ++i)
        if (!rows_[size_t(i)].syllable.isEmpty() && bad[i].isEmpty() && !hasRecording(i))
            out.push_back(i);
    return out;
}

SavePlan Draft::savePlan() const
{
    SavePlan plan;
    plan.folder = setFolder(name_);
    plan.replace = plan.folder == loadedFolder_;
    for (int i = 0; i < RowCount; ++i) {
        const DraftRow &r = rows_[size_t(i)];
        if (r.syllable.isEmpty() || !hasRecording(i))
            continue;
        const QString target = plan.folder + folder::Delimiter + recordingName(r.syllable);
        if (!r.take.empty())
            plan.writes.push_back({target, r.take});
        else
            plan.copies.push_back({r.savedFile, target});
    }
    return plan;
}

bool Draft::hasTakes() const
{
    for (const DraftRow &r : rows_)
        if (!r.take.empty())
            return true;
    return false;
}

std::vector<SavedRecording> readSet(const QString &folder)
{
    std::vector<SavedRecording> found;
    const QStringList names = folder::listRecordings(folder);
    for (const QString &name : names.mid(0, RowCount)) {
        const QString file = folder + folder::Delimiter + name;
        found.push_back({file, syllableOf(name), recordingFrames(file)});
    }
    return found;
}

QString stagingPrefix(const QString &folder)
{
    return QLatin1Char('.') + QFileInfo(folder).fileName() + QLatin1Char('.');
}

SaveResult carryOut(const SavePlan &plan)
{
    const QString parent = QFileInfo(plan.folder).path();
    const QString prefix = stagingPrefix(plan.folder);
    if (!QDir().mkpath(parent))
        return SaveResult::Failed;
    removeUnheld(parent, prefix);
    HeldFolder staged(parent, prefix, 0755);
    if (!staged.isValid())
        return SaveResult::Failed;
    const auto inStaged = [&](const QString &target) {
        return staged.path() + folder::Delimiter + QFileInfo(target).fileName();
    };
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
