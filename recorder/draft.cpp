#include "recorder/draft.h"

#include "folder/scan.h"
#include "recorder/set_files.h"
#include "recorder/take.h"

#include <QFile>

namespace recorder {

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
    return problem.isEmpty() ? rows_[size_t(row)].note : problem;
}

bool Draft::mayBeSaved() const
{
    if (!nameProblem().isEmpty())
        return false;
    const QStringList bad = problems();
    bool anyGood = false;
    for (int i = 0; i < RowCount; ++i) {
        if (!bad[i].isEmpty())
            return false;
        if (!rows_[size_t(i)].syllable.isEmpty() && hasRecording(i))
            anyGood = true;
    }
    return anyGood;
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
    QStringList targets;
    for (int i = 0; i < RowCount; ++i) {
        const DraftRow &r = rows_[size_t(i)];
        if (r.syllable.isEmpty() || !hasRecording(i))
            continue;
        const QString target = plan.folder + folder::Delimiter + recordingName(r.syllable);
        targets.append(target);
        if (!r.take.empty())
            plan.writes.push_back({target, r.take});
        else if (r.savedFile != target)
            plan.copies.push_back({r.savedFile, target});
    }
    // A recording of this set that no row keeps goes, once all is written.
    if (plan.folder == loadedFolder_) {
        for (const DraftRow &r : rows_)
            if (!r.savedFile.isEmpty() && !targets.contains(r.savedFile))
                plan.removals.append(r.savedFile);
    }
    return plan;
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

bool carryOut(const SavePlan &plan)
{
    if (!makeSetFolder(plan.folder))
        return false;
    // A copy reads a recording of the set that a new take may replace. A
    // source that cannot be read fails the save: no empty recording is
    // written in its place.
    for (const SavePlan::Copy &c : plan.copies) {
        const std::vector<float> samples = readRecording(c.source);
        if (samples.empty() || !writeTake(c.target, samples))
            return false;
    }
    for (const SavePlan::Write &w : plan.writes)
        if (!writeTake(w.target, w.take))
            return false;
    for (const QString &file : plan.removals)
        QFile::remove(file);
    return true;
}

} // namespace recorder
