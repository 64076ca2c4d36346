#pragma once
// The application object: start-up, the documents and their windows, and
// the application's own commands (new, open, printer setup, help, about,
// exit, recent files).

#include <QObject>
#include <QPrinter>
#include <QTranslator>

#include <memory>
#include <string>
#include <vector>

#include "app/QtUiServices.h"
#include "settings/RecentFileList.h"
#include "view/CommandTarget.h"
#include "view/Speaker.h"

class QDialog;

namespace tabrel {

class CMainFrame;
class CSplitFrame;
class CTabrelDoc;

class CTabrelApp : public QObject, public ICommandTarget {
    Q_OBJECT
public:
    CTabrelApp();
    ~CTabrelApp() override;

    /// Starts up: Qt's own texts in Japanese, dialog colours, recent files,
    /// the main window, the first-run check of the index directory, one new
    /// document window, or one window for each of `files` that opens (each
    /// that cannot be opened is reported; none opened gives the new one).
    /// Returns false when the application must end at once.
    bool InitInstance(const std::vector<std::string>& files = {});
    /// Writes what the profile keeps of the session: the recent-file list
    /// and the print preview page count.
    void ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    IUiServices& Ui() { return m_ui; }
    CRecentFileList& RecentFiles() { return m_recentFiles; }
    QPrinter& Printer() { return m_printer; }
    /// Shows the IPA of picks and speaks them.
    CSpeaker& Speaker() { return m_speaker; }

    /// A new, empty document in a new window ("Tabrel1", "Tabrel2", ...).
    CSplitFrame* OnFileNew();
    /// A new document showing the text file `path` read in `encoding`
    /// (CTabrelDoc::LoadTextFile), so titled with the file's name, and
    /// without a save target, in a new window; the file enters the
    /// recent-file list. nullptr with a message when the file cannot be
    /// opened.
    CSplitFrame* OpenDocumentFile(const std::string& path, TextEncoding encoding = TextEncoding::Automatic);
    /// One more window on `doc`.
    CSplitFrame* CreateFrame(const std::shared_ptr<CTabrelDoc>& doc);
    /// Closes every window of `doc`.
    void CloseDocument(CTabrelDoc& doc);
    /// Titles the windows of `doc`: its title, or "title:1", "title:2", ...
    /// with several windows; the main window's caption follows.
    void UpdateFrameTitles(const CTabrelDoc& doc);
    /// Called by a window as it goes; drops a document with no window left.
    void OnFrameDestroyed(CSplitFrame* frame);

    const std::vector<std::shared_ptr<CTabrelDoc>>& GetDocuments() const { return m_docs; }

    /// The texts being read in the documents' windows (their paths).
    std::vector<std::string> OpenTextPaths() const;

    /// Asks for a file name to save to, proposing the path `proposed`. A
    /// name that is a text being read (OpenTextPaths) is refused with a
    /// message and the dialog stays; the dialog asks before any other
    /// existing file is written over. Empty when cancelled.
    QString ChooseSaveFileName(const QString& proposed);

    const CCommandTable& Commands() const override { return m_commands; }

protected:
    /// Start-up found no index directory: the settings dialog, over the
    /// main window that is already shown, before any document window. Its
    /// outcome is not examined; a cancel leaves the directory empty and the
    /// prompt comes again at the next start. Tests override it to watch.
    virtual void RunFirstRunSettings();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CCommandTable DeclareCommands();
    void OnAppAbout();
    void OnFileOpen();
    void OnHelpIndex();
    void OnOpenRecentFile(int index);
    std::vector<CSplitFrame*> FramesOf(const CTabrelDoc& doc) const;
    /// A new document, listed and watched for state changes.
    std::shared_ptr<CTabrelDoc> NewDocument();

    QTranslator m_qtTranslator;  // Qt's own dialogs and window menus
    CQtUiServices m_ui;
    CSpeaker m_speaker{m_ui};
    CRecentFileList m_recentFiles;
    QPrinter m_printer;
    int m_nUntitled = 0;
    std::vector<std::shared_ptr<CTabrelDoc>> m_docs;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    QDialog* m_pHelpWindow = nullptr;
    CCommandTable m_commands = DeclareCommands();
};

}  // namespace tabrel
