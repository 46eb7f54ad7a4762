#pragma once

#include <chrono>
#include <memory>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace mirvo::host {

// One running Mirvo per user. The first start holds a lock file in the data folder and
// listens on a local socket there; a later start asks it to show its main window and
// ends. A lock left by a process that no longer runs is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        Primary, // this process runs Mirvo
        HandedOver, // the running one was asked to show itself
        NoAnswer, // another process holds the lock but does not answer
    };

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most `patience` while a just-started primary gets ready to listen.
    [[nodiscard]] Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(5));

    [[nodiscard]] QString serverName() const { return m_serverName; }

signals:
    void activationRequested();

private:
    bool listen();
    bool askToShow(std::chrono::milliseconds patience) const;

    QLockFile m_lock;
    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace mirvo::host
