#pragma once
// The front end's side of recording look-ups: the write waits until the
// result has been painted, and the panes hear when the notebook changed.

#include <QObject>

#include "document/NotebookRecord.h"

namespace tabrel {

class CTabrelDoc;

/// Tells whoever shows the notebook's words that it changed.
class CNotebookSignals : public QObject {
    Q_OBJECT
public:
    static CNotebookSignals& Instance();

signals:
    /// A look-up was recorded, or words were changed in the notebook window.
    void Changed();
    /// A window's history of results changed: the back and forward
    /// commands may have changed state.
    void HistoryChanged();
};

/// Records `pick` once the events queued before it (the result's paint)
/// have run; nothing when the document is gone by then.
void RecordAfterPaint(PickDescription pick, CTabrelDoc& doc);

}  // namespace tabrel
