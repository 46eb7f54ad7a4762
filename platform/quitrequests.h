#pragma once

#include <memory>
#include <QObject>

namespace mirvo::platform {

// The system's requests to end the process, turned into a signal on the GUI thread so the
// process can quit as the tray's Quit does, its destructors closing the store and the
// instance lock. Linux: SIGTERM, SIGINT and SIGHUP (a signal ignored at start, as under
// nohup, stays ignored). Windows: console close, Ctrl+C, logoff and shutdown, and the end
// of the session. One object per process; create it after the application object.
class QuitRequests : public QObject
{
    Q_OBJECT

public:
    explicit QuitRequests(QObject* parent = nullptr);
    ~QuitRequests() override;

signals:
    void quitRequested();

private:
    struct Native;
    std::unique_ptr<Native> m_native;
};

} // namespace mirvo::platform
