/*
 * Runs one child to its end and turns each outcome into the fields of a ProcessRun: not started,
 * killed after the time limit, crashed or ended normally.
 */
#include "support/process.h"

namespace testsupport {

ProcessRun runProcess(const QString &program, const QStringList &arguments,
                      const ProcessOptions &options)
{
    QProcess p;
    p.setProcessEnvironment(options.environment);
    if (!options.workingFolder.isEmpty())
        p.setWorkingDirectory(options.workingFolder);
    if (options.forwardErrors)
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    ProcessRun r;
    r.started = p.waitForStarted();
    if (!r.started) {
        r.error = p.errorString();
        return r;
    }
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        // Reaps the killed child before `p` is destroyed; what it printed is not kept, so `out`
        // and `err` stay empty.
        p.waitForFinished();
        return r;
    }
    r.finished = true;
    r.how = p.exitStatus();
    // A crash has no meaningful exit code, so status stays -1.
    if (r.how == QProcess::NormalExit)
        r.status = p.exitCode();
    r.out = printedText(p.readAllStandardOutput());
    r.err = printedText(p.readAllStandardError());
    return r;
}

} // namespace testsupport
