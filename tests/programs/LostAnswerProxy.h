#pragma once
// A HART-IP proxy between the frame and a simulated device that loses an
// answer: it forwards every message both ways until the device answers the
// chosen request (the Nth pass-through of a HART command), swallows that
// answer and then goes silent. The connection stands, so the frame learns
// only from its response time that no answer comes, while the device has
// carried out the request. It runs on the test's event loop.
#include "platform/comm/hart/HartFrame.h"
#include "platform/comm/hartip/HartIpReassembler.h"
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <list>

namespace staged {

class LostAnswerProxy {
public:
    LostAnswerProxy(quint16 devicePort, int command, int occurrence = 1)
        : m_devicePort(devicePort), m_command(command), m_occurrence(occurrence)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
    }
    LostAnswerProxy(const LostAnswerProxy&) = delete;
    LostAnswerProxy& operator=(const LostAnswerProxy&) = delete;

    QString Address() const { return QStringLiteral("hart-ip://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Whether the chosen answer was swallowed.
    bool Swallowed() const { return m_silent; }

private:
    struct Link {
        QPointer<QTcpSocket> frame;
        QPointer<QTcpSocket> device;
        comm::HartIpReassembler answers;
    };

    void Accept()
    {
        while (QTcpSocket* frame = m_server.nextPendingConnection()) {
            m_links.emplace_back();
            Link& link = m_links.back();
            link.frame = frame;
            link.device = new QTcpSocket(frame);
            link.device->connectToHost(QHostAddress::LocalHost, m_devicePort);
            QObject::connect(frame, &QTcpSocket::readyRead, frame, [this, &link] {
                const QByteArray bytes = link.frame->readAll();
                if (!m_silent && link.device)
                    link.device->write(bytes);
            });
            QObject::connect(link.device, &QTcpSocket::readyRead, frame, [this, &link] { FromDevice(link); });
        }
    }

    void FromDevice(Link& link)
    {
        if (!link.answers.feed(link.device->readAll()))
            return;
        while (auto message = link.answers.next()) {
            if (m_silent)
                return;
            if (message->header.messageId == comm::HartIpMessageId::PassThrough) {
                const comm::HartDecodeResult decoded = comm::decodeHartFrame(message->body);
                if (decoded.ok() && decoded.frame.command == m_command && ++m_seen == m_occurrence) {
                    m_silent = true;
                    return;
                }
            }
            link.frame->write(comm::encodeHartIpMessage(message->header.messageType, message->header.messageId,
                                                        message->header.status, message->header.sequence,
                                                        message->body));
        }
    }

    QTcpServer m_server;
    quint16 m_devicePort;
    int m_command;
    int m_occurrence;
    int m_seen = 0;
    bool m_silent = false;
    std::list<Link> m_links;
};

} // namespace staged
