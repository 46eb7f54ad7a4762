#pragma once

// Records every message logged while it lives, from any thread, and passes none on.

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace mirvo::testing {

struct LoggedLine
{
    QtMsgType type;
    QString category;
    QString text;
};

class LogCapture
{
public:
    LogCapture()
    {
        {
            QMutexLocker lock(&mutex());
            store().clear();
        }
        m_previous = qInstallMessageHandler(&LogCapture::record);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] QList<LoggedLine> lines() const
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    // The lines of one category, e.g. "mirvo.host".
    [[nodiscard]] QList<LoggedLine> lines(const QString& category) const
    {
        QList<LoggedLine> matching;
        for (const LoggedLine& line : lines()) {
            if (line.category == category)
                matching.append(line);
        }
        return matching;
    }

private:
    static QMutex& mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QList<LoggedLine>& store()
    {
        static QList<LoggedLine> instance;
        return instance;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QMutexLocker lock(&mutex());
        store().append({type, QString::fromUtf8(context.category ? context.category : ""), text});
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace mirvo::testing
