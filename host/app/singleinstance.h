#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <QCoro/QCoroTask>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

namespace mirvo::host {

// A word-list import handed to the running Mirvo: an absolute file path and the name of
// the custom library it goes into.
struct ImportRequest
{
    QString file;
    QString library;

    friend bool operator==(const ImportRequest&, const ImportRequest&) = default;
};

// What the running Mirvo answers: the exit code for the command line and its text.
struct ImportAnswer
{
    int exitCode = 1;
    QString text;
};

// The request as one line on the socket, and back; a line that is not a well-formed
// request (unknown fields, a relative path, control characters, too long) is none.
[[nodiscard]] QByteArray importRequestLine(const ImportRequest& request);
[[nodiscard]] std::optional<ImportRequest> parseImportRequest(QByteArrayView line);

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

    // Imports handed over by later starts go to `handler` (the primary sets it).
    using ImportHandler = std::function<QCoro::Task<ImportAnswer>(ImportRequest)>;
    void setImportHandler(ImportHandler handler) { m_importHandler = std::move(handler); }

    // From a later start: hands an import to the running Mirvo and waits for its answer.
    // An error when none answers within `patience`.
    [[nodiscard]] std::expected<ImportAnswer, QString> requestImport(const ImportRequest& request,
        std::chrono::milliseconds patience,
        std::chrono::milliseconds answerTime = std::chrono::minutes(5)) const;
    // Whether a Mirvo holds the instance lock (it may still be starting).
    [[nodiscard]] bool anotherIsRunning();

signals:
    void activationRequested();

private:
    bool listen();
    bool askToShow(std::chrono::milliseconds patience) const;
    void answerImport(QLocalSocket* socket, const QByteArray& line);
    static QCoro::Task<> runImport(QPointer<QLocalSocket> socket, QCoro::Task<ImportAnswer> task);

    QLockFile m_lock;
    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
    ImportHandler m_importHandler;
};

} // namespace mirvo::host
