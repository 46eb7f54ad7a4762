/*
 * Subtracts the creation time the system recorded for this process from the present system time,
 * both as FILETIME values; -1 means the times could not be read.
 */
#include "platform/processclock.h"

#include <windows.h>

namespace mirvo::platform {

qint64 millisecondsSinceProcessStart()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto value
        = [](const FILETIME& time) { return (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    return (value(now) - value(created)) / 10000; // 100 ns units
}

} // namespace mirvo::platform
