#include "recorder/set_rules.h"

#include "board/words.h"
#include "folder/scan.h"
#include "folder/sets.h"
#include "platform/paths.h"

#include <QDir>

namespace recorder {

namespace {

// A text Qt holds that has no UTF-8 form holds a lone surrogate.
bool hasUtf8Form(const QString &text)
{
    return text.isValidUtf16();
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The longest file name the folder can hold, in bytes.
constexpr int MaxFileNameBytes = 255;

// Each text's own problem, or, for a good text an earlier good row holds
// already (letter case ignored), `twice` with that row's number.
template <typename Problem>
QStringList rowProblems(const QStringList &texts, Problem problemOf, const QString &twice)
{
    QStringList problems;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString problem = problemOf(texts[i]);
        if (problem.isEmpty() && !texts[i].isEmpty()) {
            for (qsizetype j = 0; j < i; ++j) {
                if (problems[j].isEmpty() && texts[j].compare(texts[i], Qt::CaseInsensitive) == 0) {
                    problem = twice.arg(j + 1);
                    break;
                }
            }
        }
        problems.append(problem);
    }
    return problems;
}

} // namespace

QString setsFolder()
{
    return folder::userSetsFolder();
}

QString setFolder(const QString &name)
{
    return setsFolder() + folder::Delimiter + name;
}

QString setNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę zestawu.");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("Nazwa zestawu nie może zawierać znaku „/”.");
    // On Windows a "\" would lead out of the sets' folder (a\..\..\x).
    if (const QChar c = platform::reservedNameCharacter(name); !c.isNull())
        return QStringLiteral("Nazwa zestawu nie może zawierać znaku „%1”.").arg(c);
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("Nazwa zestawu nie może zaczynać się od kropki.");
    if (name.toUcs4().size() > MaxSetNameLength)
        return QStringLiteral("Nazwa zestawu może mieć najwyżej %1 znaki.").arg(MaxSetNameLength);
    if (!hasUtf8Form(name) || hasControlCharacter(name))
        return QStringLiteral("Nazwa zestawu zawiera niedozwolony znak.");
    return QString();
}

QString recordingName(const QString &syllable)
{
    // "a.wav" would stop the program (one byte before ".wav"); the board
    // takes the part before the first full stop as the syllable.
    if (syllable.toUtf8().size() == 1 && syllable != QLatin1String("I"))
        return syllable + QStringLiteral(".1.wav");
    return syllable + QStringLiteral(".wav");
}

QString syllableOf(const QString &fileName)
{
    // The first dot counts: "ba.2.wav" gives "ba".
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString syllableProblem(const QString &syllable)
{
    if (syllable.isEmpty())
        return QString();
    const QString name = recordingName(syllable);
    // The folder's own rules, as the scan applies them to the saved set.
    QStringList notUtf8;
    if (!hasUtf8Form(name))
        notUtf8.append(name);
    switch (folder::checkNames({name}, notUtf8).kind) {
    case folder::NameOffence::NotUtf8:
        return QStringLiteral("Sylaba zawiera znak, którego nie da się zapisać w UTF-8.");
    case folder::NameOffence::Space:
        return QStringLiteral("Sylaba nie może zawierać spacji.");
    case folder::NameOffence::OneLetter:
        return QStringLiteral("Sylaba z jednej litery bez polskiego znaku może być tylko „I”.");
    case folder::NameOffence::None:
        break;
    }
    // A syllable ends at the first full stop of its file name, and a file
    // name holds no "/".
    if (syllable.contains(QLatin1Char('/')) || syllable.contains(QLatin1Char('.')))
        return QStringLiteral("Sylaba nie może zawierać znaku „/” ani „.”.");
    if (const QChar c = platform::reservedNameCharacter(syllable); !c.isNull())
        return QStringLiteral("Sylaba nie może zawierać znaku „%1”.").arg(c);
    if (hasControlCharacter(syllable))
        return QStringLiteral("Sylaba zawiera niedozwolony znak.");
    if (name.toUtf8().size() > MaxFileNameBytes)
        return QStringLiteral("Sylaba jest za długa.");
    return QString();
}

QStringList syllableProblems(const QStringList &syllables)
{
    return rowProblems(syllables, syllableProblem, QStringLiteral("Ta sylaba jest już w wierszu %1."));
}

QString wordRecordingName(const QString &word)
{
    return word + QStringLiteral(".wav");
}

QString wordSpoken(const QString &word)
{
    return QString(word).remove(QLatin1Char('-'));
}

QString wordProblem(const QString &word)
{
    if (word.isEmpty())
        return QString();
    const QString name = wordRecordingName(word);
    if (!hasUtf8Form(name))
        return QStringLiteral("Wyraz zawiera znak, którego nie da się zapisać w UTF-8.");
    // The name holds the word whole: a full stop would end it early.
    if (word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('.')))
        return QStringLiteral("Wyraz nie może zawierać znaku „/” ani „.”.");
    if (const QChar c = platform::reservedNameCharacter(word); !c.isNull())
        return QStringLiteral("Wyraz nie może zawierać znaku „%1”.").arg(c);
    switch (words::nameFault(name)) {
    case words::NameFault::Space:
        return QStringLiteral("Wyraz nie może zawierać spacji.");
    case words::NameFault::OneSyllable:
        return QStringLiteral("Oddziel sylaby wyrazu znakiem „-”, np. „ma-ma”.");
    case words::NameFault::EmptySyllable:
        return QStringLiteral("Każdy znak „-” musi stać między dwiema sylabami.");
    case words::NameFault::NotRecording:
    case words::NameFault::None:
        break;
    }
    if (hasControlCharacter(word))
        return QStringLiteral("Wyraz zawiera niedozwolony znak.");
    if (name.toUtf8().size() > MaxFileNameBytes)
        return QStringLiteral("Wyraz jest za długi.");
    return QString();
}

QStringList wordProblems(const QStringList &words)
{
    return rowProblems(words, wordProblem, QStringLiteral("Ten wyraz jest już w wierszu %1."));
}

} // namespace recorder
