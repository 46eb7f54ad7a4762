/*
 * Makes one process the primary through a lock file and carries requests to it over a local
 * socket, one text line per connection. claim() takes the lock and then starts the listening; a
 * process that finds the lock held connects instead, writes its line and blocks for the answer,
 * retrying while nobody listens yet. A show request is answered at once and raised as a signal,
 * while an import is parsed, given to the handler and answered when its task ends. Lock and socket
 * name both come from the data folder, so processes meet only when they are given the same one.
 */
#include "app/singleinstance.h"

#include "store/pagebound.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "mirvo.host.instance")

namespace mirvo::host {

namespace {

// The newline is part of both constants because each side compares them with a whole readLine()
// result, which keeps it.
constexpr QByteArrayView showRequest = "show\n";
constexpr QByteArrayView showAnswer = "ok\n";
constexpr QByteArrayView importPrefix = "import ";
// No request is longer: a path and a library name.
constexpr qint64 maxRequest = 16 * 1024;
// Both limits count UTF-16 units. At three UTF-8 bytes each, 4096 + 200 units take 12888 bytes,
// which leaves room within maxRequest for the JSON around them.
constexpr qsizetype maxPath = 4096;
constexpr qsizetype maxLibraryName = 200;

// The category covers tab, newline, NUL, DEL and U+0080 to U+009F.
bool hasControlCharacters(const QString& text)
{
    return std::ranges::any_of(text, [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The socket file is the user's alone; on Linux the peer is checked as well.
bool fromThisUser(const QLocalSocket& socket)
{
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel supplies these credentials, not the peer's own message. A failed query counts as
    // another user.
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// Compact JSON escapes line breaks inside the text, so the newline added here is the only one and
// canReadLine() on the asking side means a whole answer. Exit code 2 with text "no" becomes
// {"exit":2,"text":"no"} and a newline.
QByteArray answerLine(const ImportAnswer& answer)
{
    const QJsonObject object{
        {QStringLiteral("exit"), answer.exitCode}, {QStringLiteral("text"), answer.text}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ImportAnswer> parseAnswer(const QByteArray& line)
{
    // Text that is not JSON gives a null document and so an empty object; the type checks below
    // then cover parse errors as well.
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("exit")).isDouble() || !object.value(QStringLiteral("text")).isString())
        return std::nullopt;
    return ImportAnswer{
        object.value(QStringLiteral("exit")).toInt(), object.value(QStringLiteral("text")).toString()};
}

// A socket path must stay short; a long data folder gets a per-folder name in /tmp.
QString serverNameFor(const QString& dataFolder)
{
    const QString inFolder = QDir(dataFolder).filePath(QStringLiteral("mirvo.sock"));
    // Measured in encoded bytes, because that is how the system limits a socket path: Linux has
    // 108 bytes for it, including the final zero.
    if (QFile::encodeName(inFolder).size() < 100)
        return inFolder;
    // Hashes the folder path exactly as given, so each process must spell it the same way to
    // arrive at the same name. The 24 hex digits kept below are 96 bits of the digest.
    const QByteArray digest
        = QCryptographicHash::hash(QFile::encodeName(dataFolder), QCryptographicHash::Sha256);
    return QStringLiteral("mirvo-") + QString::fromLatin1(digest.toHex().left(24));
}

} // namespace

QByteArray importRequestLine(const ImportRequest& request)
{
    const QJsonObject object{
        {QStringLiteral("file"), request.file}, {QStringLiteral("library"), request.library}};
    return importPrefix.toByteArray() + QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ImportRequest> parseImportRequest(QByteArrayView line)
{
    // The size is tested before any parsing. The server reads at most maxRequest + 1 bytes, so a
    // line that is too long arrives one byte over the limit and ends here.
    if (line.size() > maxRequest || !line.startsWith(importPrefix) || !line.endsWith('\n'))
        return std::nullopt;
    QJsonParseError error{};
    // The seven-byte prefix ends in a space and the line in a newline, so there are at least eight
    // bytes and both cuts stay in range. A bare prefix leaves empty text, which is a parse error.
    const QJsonDocument document
        = QJsonDocument::fromJson(line.sliced(importPrefix.size()).chopped(1).toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue file = object.value(QStringLiteral("file"));
    const QJsonValue library = object.value(QStringLiteral("library"));
    // Exactly these two fields: a missing one reads as undefined and fails isString(), an
    // additional one fails the count.
    if (object.size() != 2 || !file.isString() || !library.isString())
        return std::nullopt;
    ImportRequest request{file.toString(), library.toString()};
    // The path must be absolute because the process that opens it may have another working
    // directory than the one that asked.
    if (request.file.isEmpty() || request.file.size() > maxPath || !QDir::isAbsolutePath(request.file)
        || request.file.contains(QChar(0)) || hasControlCharacters(request.file))
        return std::nullopt;
    // A name of blanks alone is refused, but an accepted name is passed on with its outer blanks
    // untrimmed.
    if (request.library.trimmed().isEmpty() || request.library.size() > maxLibraryName
        || hasControlCharacters(request.library))
        return std::nullopt;
    return request;
}

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_lock(QDir(dataFolder).filePath(QStringLiteral("mirvo.lock")))
    , m_serverName(serverNameFor(dataFolder))
{
    m_lock.setStaleLockTime(0); // stale only when its process is gone, however old
}

SingleInstance::~SingleInstance()
{
    // Null unless claim() got as far as listen(). m_lock is destroyed after this body, so the lock
    // is given up only once the server has stopped listening.
    if (m_server)
        m_server->close();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    if (m_lock.tryLock(0)) {
        // Failing to listen does not cost the primary role, as the lock is already held. Later
        // starts then find nobody to connect to and end with NoAnswer.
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
    // Has to be set before listen(), which applies the access rights when it creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Called only with the lock held, so the name is not taken away from a running primary. On
    // Unix a leftover socket file would make listen() fail.
    QLocalServer::removeServer(m_serverName); // left by a process that was killed
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // The socket frees itself after the connection ends, which can be before an import is
            // done; runImport() therefore holds it through a QPointer.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Waits for a full line, but only up to the limit: 16384 bytes without a newline
                // still wait, 16385 go on and are read as a cut line that no request matches.
                if (!socket->canReadLine() && socket->bytesAvailable() <= maxRequest)
                    return;
                // One request per connection.
                disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
                const QByteArray line = socket->readLine(maxRequest + 1);
                if (line == showRequest) {
                    socket->write(showAnswer.data(), showAnswer.size());
                    emit activationRequested();
                } else if (line.startsWith(importPrefix)) {
                    answerImport(socket, line);
                    return; // the answer comes later
                } else {
                    qCWarning(lcInstance) << "refused a request that is not one";
                }
                // Pending bytes are still written before the connection closes, so the answer
                // above is not lost.
                socket->disconnectFromServer();
            });
        }
    });
    return m_server->listen(m_serverName);
}

// Answers with exit code 2 when the request is turned away before any import starts; runImport()
// uses 1 for an import that threw.
void SingleInstance::answerImport(QLocalSocket* socket, const QByteArray& line)
{
    const std::optional<ImportRequest> request = parseImportRequest(line);
    auto refuse = [socket](const QString& text) {
        socket->write(answerLine({2, text}));
        socket->disconnectFromServer();
    };
    if (!request || !fromThisUser(*socket)) {
        qCWarning(lcInstance) << "refused an import request that is not well formed or not from this user";
        refuse(QStringLiteral("The running Mirvo refused the request."));
        return;
    }
    // The handler is set separately from claim(), so a request can arrive while there is none.
    if (!m_importHandler) {
        refuse(QStringLiteral("The running Mirvo cannot import words."));
        return;
    }
    store::runDetached(
        runImport(QPointer(socket), m_importHandler(*request)), QStringLiteral("word-list import"));
}

// Static and with parameters by value: the coroutine frame owns the pointer and the task, and
// nothing here depends on the SingleInstance or on the caller's variables.
QCoro::Task<> SingleInstance::runImport(QPointer<QLocalSocket> socket, QCoro::Task<ImportAnswer> task)
{
    ImportAnswer answer;
    try {
        answer = co_await std::move(task);
    } catch (const std::exception& error) {
        // An exception becomes an ordinary answer, so the waiting process gets its line and need
        // not run into its timeout.
        answer = {1, QString::fromStdString(error.what())};
    }
    // Null once the socket was deleted after a disconnect. The import has run to its end all the
    // same; only the answer is dropped.
    if (!socket)
        co_return; // the asking process went away
    socket->write(answerLine(answer));
    socket->disconnectFromServer();
}

std::expected<ImportAnswer, QString> SingleInstance::requestImport(const ImportRequest& request,
    std::chrono::milliseconds patience, std::chrono::milliseconds answerTime) const
{
    // Limits the connecting only. The wait for the answer has its own limit, answerTime, counted
    // from the moment the request was sent.
    const QDeadlineTimer deadline(patience);
    const QByteArray line = importRequestLine(request);
    // The running process may still be starting: try again until it listens.
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(500)) {
            // From here each path returns, so one call sends the request at most once and a slow
            // answer cannot lead to a second import.
            socket.write(line);
            socket.waitForBytesWritten(1000);
            const QDeadlineTimer answered(answerTime);
            // Ends on a full line, a closed connection, a wait without data or the end of the
            // time. The floor of 100 ms gives a nearly expired deadline one real last wait.
            while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState
                && socket.waitForReadyRead(int(std::max<qint64>(answered.remainingTime(), 100)))
                && !answered.hasExpired())
                ;
            // Tested again because the peer closes right after answering: a line that is already
            // buffered counts even if the connection is gone.
            if (!socket.canReadLine())
                return std::unexpected(QStringLiteral("The running Mirvo did not answer."));
            if (auto answer = parseAnswer(socket.readLine(1 << 20)))
                return *answer;
            return std::unexpected(QStringLiteral("The running Mirvo gave an answer that is not one."));
        }
        // Checked after the attempt, so even a patience of zero tries to connect once.
        if (deadline.hasExpired())
            return std::unexpected(QStringLiteral("Mirvo does not answer."));
        QThread::msleep(100);
    }
}

// Takes the lock only as a test and gives it back at once. Call it on an object whose claim() did
// not take the lock, since QLockFile must not be locked twice without an unlock between.
bool SingleInstance::anotherIsRunning()
{
    if (m_lock.tryLock(0)) {
        m_lock.unlock();
        return false;
    }
    // Other errors, such as a folder that cannot be written, count as nobody running.
    return m_lock.error() == QLockFile::LockFailedError;
}

bool SingleInstance::askToShow(std::chrono::milliseconds patience) const
{
    // One deadline covers connecting and answering. Unlike requestImport(), a missing or different
    // answer leads to another attempt, as asking twice to show a window does no more than asking
    // once.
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
