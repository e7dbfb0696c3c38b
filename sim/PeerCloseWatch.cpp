#include "sim/PeerCloseWatch.h"

#include "platform/loop/Timer.h"
#include "platform/loop/TimerService.h"
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

PeerCloseWatch::PeerCloseWatch(qintptr descriptor, QObject* parent)
    : QObject(parent)
{
    if (descriptor >= 0)
        m_descriptor = ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0);
}

PeerCloseWatch::~PeerCloseWatch()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QString PeerCloseWatch::Name(End end)
{
    return end == End::Fin ? QStringLiteral("FIN") : QStringLiteral("a reset");
}

bool PeerCloseWatch::Classify(End& end)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
        end = End::Reset;
        return true;
    }
    tcp_info info{};
    length = sizeof info;
    if (::getsockopt(m_descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    switch (info.tcpi_state) {
    case TCP_CLOSE_WAIT:
    case TCP_LAST_ACK:
    case TCP_CLOSING:
    case TCP_TIME_WAIT:
        end = End::Fin;
        return true;
    case TCP_CLOSE:
        // Before this side sent its FIN only a reset closes the socket (its
        // error may have gone to Qt's read); after it, the peer's FIN does
        // too, by way of the time-wait, and a reset would have left its error.
        end = m_shutDown ? End::Fin : End::Reset;
        return true;
    default:
        return false;
    }
}

void PeerCloseWatch::SocketGone(bool closedHere)
{
    if (m_descriptor < 0)
        return;
    End end = End::Fin;
    if (!closedHere && Classify(end)) {
        Finish(&end);
        return;
    }
    if (Classify(end) && end == End::Reset) {
        Finish(&end);
        return;
    }
    // This side's FIN, then the peer's answer to it.
    ::shutdown(m_descriptor, SHUT_WR);
    m_shutDown = true;
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PeerCloseWatch::OnReadable);
    m_bound = loop::TimerService::instance().CreateTimer([this] { Finish(nullptr); });
    m_bound->SetSingleShot(true);
    m_bound->Start(kWaitMs);
}

void PeerCloseWatch::OnReadable()
{
    if (m_descriptor < 0)
        return;
    End end = End::Fin;
    // What the peer still sends is read away: left unread it would make the
    // close below a reset of this side's own.
    char buffer[512];
    for (;;) {
        const ssize_t got = ::recv(m_descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            continue;
        if (got == 0) {
            if (!Classify(end))
                end = End::Fin;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        end = End::Reset;
        break;
    }
    Finish(&end);
}

void PeerCloseWatch::Finish(const End* end)
{
    if (m_descriptor < 0)
        return;
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_bound)
        m_bound->Stop();
    ::close(m_descriptor);
    m_descriptor = -1;
    deleteLater();
    if (end)
        emit ended(*end);
}

} // namespace sim
