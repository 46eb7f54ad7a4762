/*
 * Implements the system calls for desktops that follow the freedesktop conventions. Autostart is a
 * desktop-entry file: setAutostart writes or removes it and autostartEnabled reads it back, both
 * through autostartEntryPath so that they agree on the location. No state is cached, so each query
 * reflects the file as it is on disk. Links go through xdg-open, and Steam is looked for in a
 * fixed list of folders under the home directory.
 */
#include "app/identity.h"
#include "commands/systemplatform.h"
#include "platform/datafolder.h"

#include <filesystem>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mirvo::host::os {

using namespace Qt::StringLiterals;

namespace {

// $XDG_CONFIG_HOME/autostart/<app id>.desktop; a relative XDG_CONFIG_HOME is ignored.
QString autostartEntryPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A value such as "conf" would depend on the working directory, so it falls back to ~/.config
    // just as an unset variable does.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + u"/.config"_s;
    return QDir::cleanPath(
        base + u"/autostart/"_s + QLatin1StringView(platform::appIdentifier) + u".desktop"_s);
}

// One Exec argument: field-code percents doubled, quoted when it holds a reserved
// character, then escaped as a desktop-entry string value.
QString execArgument(const QString& argument)
{
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    QString arg = argument;
    // A single percent would start a field code in Exec, so "50%" is written as "50%%".
    arg.replace(u'%', u"%%"_s);
    // Two layers of escaping apply, quoting first. The path /opt/my $app has a space and a dollar,
    // so it becomes "/opt/my \$app" with its quotes; the pass below then doubles the backslash,
    // giving "/opt/my \\$app". Swapping the layers would leave the quoting's own backslashes
    // unescaped.
    if (std::ranges::any_of(arg, [](QChar c) { return reserved.contains(c); })) {
        QString quoted = u"\""_s;
        for (const QChar c : std::as_const(arg)) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        arg = quoted + u'"';
    }
    QString value;
    for (const QChar c : std::as_const(arg)) {
        switch (c.unicode()) {
        case '\\':
            value += u"\\\\"_s;
            break;
        case '\n':
            value += u"\\n"_s;
            break;
        case '\t':
            value += u"\\t"_s;
            break;
        case '\r':
            value += u"\\r"_s;
            break;
        default:
            value += c;
        }
    }
    return value;
}

// Hidden=true (or GNOME's own switch set to false) turns an entry off without removing it.
bool entryIsHidden(const QByteArray& content)
{
    bool inMainGroup = false;
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // An entry may hold further groups, such as its actions, and a key there must not
            // switch the whole entry off.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inMainGroup || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // Both values are matched exactly, in lower case; anything else leaves the entry counted
        // as on.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
}

} // namespace

bool autostartEnabled()
{
    QFile entry(autostartEntryPath());
    // A directory at that path, or a file that cannot be opened, counts as no entry.
    if (!QFileInfo(entry).isFile() || !entry.open(QIODevice::ReadOnly))
        return false;
    return !entryIsHidden(entry.readAll());
}

std::expected<void, QString> setAutostart(bool enabled, const QString& executable)
{
    const QString path = autostartEntryPath();
    if (!enabled) {
        QFile::remove(path);
        return {};
    }
    const QString program = executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable;
    if (program.isEmpty())
        return std::unexpected(u"cannot find the path of the running program"_s);

    const QString folder = QFileInfo(path).absolutePath();
    std::error_code error;
    // The error_code overload does not throw, and a folder that already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error) {
        return std::unexpected(
            u"cannot create %1: %2"_s.arg(folder, QString::fromLocal8Bit(error.message())));
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves the previous entry intact.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly))
        return std::unexpected(u"cannot write %1: %2"_s.arg(path, entry.errorString()));
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first text is not
    // replaced in turn.
    const QString content = u"[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"_s.arg(
        QString::fromUtf8(productName), execArgument(program));
    entry.write(content.toUtf8());
    // commit also fails when an earlier write did, so this one check covers both.
    if (!entry.commit())
        return std::unexpected(u"cannot write %1: %2"_s.arg(path, entry.errorString()));
    return {};
}

std::expected<void, QString> openWithDefaultHandler(const QString& url)
{
    // Success means only that xdg-open was started; what it does with the address afterwards is
    // not seen here.
    return startDetached(u"xdg-open"_s, {url});
}

std::optional<QString> steamFolder()
{
    const QString home = QDir::homePath();
    const QStringList candidates{home + u"/.steam/steam"_s, home + u"/.local/share/Steam"_s,
        home + u"/.var/app/com.valvesoftware.Steam/.local/share/Steam"_s};
    // Prefer the folder that has signed-in accounts: a native and a Flatpak install may
    // both have left a folder behind.
    for (const QString& folder : candidates) {
        if (QFileInfo(folder + u"/config/loginusers.vdf"_s).isFile())
            return folder;
    }
    // Without an account file the first existing folder is still returned, so the caller reports
    // an unreadable file instead of a missing Steam.
    for (const QString& folder : candidates) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return std::nullopt;
}

} // namespace mirvo::host::os
