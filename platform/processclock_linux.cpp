#include "platform/processclock.h"

#include <ctime>
#include <QByteArray>
#include <QFile>
#include <unistd.h>

namespace mirvo::platform {

qint64 millisecondsSinceProcessStart()
{
    // Field 22 of /proc/self/stat: the start in clock ticks after boot. The command name
    // (field 2) may hold spaces and parentheses, so count from its closing parenthesis.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr qsizetype startField = 22 - 3; // the fields after the name start at 3
    bool ok = false;
    const qint64 ticks = fields.value(startField).toLongLong(&ok);
    const long perSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return nowMs - ticks * 1000 / perSecond;
}

} // namespace mirvo::platform
