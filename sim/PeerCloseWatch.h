#pragma once
// How the peer of one simulated connection ended it: with FIN (an orderly
// close) or with a reset. Qt reports both as "remote host closed", so the
// watch keeps a duplicate of the socket's descriptor: the socket stays with
// the system after Qt has closed its own descriptor, and its TCP state and
// pending error tell the two ends apart. When the device closes first, the
// watch sends its FIN (Qt's close does not while the duplicate is open) and
// waits for the peer's end, at most kWaitMs.
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
namespace loop { class Timer; }

namespace sim {

class PeerCloseWatch : public QObject {
    Q_OBJECT
public:
    enum class End { Fin, Reset };
    Q_ENUM(End)

    static constexpr int kWaitMs = 10000;

    // Duplicates descriptor at once; a watch without one reports nothing.
    PeerCloseWatch(qintptr descriptor, QObject* parent = nullptr);
    ~PeerCloseWatch() override;
    PeerCloseWatch(const PeerCloseWatch&) = delete;
    PeerCloseWatch& operator=(const PeerCloseWatch&) = delete;

    // Qt's socket of the connection has gone; closedHere: the device ended
    // the connection itself. Then ended follows (once), or nothing when the
    // peer does not end it within kWaitMs.
    void SocketGone(bool closedHere);
    bool Done() const { return m_descriptor < 0; }

    static QString Name(End end);

signals:
    void ended(sim::PeerCloseWatch::End end);

private:
    // The peer's end as far as it is known; false while it is not.
    bool Classify(End& end);
    void OnReadable();
    void Finish(const End* end);

    int m_descriptor = -1;
    bool m_shutDown = false;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<loop::Timer> m_bound;
};

} // namespace sim
