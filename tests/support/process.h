#pragma once
// The one child-process runner of the tests: starts a program, waits for
// its end (killing it when it takes too long) and keeps what it printed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

// A child's printed text. On Windows the C library ends each line it prints
// with "\r\n"; the tests read "\n" on every system.
inline QString printedText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
#if defined(Q_OS_WIN)
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
#endif
    return text;
}

struct ProcessRun {
    bool started = false;
    QString error; // why it did not start
    bool finished = false; // ended on its own within the time allowed
    QProcess::ExitStatus how = QProcess::CrashExit;
    int status = -1; // the exit status of a normal end, otherwise -1
    QString out;
    QString err; // empty when the errors were forwarded
    // The lines of `out` (its ends already "\n", see printedText()), empty
    // ones left out.
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

struct ProcessOptions {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString workingFolder; // this process's own when empty
    int timeoutMs = 120000;
    bool forwardErrors = false; // the child's standard error goes to ours
};

ProcessRun runProcess(const QString &program, const QStringList &arguments,
                      const ProcessOptions &options = {});

} // namespace testsupport
