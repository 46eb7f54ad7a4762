#include "platform/datafolder.h"

#include <QDir>

namespace mirvo::platform {

QString dataFolder()
{
    // XDG: a relative XDG_CONFIG_HOME is invalid and must be ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + u'/' + QLatin1StringView(appIdentifier));
}

QString ensureDataFolder()
{
    const QString folder = dataFolder();
    return QDir().mkpath(folder) ? folder : QString();
}

} // namespace mirvo::platform
