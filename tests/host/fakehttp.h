/*
 * Each accepted socket gathers its bytes in a buffer until the blank line that ends the headers;
 * then the request is parsed, recorded and given to the handler, whose FakeResponse decides how
 * the answer goes out. It all runs on an event loop, so a test has to keep that loop turning while
 * it waits. A connection serves one exchange: unless the response stalls, the server closes it
 * after the body.
 */
#pragma once

// A loopback HTTP/1.1 server for tests: answers each request from a handler, records
// what it was asked, and can stall.

#include <functional>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace mirvo::testing {

struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool stall = false; // accept and never answer
    int trickleMs = 0; // send the body one byte at a time, this far apart
    bool hideLength = false; // no Content-Length: the body ends when the connection does
};

struct FakeRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;

    // The first match wins when a header is repeated. A missing header and an empty one both give
    // an empty array.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

class FakeHttpServer : public QObject
{
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;

    explicit FakeHttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        // Port 0 lets the system pick a free port, so test programs running side by side do not
        // collide; origin() reports the one chosen.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    [[nodiscard]] QByteArray origin() const
    {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort());
    }
    [[nodiscard]] const QList<FakeRequest>& requests() const { return m_requests; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A request may arrive in pieces: what has come so far stays in the buffer until the next
        // readyRead.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes
        // off.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        FakeRequest request;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        // Recorded before the handler runs, so a stalled request is listed too.
        m_requests.append(request);
        const FakeResponse response = m_handler(request);
        if (response.stall)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto& [key, value] : response.headers)
            out += key + ": " + value + "\r\n";
        if (!response.hideLength)
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (response.trickleMs > 0) {
            socket->write(out);
            trickle(socket, response.body, response.trickleMs);
            return;
        }
        socket->write(out + response.body);
        // Closes only after the pending bytes are written. With hideLength this close is what
        // marks the end of the body.
        socket->disconnectFromHost();
    }

    // Three bytes at 50 ms go out at about 50, 100 and 150 ms, and the close follows at 200. The
    // timer belongs to the socket and goes with it.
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

    QTcpServer m_server;
    Handler m_handler;
    QList<FakeRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace mirvo::testing
