// A stand-in for a browser: writes each argument it is given on a line of
// its own into a file named after its process, "run.<pid>", in the folder
// that KIRELA_OPENER_OUT names. The file appears whole: it is written under
// another name first.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const QDir out(qEnvironmentVariable("KIRELA_OPENER_OUT"));
    const QString name = QStringLiteral("run.%1").arg(QCoreApplication::applicationPid());
    QFile file(out.filePath(name + QStringLiteral(".tmp")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString &argument : arguments)
        file.write(argument.toUtf8() + '\n');
    file.close();
    return file.rename(out.filePath(name)) ? 0 : 1;
}
