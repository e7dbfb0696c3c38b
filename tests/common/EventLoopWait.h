#pragma once
// Waiting in a test for what the program does on its event loop: the loop
// sleeps until something happens (an answer on a socket, a timer, a posted
// call, a process that ends) and the condition is asked after each turn. A
// transfer with a device in the same process takes a turn for every request
// and every answer, so a wait that slept a fixed 10 ms between its turns
// (QTest::qWaitFor) took far longer than the work.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace testwait {

// Runs the event loop until condition() holds; false once timeoutMs passed
// without it. step() runs after every turn of the loop. The loop also wakes
// every 10 ms on its own, so that a condition no event announces is seen as
// soon as a polling wait would.
inline bool Until(const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& step = {})
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer wake;
    wake.setInterval(10);
    wake.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (step)
            step();
        if (condition())
            return true;
    } while (!deadline.hasExpired());
    return condition();
}

// As QTest::qWaitFor waits, without its sleeps: after every turn the objects
// handed to deleteLater go, as they would in a running loop.
inline bool UntilDeletingLater(const std::function<bool()>& condition, int timeoutMs)
{
    return Until(condition, timeoutMs, [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
}

} // namespace testwait
