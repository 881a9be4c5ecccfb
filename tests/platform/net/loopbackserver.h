// A TCP server on 127.0.0.1 for the network tests. It runs in a thread of its
// own (the clients under test block the test's thread) and hands each
// connection to a handler, one after the other.
#pragma once

#include <QtNetwork/QHostAddress>
#include <QSemaphore>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class LoopbackServer {
public:
    using Handler = std::function<void(QTcpSocket &)>;

    explicit LoopbackServer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
        m_ready.acquire();
    }

    ~LoopbackServer()
    {
        m_stop = true;
        m_thread->wait();
    }

    quint16 port() const { return m_port; }
    QString base(const QString &scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port);
    }

    // Reads one line (without its line end); empty when none arrives in time.
    static QByteArray readLine(QTcpSocket &socket)
    {
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(3000))
                return {};
        }
        QByteArray line = socket.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return line;
    }

    static void send(QTcpSocket &socket, const QByteArray &data)
    {
        socket.write(data);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(3000)) {
        }
    }

    // A port on which nothing listens: bound for a moment, then let go.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    void serve()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_ready.release();
        while (!m_stop) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            m_handler(*socket);
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(1000);
        }
    }

    Handler m_handler;
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};
