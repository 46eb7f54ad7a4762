#pragma once

// A loopback HTTP/1.1 server for tests: answers each request from a handler, records
// what it was asked (with its body and when), and can hold, delay, stall, trickle, send
// without end, or speak TLS with a certificate that no client trusts.

#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <utility>

namespace mirvo::testing {

struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool stall = false; // accept and never answer
    int trickleMs = 0; // send the body one byte at a time, this far apart
    bool hideLength = false; // no Content-Length: the body ends when the connection does
    bool endless = false; // no Content-Length, and `body` sent again and again until the client leaves
    int delayMs = 0; // answer this late
};

struct FakeRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray version; // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 at = 0; // ms on the server's clock

    [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// A self-signed certificate for 127.0.0.1 and its key, made for this fake alone: no
// client trusts it, so a TLS handshake with the fake fails as with a forged site.
inline constexpr char untrustedCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBjzCCATagAwIBAgIUAhtYm0PG3w1cK8X1UHgq8AB7R/8wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjAyMjQ0NVoYDzIxMjYxMTIy
MDIyNDQ1WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASDSPEr+3i4ur5TtwcZBOM/I8f7qww54D3Lx9dH7eR+uhTBE+2QsohN
kVLY1cKGrBBYlNRh30UW96m/w16oPLSFo2QwYjAdBgNVHQ4EFgQUaezN+qKkq329
C0RhdaTbkChEetowHwYDVR0jBBgwFoAUaezN+qKkq329C0RhdaTbkChEetowDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC
IFTgrWDspIwianZSVpc+oWAqlmOA5vXXgmcEguf/Wd5oAiAaYlMoSPkwhltvv8va
4OOnrbDeK9AAaoB77hisUNv4bw==
-----END CERTIFICATE-----
)";
inline constexpr char untrustedKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgozhA8C4VrklxcmlT
onGW3EGNvtNpDb/TfLt15ooI+5WhRANCAASDSPEr+3i4ur5TtwcZBOM/I8f7qww5
4D3Lx9dH7eR+uhTBE+2QsohNkVLY1cKGrBBYlNRh30UW96m/w16oPLSF
-----END PRIVATE KEY-----
)";

class FakeHttpServer : public QObject
{
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;
    enum class Transport { Plain, UntrustedTls };

    explicit FakeHttpServer(Handler handler, Transport transport = Transport::Plain)
        : m_handler(std::move(handler))
        , m_scheme(transport == Transport::Plain ? "http" : "https")
    {
        if (transport == Transport::UntrustedTls) {
            auto tls = std::make_unique<QSslServer>();
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate(QByteArray(untrustedCertificate)));
            configuration.setPrivateKey(QSslKey(QByteArray(untrustedKey), QSsl::Ec));
            tls->setSslConfiguration(configuration);
            connect(tls.get(), &QSslServer::startedEncryptionHandshake, this, [this] { ++m_connections; });
            m_server = std::move(tls);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        m_clock.start();
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                if (m_scheme == "http")
                    ++m_connections;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    [[nodiscard]] QByteArray origin() const
    {
        return m_scheme + "://127.0.0.1:" + QByteArray::number(m_server->serverPort());
    }
    [[nodiscard]] QUrl url() const { return QUrl::fromEncoded(origin()); }
    // The clock a request's `at` is read from, started with the server.
    [[nodiscard]] qint64 elapsed() const { return m_clock.elapsed(); }
    [[nodiscard]] const QList<FakeRequest>& requests() const { return m_requests; }
    // Requests whose answer has been written in full.
    [[nodiscard]] int answered() const { return m_answered; }

    // Requests are recorded but left unanswered until release().
    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        for (const auto& [socket, request] : std::exchange(m_held, {})) {
            if (socket)
                answer(socket, request);
        }
    }

    // Connections the server accepted, including TLS ones whose handshake failed.
    [[nodiscard]] int connections() const { return m_connections; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        FakeRequest request;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.version = first.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return; // the rest of the body is still on its way
        request.body = buffer.mid(end + 4, length);
        request.at = m_clock.elapsed();
        buffer.clear();
        m_requests.append(request);
        if (m_holding)
            m_held.append({socket, request});
        else
            answer(socket, request);
    }

    void answer(QTcpSocket* socket, const FakeRequest& request)
    {
        const FakeResponse response = m_handler(request);
        if (response.stall)
            return;
        if (response.delayMs > 0) {
            QTimer::singleShot(
                response.delayMs, socket, [this, socket, response] { write(socket, response); });
            return;
        }
        write(socket, response);
    }

    void write(QTcpSocket* socket, const FakeResponse& response)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto& [key, value] : response.headers)
            out += key + ": " + value + "\r\n";
        if (!response.hideLength && !response.endless)
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (response.trickleMs > 0) {
            socket->write(out);
            trickle(socket, response.body, response.trickleMs);
            return;
        }
        if (response.endless) {
            socket->write(out);
            flood(socket, response.body.isEmpty() ? QByteArray(16 * 1024, 'x') : response.body);
            return;
        }
        socket->write(out + response.body);
        socket->disconnectFromHost();
        ++m_answered;
    }

    void trickle(QTcpSocket* socket, QByteArray body, int intervalMs)
    {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent = qsizetype(0)]() mutable {
            if (sent < body.size()) {
                socket->write(body.mid(sent++, 1));
                return;
            }
            timer->stop();
            socket->disconnectFromHost();
        });
        timer->start(intervalMs);
    }

    // Keeps a little unsent data queued, for as long as the client stays.
    void flood(QTcpSocket* socket, QByteArray piece)
    {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, timer, piece] {
            if (socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            while (socket->bytesToWrite() < 256 * 1024)
                socket->write(piece);
        });
        timer->start(1);
    }

    std::unique_ptr<QTcpServer> m_server;
    Handler m_handler;
    QByteArray m_scheme;
    int m_connections = 0;
    QElapsedTimer m_clock;
    QList<FakeRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    bool m_holding = false;
    QList<QPair<QPointer<QTcpSocket>, FakeRequest>> m_held;
    int m_answered = 0;
};

} // namespace mirvo::testing
