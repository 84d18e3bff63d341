#pragma once
// The child's record ("Dziennik"): each round a child plays, per syllable,
// kept in one SQLite file in WAL mode, each round in one transaction, so
// that a program killed in the middle of a round loses that round alone.
// One Store is one connection; use it from one thread at a time.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace record {

// The record's file: kirela/dziennik.sqlite in the user's data folder
// ($XDG_DATA_HOME, by default ~/.local/share).
QString defaultPath();

// How many of the latest sessions the shares are taken over.
inline constexpr int ShareSessions = 5;
// How long a child's name may be.
inline constexpr int MaxChildName = 64;

// What is wrong with a child's name as typed, or empty when it may be used.
QString childNameProblem(const QString &name);

struct Answer {
    QString syllable;
    bool firstTime = false;
    int wrongPresses = 0;
};

// One round: the child, when it ended, the set (its name and folder), the
// step and every syllable sought.
struct Round {
    QString child;
    QDateTime when;
    QString set;
    QString folder;
    QString step;
    QList<Answer> answers;
};

// A session as the window lists it: one round.
struct Session {
    QDateTime when;
    QString set;
    QString step;
    int firstTime = 0;
    int size = 0;
};

// A syllable's share found at the first time over the latest sessions that
// sought it.
struct Share {
    QString syllable;
    int firstTime = 0;
    int sought = 0;
    double share() const { return sought ? double(firstTime) / sought : 0; }
};

class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens `path`, making the file and its tables when missing (and its
    // folder when `create`); without `create` a missing file is not made
    // and open() fails. On failure returns false with a Polish message.
    bool open(const QString &path, bool create, QString *error = nullptr);
    bool isOpen() const { return db_ != nullptr; }

    // Writes the round in one transaction; `afterAnswer`, when given, runs
    // after each syllable's row inside it (tests stop the process there).
    bool write(const Round &round, const std::function<void(int)> &afterAnswer = {});

    // The children with a record, in Polish order.
    QStringList children() const;
    // The child's sessions, the latest first.
    QList<Session> sessions(const QString &child) const;
    // Per syllable, over the child's latest `count` sessions, the weakest
    // first (lowest share, then the most sought, then by name).
    QList<Share> shares(const QString &child, int count = ShareSessions) const;
    // Every answer of the child as CSV (a header line, then one line per
    // syllable of each round, oldest first).
    QString csv(const QString &child) const;
    // Removes everything of the child.
    bool removeChild(const QString &child);
    // Whether the file passes SQLite's own check.
    bool integrityOk() const;

private:
    bool exec(const char *sql) const;
    sqlite3 *db_ = nullptr;
};

} // namespace record
