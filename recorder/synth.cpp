#include "recorder/synth.h"

#include "recorder/take.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace recorder {

namespace {
// How often a running synthesis looks at its limit and at a cancel.
constexpr int Step = 20;
} // namespace

QString synthProgram()
{
    return QStandardPaths::findExecutable(QString::fromLatin1(SynthPackage));
}

Synthesis synthesize(const QString &syllable, const QString &workFolder, const std::atomic<bool> *cancel,
                     int limitMs)
{
    using Outcome = Synthesis::Outcome;
    const QString program = synthProgram();
    if (program.isEmpty())
        return {};
    QTemporaryFile wav(workFolder + QStringLiteral("/.synth-XXXXXX.wav"));
    if (!wav.open())
        return {};
    wav.close();
    QElapsedTimer clock;
    clock.start();
    // The text goes in on standard input, so that a syllable beginning with
    // "-" is never taken for an option. No shell is involved.
    QProcess speak;
    speak.setProgram(program);
    speak.setArguments({QStringLiteral("-v"), QStringLiteral("pl"), QStringLiteral("-s"),
                        QStringLiteral("120"), QStringLiteral("-p"), QStringLiteral("50"),
                        QStringLiteral("-a"), QStringLiteral("100"), QStringLiteral("--stdin"),
                        QStringLiteral("-w"), wav.fileName()});
    speak.setStandardOutputFile(QProcess::nullDevice());
    speak.setStandardErrorFile(QProcess::nullDevice());
    speak.start();
    if (!speak.waitForStarted(limitMs))
        return {};
    speak.write(spokenText(syllable).toUtf8());
    speak.closeWriteChannel();
    // Waits in short steps, so that a cancel is seen at once.
    while (speak.state() != QProcess::NotRunning && !speak.waitForFinished(Step)) {
        const bool cancelled = cancel && cancel->load();
        if (cancelled || clock.elapsed() >= limitMs) {
            speak.kill();
            speak.waitForFinished(1000);
            return {cancelled ? Outcome::Cancelled : Outcome::TimedOut, {}};
        }
    }
    if (speak.exitStatus() != QProcess::NormalExit || speak.exitCode() != 0)
        return {};
    std::vector<float> samples = readRecording(wav.fileName());
    if (samples.empty())
        return {};
    return {Outcome::Spoken, std::move(samples)};
}

QString spokenText(const QString &syllable)
{
    if (syllable == QLatin1String("y") || syllable == QLatin1String("Y"))
        return QStringLiteral("[['y]]");
    return syllable;
}

} // namespace recorder
