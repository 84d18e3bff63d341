#include "recorder/synth.h"

#include "recorder/take.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace recorder {

QString synthProgram()
{
    return QStandardPaths::findExecutable(QString::fromLatin1(SynthPackage));
}

std::vector<float> synthesize(const QString &syllable, const QString &workFolder)
{
    const QString program = synthProgram();
    if (program.isEmpty())
        return {};
    QTemporaryFile wav(workFolder + QStringLiteral("/.synth-XXXXXX.wav"));
    if (!wav.open())
        return {};
    wav.close();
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
    if (!speak.waitForStarted(10000))
        return {};
    speak.write(spokenText(syllable).toUtf8());
    speak.closeWriteChannel();
    if (!speak.waitForFinished(30000)) {
        speak.kill();
        speak.waitForFinished(1000);
        return {};
    }
    if (speak.exitStatus() != QProcess::NormalExit || speak.exitCode() != 0)
        return {};
    return readRecording(wav.fileName());
}

QString spokenText(const QString &syllable)
{
    if (syllable == QLatin1String("y") || syllable == QLatin1String("Y"))
        return QStringLiteral("[['y]]");
    return syllable;
}

} // namespace recorder
