/*
 * Keeps children, rounds and answers in an SQLite database through one connection and reads them
 * back as sessions, shares and CSV. open() sets the journal, turns on foreign keys and makes the
 * tables; while db_ is null, writes return false and reads come back empty, or as the bare header
 * line for CSV. write() stores a round with its answers in one transaction, and the readers join
 * the tables again by the child's name. Removing a child relies on the foreign keys that open()
 * turned on. Times are stored as UTC text of fixed width, so sorting the text sorts by time.
 */
#include "materials/record_store.h"

#include "folder/scan.h"
#include "platform/paths.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <sqlite3.h>

namespace record {

namespace {

// A prepared statement that finalises itself.
class Query {
public:
    Query(sqlite3 *db, const char *sql)
    {
        // On failure stmt_ is null: step() then reports an error, and finalising a null statement
        // does nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Query &bind(int i, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, as `utf8` is gone when bind()
        // returns. Parameters count from 1, the columns of text() and integer() from 0.
        sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query &bind(int i, qint64 value)
    {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    QString text(int i) const
    {
        // The bytes belong to the statement and last only until its next step, so they are copied
        // into a QString.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i)),
                                 sqlite3_column_bytes(stmt_, i));
    }
    qint64 integer(int i) const { return sqlite3_column_int64(stmt_, i); }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

// IF NOT EXISTS lets open() run this on every start, on a new file or an old one. Deleting a child
// deletes its rounds, and those their answers, but SQLite follows ON DELETE CASCADE only while
// foreign_keys is on for the connection.
const char *const Schema = R"(
CREATE TABLE IF NOT EXISTS children (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS rounds (
  id INTEGER PRIMARY KEY,
  child INTEGER NOT NULL REFERENCES children(id) ON DELETE CASCADE,
  ended TEXT NOT NULL,
  set_name TEXT NOT NULL,
  folder TEXT NOT NULL,
  step TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS answers (
  round INTEGER NOT NULL REFERENCES rounds(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  syllable TEXT NOT NULL,
  first_time INTEGER NOT NULL,
  wrong_presses INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS rounds_by_child ON rounds(child, ended);
CREATE INDEX IF NOT EXISTS answers_by_round ON answers(round);
)";

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
    // a"b,c becomes "a""b,c".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString isoTime(const QDateTime &when)
{
    // The text ends in Z and has one width, so ORDER BY on it follows time even across a change of
    // clock or time zone.
    return when.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QString defaultPath()
{
    return platform::userDataFolder() + QStringLiteral("/kirela/dziennik.sqlite");
}

QString childNameProblem(const QString &name)
{
    // The checks look at the trimmed name, but only the verdict is returned; a caller that stores
    // the name has to trim it itself.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Podaj imię dziecka.");
    // size() counts UTF-16 units. As surrogates are refused below, an accepted name has one unit
    // per code point.
    if (trimmed.size() > MaxChildName)
        return QStringLiteral("Imię może mieć najwyżej %1 znaki.").arg(MaxChildName);
    // Refusing surrogates rules out every character beyond U+FFFF, such as emoji.
    for (QChar c : trimmed)
        if (c.category() == QChar::Other_Control || c.isSurrogate())
            return QStringLiteral("Imię zawiera niedozwolony znak.");
    return QString();
}

Store::~Store()
{
    sqlite3_close(db_);
}

bool Store::exec(const char *sql) const
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Store::open(const QString &path, bool create, QString *error)
{
    const auto fail = [&](const QString &why) {
        // SQLite may hand back a handle even when opening fails, and it has to be closed. With db_
        // null again isOpen() is false and open() can be retried.
        sqlite3_close(db_);
        db_ = nullptr;
        if (error)
            *error = why;
        return false;
    };
    if (create && !QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("Nie można utworzyć katalogu dziennika."));
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    // SQLite takes the name in UTF-8 on every system (never in Windows'
    // ANSI code page).
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK)
        return fail(create ? QStringLiteral("Nie można otworzyć dziennika „%1”.").arg(path)
                           : QStringLiteral("Nie ma jeszcze dziennika."));
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // The journal ahead of the file: a write cut short leaves the file as it
    // was before that transaction.
    if (!exec("PRAGMA journal_mode=WAL;") || !exec("PRAGMA synchronous=FULL;")
        || !exec("PRAGMA foreign_keys=ON;") || !exec(Schema))
        return fail(QStringLiteral("Plik dziennika „%1” jest uszkodzony.").arg(path));
    return true;
}

bool Store::write(const Round &round, const std::function<void(int)> &afterAnswer)
{
    // IMMEDIATE takes the write lock here, so waiting for another writer happens before any row is
    // added. A round without answers is refused; the inner joins of the readers would not show it.
    if (!db_ || round.answers.isEmpty() || !exec("BEGIN IMMEDIATE;"))
        return false;
    const auto rollback = [this] {
        exec("ROLLBACK;");
        return false;
    };
    {
        // A child already known is left as it is, and the step still ends in SQLITE_DONE.
        Query child(db_, "INSERT OR IGNORE INTO children(name) VALUES (?1);");
        if (child.bind(1, round.child).step() != SQLITE_DONE)
            return rollback();
    }
    {
        // The id is looked up by name, since an ignored insert above does not set the last row id.
        Query add(db_, "INSERT INTO rounds(child, ended, set_name, folder, step) "
                       "SELECT id, ?2, ?3, ?4, ?5 FROM children WHERE name = ?1;");
        add.bind(1, round.child).bind(2, isoTime(round.when)).bind(3, round.set).bind(4, round.folder).bind(5, round.step);
        if (add.step() != SQLITE_DONE)
            return rollback();
    }
    // Taken before the answers go in, as each of their inserts moves the last row id on.
    const qint64 id = sqlite3_last_insert_rowid(db_);
    for (qsizetype i = 0; i < round.answers.size(); ++i) {
        const Answer &a = round.answers[i];
        Query answer(db_, "INSERT INTO answers(round, position, syllable, first_time, wrong_presses) "
                          "VALUES (?1, ?2, ?3, ?4, ?5);");
        answer.bind(1, id).bind(2, qint64(i)).bind(3, a.syllable).bind(4, qint64(a.firstTime)).bind(5, qint64(a.wrongPresses));
        if (answer.step() != SQLITE_DONE)
            return rollback();
        if (afterAnswer)
            afterAnswer(int(i));
    }
    // A COMMIT that fails can leave the transaction open, and the next BEGIN would then fail;
    // hence the rollback.
    return exec("COMMIT;") || rollback();
}

QStringList Store::children() const
{
    QStringList names;
    if (!db_)
        return names;
    Query q(db_, "SELECT name FROM children;");
    while (q.step() == SQLITE_ROW)
        names << q.text(0);
    // Sorted here because SQLite compares bytes by default, which would put "Łucja" after "Zofia".
    const QCollator collator(folder::listLocale());
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

QList<Session> Store::sessions(const QString &child) const
{
    QList<Session> list;
    if (!db_)
        return list;
    // first_time is 0 or 1, so its sum counts the syllables found at once and COUNT gives the size
    // of the round. The id settles the order of rounds that ended in the same millisecond.
    Query q(db_, "SELECT r.ended, r.set_name, r.step, SUM(a.first_time), COUNT(a.syllable) "
                 "FROM rounds r JOIN children c ON c.id = r.child JOIN answers a ON a.round = r.id "
                 "WHERE c.name = ?1 GROUP BY r.id ORDER BY r.ended DESC, r.id DESC;");
    q.bind(1, child);
    while (q.step() == SQLITE_ROW)
        list.append({QDateTime::fromString(q.text(0), Qt::ISODateWithMs), q.text(1), q.text(2), int(q.integer(3)),
                     int(q.integer(4))});
    return list;
}

QList<Share> Store::shares(const QString &child, int count) const
{
    QList<Share> list;
    if (!db_)
        return list;
    // LIMIT cuts rounds, not answers: with `count` 5 all answers of the five latest rounds are
    // summed, and a syllable that none of them sought is not listed.
    Query q(db_, "SELECT a.syllable, SUM(a.first_time), COUNT(*) FROM answers a WHERE a.round IN ("
                 "  SELECT r.id FROM rounds r JOIN children c ON c.id = r.child WHERE c.name = ?1 "
                 "  ORDER BY r.ended DESC, r.id DESC LIMIT ?2) GROUP BY a.syllable;");
    q.bind(1, child).bind(2, qint64(count));
    while (q.step() == SQLITE_ROW)
        list.append({q.text(0), int(q.integer(1)), int(q.integer(2))});
    // Example: 2 of 3 against 3 of 5 compares 2*5=10 with 3*3=9, so 3 of 5 is the weaker and comes
    // first. With 1 of 2 and 2 of 4 both products are 4, and the syllable sought 4 times leads.
    // The products are 64-bit so that they cannot overflow.
    std::sort(list.begin(), list.end(), [](const Share &a, const Share &b) {
        // Compared as fractions, exactly.
        const qint64 left = qint64(a.firstTime) * b.sought, right = qint64(b.firstTime) * a.sought;
        if (left != right)
            return left < right;
        if (a.sought != b.sought)
            return a.sought > b.sought;
        return a.syllable < b.syllable;
    });
    return list;
}

QString Store::csv(const QString &child) const
{
    QString out = QStringLiteral("data,zestaw,ćwiczenie,sylaba,za pierwszym razem,pomyłki\n");
    if (!db_)
        return out;
    Query q(db_, "SELECT r.ended, r.set_name, r.step, a.syllable, a.first_time, a.wrong_presses "
                 "FROM rounds r JOIN children c ON c.id = r.child JOIN answers a ON a.round = r.id "
                 "WHERE c.name = ?1 ORDER BY r.ended, r.id, a.position;");
    q.bind(1, child);
    while (q.step() == SQLITE_ROW) {
        // Stored in UTC, shown in the local time of the machine that exports.
        const QDateTime when = QDateTime::fromString(q.text(0), Qt::ISODateWithMs).toLocalTime();
        out += QStringList{when.toString(QStringLiteral("yyyy-MM-dd HH:mm")), csvField(q.text(1)), csvField(q.text(2)),
                           csvField(q.text(3)), q.integer(4) ? QStringLiteral("tak") : QStringLiteral("nie"),
                           QString::number(q.integer(5))}
                   .join(QLatin1Char(','))
               + QLatin1Char('\n');
    }
    return out;
}

bool Store::removeChild(const QString &child)
{
    if (!db_)
        return false;
    // This one row is enough, as the cascades take the rounds and answers. An unknown name also
    // ends in SQLITE_DONE, so true means that nothing of the child is left, not that there was
    // something.
    Query q(db_, "DELETE FROM children WHERE name = ?1;");
    return q.bind(1, child).step() == SQLITE_DONE;
}

bool Store::integrityOk() const
{
    if (!db_)
        return false;
    Query q(db_, "PRAGMA integrity_check;");
    return q.step() == SQLITE_ROW && q.text(0) == QLatin1String("ok");
}

} // namespace record
