#include "view/GuiThreadQueue.h"

#include <QCoreApplication>

#include <utility>

namespace tabrel {

CGuiThreadQueue& CGuiThreadQueue::Instance()
{
    static CGuiThreadQueue* queue = [] {
        auto* q = new CGuiThreadQueue;  // lives as long as the process
        q->moveToThread(QCoreApplication::instance()->thread());  // its wake-ups run there, whoever made it
        return q;
    }();
    return *queue;
}

void CGuiThreadQueue::Post(std::function<void()> fn)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(fn));
        wake = !std::exchange(m_bWakeUpPosted, true);
    }
    if (wake)
        QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void CGuiThreadQueue::Drain()
{
    // One at a time: a function that opens a modal dialog lets a nested
    // wake-up go on with the next ones, in order.
    for (;;) {
        std::function<void()> fn;
        {
            const std::lock_guard lock(m_mutex);
            m_bWakeUpPosted = false;
            if (m_pending.empty())
                return;
            fn = std::move(m_pending.front());
            m_pending.pop_front();
        }
        fn();
    }
}

}  // namespace tabrel
