/*
 * Replaces the program file with a downloaded package and starts the program again. The package is
 * written to a temporary file beside the target, flushed to disk and renamed into place. A restart
 * records the program and its arguments in namespace-level variables first, because the new
 * process is spawned from a post routine, when the application object can no longer be asked.
 */
#include "updates/updater.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace mirvo::host {

namespace {

QString systemError(const QString& what)
{
    // Reads errno, so it must run before any cleanup call that could overwrite it.
    return QStringLiteral("%1: %2 (errno %3)").arg(what, QString::fromLocal8Bit(strerror(errno))).arg(errno);
}

// What restartApplication starts once the application object is gone.
QByteArray restartProgram;
QList<QByteArray> restartArguments;

void startAgain()
{
    // The pointers borrow the stored byte arrays, and the list must end with a null.
    std::vector<char*> argv;
    argv.push_back(restartProgram.data());
    for (QByteArray& argument : restartArguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn(&pid, restartProgram.constData(), nullptr, nullptr, argv.data(), environ);
}

} // namespace

QString runningProgram()
{
    // An AppImage runs from a mount; the file to replace is the image itself.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty())
        return appImage;
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

QString installPackage(const QByteArray& package, const QString& target, const QString&)
{
    const QByteArray path = QFile::encodeName(target);
    struct stat current
    {
    };
    // Keeps the permissions of the file being replaced: 0100755 & 07777 is 0755, also the default
    // when there is none.
    const mode_t mode = ::stat(path.constData(), &current) == 0 ? (current.st_mode & 07777) : 0755;

    // Written next to the target and renamed over it: the program is never half written.
    QByteArray temporary = path + ".update-XXXXXX";
    // mkstemp fills in the X's in place. The same folder means the same file system, which rename
    // requires.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return systemError(QStringLiteral("cannot write next to %1").arg(target));
    qsizetype written = 0;
    while (written < package.size()) {
        // A write may take fewer bytes than offered, so the loop continues from where it stopped.
        const ssize_t n = ::write(fd, package.constData() + written, size_t(package.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // Flushed before the rename, so that the program's name does not point to data still missing
    // from disk after a crash.
    const bool complete = written == package.size() && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const QString writeError = complete ? QString() : systemError(QStringLiteral("cannot write the update"));
    ::close(fd);
    if (!complete) {
        ::unlink(temporary.constData());
        return writeError;
    }
    if (::rename(temporary.constData(), path.constData()) != 0) {
        const QString error = systemError(QStringLiteral("cannot replace %1").arg(target));
        ::unlink(temporary.constData());
        return error;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

void restartApplication()
{
    restartProgram = QFile::encodeName(runningProgram());
    restartArguments.clear();
    const QStringList arguments = QCoreApplication::arguments();
    // Argument 0 is skipped because startAgain puts the program first itself.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        restartArguments.append(QFile::encodeName(arguments[i]));
    // After the application object is gone, and with it the single-instance lock.
    qAddPostRoutine(startAgain);
    QCoreApplication::exit(0);
}

} // namespace mirvo::host
