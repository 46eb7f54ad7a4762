/*
 * Asks the shell for the roaming per-user folder and places the app's own folder below it.
 */
#include "platform/datafolder.h"

#include <QDir>
#include <shlobj.h>

namespace mirvo::platform {

QString dataFolder()
{
    PWSTR path = nullptr;
    QString base;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        base = QString::fromWCharArray(path);
    // Needed whether or not the call succeeded; freeing null does nothing.
    CoTaskMemFree(path);
    if (base.isEmpty())
        base = qEnvironmentVariable("APPDATA");
    return QDir::cleanPath(base + u'/' + QLatin1StringView(appIdentifier));
}

QString ensureDataFolder()
{
    const QString folder = dataFolder();
    return QDir().mkpath(folder) ? folder : QString();
}

} // namespace mirvo::platform
