/*
 * Gives the notebook signals one process-wide instance and defers the recording of each pick to
 * the event loop.
 */
#include "view/NotebookRecording.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

#include "document/TabrelDoc.h"

namespace tabrel {

CNotebookSignals& CNotebookSignals::Instance()
{
    static CNotebookSignals* instance = new CNotebookSignals;  // lives as long as the process
    return *instance;
}

void RecordAfterPaint(PickDescription pick, CTabrelDoc& doc)
{
    const std::weak_ptr<CTabrelDoc> weak = doc.weak_from_this();
    // A zero-time single shot on the application runs after the events already queued; the weak
    // pointer skips the record when the document has gone, and Changed is emitted only when the
    // recorder's generation moved.
    QTimer::singleShot(0, QCoreApplication::instance(), [weak, pick = std::move(pick)] {
        if (const std::shared_ptr<CTabrelDoc> d = weak.lock()) {
            const std::uint64_t before = CNotebookRecorder::Instance().Generation();
            RecordPick(pick, *d);
            if (CNotebookRecorder::Instance().Generation() != before)
                emit CNotebookSignals::Instance().Changed();
        }
    });
}

}  // namespace tabrel
