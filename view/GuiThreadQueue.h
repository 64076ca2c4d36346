#pragma once
// Functions handed to the GUI thread from worker threads (look-up batches,
// speech results), run there in the order handed over. They cross through a
// mutex-guarded queue, a hand-over that race checkers see; Qt's event queue
// carries only the wake-up, an invocation by name that holds none of the
// data.

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace tabrel {

class CGuiThreadQueue : public QObject {
    Q_OBJECT
public:
    /// The process's queue, drained on the application's thread. Take it
    /// there first, before a worker posts to it.
    static CGuiThreadQueue& Instance();

    /// Queues `fn` to run on the GUI thread; returns at once. Any thread.
    void Post(std::function<void()> fn);

private slots:
    void Drain();

private:
    CGuiThreadQueue() = default;

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_pending;
    bool m_bWakeUpPosted = false;
};

}  // namespace tabrel
