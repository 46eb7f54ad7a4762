#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcInstance, "mirvo.host.instance")

namespace mirvo::host {

namespace {

constexpr QByteArrayView showRequest = "show\n";
constexpr QByteArrayView showAnswer = "ok\n";

// A socket path must stay short; a long data folder gets a per-folder name in /tmp.
QString serverNameFor(const QString& dataFolder)
{
    const QString inFolder = QDir(dataFolder).filePath(QStringLiteral("mirvo.sock"));
    if (QFile::encodeName(inFolder).size() < 100)
        return inFolder;
    const QByteArray digest
        = QCryptographicHash::hash(QFile::encodeName(dataFolder), QCryptographicHash::Sha256);
    return QStringLiteral("mirvo-") + QString::fromLatin1(digest.toHex().left(24));
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_lock(QDir(dataFolder).filePath(QStringLiteral("mirvo.lock")))
    , m_serverName(serverNameFor(dataFolder))
{
    m_lock.setStaleLockTime(0); // stale only when its process is gone, however old
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    if (m_lock.tryLock(0)) {
        if (!listen())
            qCWarning(lcInstance).noquote() << "cannot listen for later starts:" << m_server->errorString();
        return Claim::Primary;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        // No lock can be had at all (a read-only folder): run, the store will say why.
        qCWarning(lcInstance) << "cannot use the instance lock; running anyway";
        return Claim::Primary;
    }
    return askToShow(patience) ? Claim::HandedOver : Claim::NoAnswer;
}

bool SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverName); // left by a process that was killed
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) == showRequest) {
                    socket->write(showAnswer.data(), showAnswer.size());
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return m_server->listen(m_serverName);
}

bool SingleInstance::askToShow(std::chrono::milliseconds patience) const
{
    const QDeadlineTimer deadline(patience);
    // The running process may still be starting: try again until it listens.
    do {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(500)) {
            socket.write(showRequest.data(), showRequest.size());
            socket.waitForBytesWritten(1000);
            while (!socket.canReadLine()
                && socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 100))))
                ;
            if (socket.readLine(64) == showAnswer)
                return true;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace mirvo::host
