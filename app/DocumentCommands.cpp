#include "app/DocumentCommands.h"

#include "app/TabrelApp.h"
#include "document/SaveTarget.h"
#include "document/TabrelDoc.h"
#include "res/Resources.h"
#include "view/QtText.h"

namespace tabrel {

using namespace res;

CDocumentCommands::CDocumentCommands(CTabrelApp& app, CTabrelDoc& doc) : m_app(app), m_doc(doc)
{
    m_commands.Add(ID_FILE_CLOSE, [this] { m_app.CloseDocument(m_doc); });
    m_commands.Add(ID_FILE_SAVE, [this] { DoSave(m_doc.GetPathName().empty()); });
    m_commands.Add(ID_FILE_SAVE_AS, [this] { DoSave(true); });
}

bool CDocumentCommands::DoSave(bool askForName)
{
    // The dialog lets events through: this window may close meanwhile, so
    // what follows it uses only the application and the document, kept alive.
    CTabrelApp& app = m_app;
    const std::shared_ptr<CTabrelDoc> doc = m_doc.shared_from_this();
    const std::string target = askForName ? std::string() : doc->GetPathName();
    const SaveOutcome outcome =
        SaveDocument(*doc, SaveContent::Results, target, app.OpenTextPaths(),
                     [&app](const std::string& proposed) -> std::optional<std::string> {
                         const QString chosen = app.ChooseSaveFileName(FromPath(proposed));
                         if (chosen.isEmpty())
                             return std::nullopt;
                         return ToPath(chosen);
                     });
    if (outcome.kind != SaveOutcome::Written)
        return false;
    // The user chose this name: later Saves write here without asking. The
    // title stays the text's; the recent-file list keeps the texts read,
    // not saved results.
    if (askForName)
        doc->SetPathName(outcome.path);
    return true;
}

}  // namespace tabrel
