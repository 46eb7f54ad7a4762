#pragma once

#include <ctime>
#include <QByteArray>
#include <QtGlobal>

// Runs the enclosed code with the process's local time zone set to `zone` (a TZ value).
class ScopedZone
{
public:
    explicit ScopedZone(const QByteArray& zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
