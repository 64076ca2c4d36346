#pragma once
// The document's own commands: Close, Save and Save As.

#include "view/CommandTarget.h"

namespace tabrel {

class CTabrelApp;
class CTabrelDoc;

class CDocumentCommands : public ICommandTarget {
public:
    CDocumentCommands(CTabrelApp& app, CTabrelDoc& doc);

    const CCommandTable& Commands() const override { return m_commands; }

    /// Saves the results to the document's path, or with `askForName` to a
    /// file the user chooses (which then becomes its path). Never over a
    /// text being read in any window: refused with a message. Returns
    /// whether the results were written.
    bool DoSave(bool askForName);

private:
    CTabrelApp& m_app;
    CTabrelDoc& m_doc;
    CCommandTable m_commands;
};

}  // namespace tabrel
