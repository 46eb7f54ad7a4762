#include "updates/updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace mirvo::host {

namespace {

QString installerPath;
QString restartProgram;

void startAgain()
{
    QProcess::startDetached(restartProgram, {});
}

} // namespace

QString runningProgram()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

// The package is the installer: saved (atomically) to the temporary folder and started
// without a shell. It waits for this process to end before it replaces the files.
QString installPackage(const QByteArray& package, const QString&, const QString& version)
{
    const QString path = QDir::temp().filePath(QStringLiteral("Mirvo-%1-setup.exe").arg(version));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.commit())
        return QStringLiteral("cannot save the installer: %1").arg(file.errorString());
    if (!QProcess::startDetached(path, {QStringLiteral("/P"), QStringLiteral("/R")}))
        return QStringLiteral("cannot start the installer %1").arg(path);
    installerPath = path;
    return {};
}

void restartApplication()
{
    // The installer started by installPackage starts Mirvo again when it has finished.
    if (installerPath.isEmpty()) {
        restartProgram = runningProgram();
        qAddPostRoutine(startAgain);
    }
    QCoreApplication::exit(0);
}

} // namespace mirvo::host
