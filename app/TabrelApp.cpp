/*
 * The application object's work: start-up, the list of open documents with their windows, the
 * window titles, and the application's own commands. Each document is a shared pointer in m_docs,
 * created by NewDocument. CreateFrame puts a CSplitFrame window on it into the main window, whose
 * area owns the frame from then on. A frame that goes calls OnFrameDestroyed, which drops its
 * document when no other window shows it, or else renumbers the windows that stay. The save dialog
 * is a QFileDialog that first checks a chosen name against the texts open in the documents.
 */
#include "app/TabrelApp.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/MainFrame.h"
#include "app/SplitFrame.h"
#include "dialogs/SettingDlg.h"
#include "document/SaveTarget.h"
#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "platform/Version.h"
#include "res/ErrorText.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"
#include "view/DialogBuilder.h"
#include "view/Icons.h"
#include "view/QtText.h"

namespace tabrel {

using namespace res;

namespace {

// The document type name: the second field of document string 3.
std::string DocumentTypeName()
{
    // The fields are separated by newlines and the second lies between the first two; for
    // "A\nB\nC" first is 1, second is 3, and substr(2, 1) gives "B".
    const std::string_view docString = LoadString(IDS_DOC_STRING);
    const std::size_t first = docString.find('\n');
    const std::size_t second = docString.find('\n', first + 1);
    return std::string(docString.substr(first + 1, second - first - 1));
}
}  // namespace

CTabrelApp::CTabrelApp() : m_recentFiles(kMaxRecentFiles) {}

CTabrelApp::~CTabrelApp()
{
    // Windows first: they hand their documents back as they go.
    m_pMainFrame.reset();
}

bool CTabrelApp::InitInstance(const std::vector<std::string>& files)
{
    // Every text the user sees is Japanese, Qt's own dialogs and menus too.
    if (m_qtTranslator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qtTranslator);
    // Every dialog, ours or Qt's, in light grey with black text.
    qApp->installEventFilter(this);
    QApplication::setApplicationName(LoadQString(IDS_APP_TITLE));
    QApplication::setWindowIcon(AppIcon(2));

    m_recentFiles.ReadList();

    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    if (!m_pMainFrame->OnCreate())
        return false;
    // Before this line ShowStatus has no status bar and drops its texts.
    m_ui.SetStatusBar(m_pMainFrame->statusBar());
    m_pMainFrame->show();

    // An empty index directory means the first-run settings, shown over the main window before any
    // document window opens.
    if (GetProfileWholeString(profile::kIndex, profile::kDir, "").empty())
        RunFirstRunSettings();

    bool opened = false;
    for (const std::string& path : files)
        opened = OpenDocumentFile(path) != nullptr || opened;
    if (!opened)
        OnFileNew();
    return true;
}

void CTabrelApp::RunFirstRunSettings()
{
    CSettingDlg dialog(m_ui, m_pMainFrame.get());
    dialog.exec();
}

void CTabrelApp::ExitInstance()
{
    m_recentFiles.WriteList();
}

bool CTabrelApp::eventFilter(QObject* watched, QEvent* event)
{
    // Polish reaches a widget before it is first shown, so each dialog gets its colours before it
    // appears.
    if (event->type() == QEvent::Polish) {
        if (auto* dialog = qobject_cast<QDialog*>(watched))
            ApplyDialogColors(dialog);
    }
    return QObject::eventFilter(watched, event);
}

std::shared_ptr<CTabrelDoc> CTabrelApp::NewDocument()
{
    auto doc = std::make_shared<CTabrelDoc>(m_ui);
    doc->SetStateChangedHandler([this] {
        // Command states follow each batch of results at once.
        if (m_pMainFrame)
            m_pMainFrame->UpdateCommandStates();
    });
    m_docs.push_back(doc);
    return doc;
}

CSplitFrame* CTabrelApp::OnFileNew()
{
    auto doc = NewDocument();
    // The counter is raised first, so the first new document gets 1, and a closed window's number
    // is never given out again.
    doc->SetTitle(DocumentTypeName() + std::to_string(++m_nUntitled));
    return CreateFrame(doc);
}

CSplitFrame* CTabrelApp::CreateFrame(const std::shared_ptr<CTabrelDoc>& doc)
{
    auto owned = std::make_unique<CSplitFrame>(*this, doc);
    if (!owned->OnCreateClient())
        return nullptr;
    CSplitFrame* frame = owned.release();  // the window area owns it from here
    m_pMainFrame->AddFrame(frame);
    // Called after AddFrame: titles are counted among the frames the main window already holds.
    UpdateFrameTitles(*doc);
    return frame;
}

CSplitFrame* CTabrelApp::OpenDocumentFile(const std::string& path, TextEncoding encoding)
{
    // Listed while the text loads, so that an exit meanwhile waits for it.
    auto doc = NewDocument();
    const TextLoadOutcome outcome = doc->LoadTextFile(path, encoding);
    if (outcome == TextLoadOutcome::CannotOpen || outcome == TextLoadOutcome::Refused) {
        // A failed load takes the document back out of the list, where no window refers to it.
        m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
        if (outcome == TextLoadOutcome::CannotOpen)
            m_ui.MessageBox(res::ErrorText({ErrorCode::FileOpen, path}));  // a refused book said why already
        return nullptr;
    }
    m_recentFiles.Add(path);
    CSplitFrame* frame = CreateFrame(doc);
    // After CreateFrame, so that the panes exist to take the update.
    doc->UpdateAllViews();  // the new panes measure the text
    return frame;
}

std::vector<CSplitFrame*> CTabrelApp::FramesOf(const CTabrelDoc& doc) const
{
    std::vector<CSplitFrame*> frames;
    if (m_pMainFrame) {
        for (CSplitFrame* frame : m_pMainFrame->GetFrames()) {
            // Frames are matched by the document's address, in the order the main window lists
            // them.
            if (&frame->GetDocument() == &doc)
                frames.push_back(frame);
        }
    }
    return frames;
}

void CTabrelApp::UpdateFrameTitles(const CTabrelDoc& doc)
{
    const std::vector<CSplitFrame*> frames = FramesOf(doc);
    const QString title = FromPath(doc.GetTitle());
    int n = 0;
    for (CSplitFrame* frame : frames) {
        // With one window on "a.txt" the title is "a.txt"; with two they are "a.txt:1" and
        // "a.txt:2".
        const QString text = frames.size() == 1 ? title : title + QStringLiteral(":%1").arg(++n);
        frame->setWindowTitle(text);
        if (frame->GetSubWindow())
            frame->GetSubWindow()->setWindowTitle(text);
    }
    if (m_pMainFrame)
        m_pMainFrame->UpdateFrameState();
}

void CTabrelApp::CloseDocument(CTabrelDoc& doc)
{
    for (CSplitFrame* frame : FramesOf(doc)) {
        if (frame->GetSubWindow())
            frame->GetSubWindow()->close();
    }
}

void CTabrelApp::OnFrameDestroyed(CSplitFrame* frame)
{
    const CTabrelDoc* doc = &frame->GetDocument();
    std::vector<CSplitFrame*> others = FramesOf(*doc);
    // The leaving frame may still be listed by the main window, so it is taken out of the count
    // here.
    others.erase(std::remove(others.begin(), others.end(), frame), others.end());
    if (others.empty()) {
        m_docs.erase(std::remove_if(m_docs.begin(), m_docs.end(),
                                    [doc](const std::shared_ptr<CTabrelDoc>& d) { return d.get() == doc; }),
                     m_docs.end());
    } else {
        // Renumber the windows that stay once this one has left the area.
        QTimer::singleShot(0, this, [this, doc] {
            for (const auto& d : m_docs) {
                if (d.get() == doc)
                    UpdateFrameTitles(*d);
            }
        });
    }
}

std::vector<std::string> CTabrelApp::OpenTextPaths() const
{
    std::vector<std::string> paths;
    for (const auto& doc : m_docs) {
        // A new document with no text has an empty path and is left out.
        if (!doc->GetTextPath().empty())
            paths.push_back(doc->GetTextPath());
    }
    return paths;
}

namespace {
// The save dialog: a name that is a text being read is refused before the
// dialog asks whether to write over it, and the dialog stays for another.
class CSaveFileDialog : public QFileDialog {
public:
    CSaveFileDialog(QWidget* parent, std::function<bool(const QString&)> refuse)
        : QFileDialog(parent), m_refuse(std::move(refuse))
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        // When the name is refused the dialog stays open; QFileDialog::accept, which asks before
        // writing over a file, runs only for names that pass.
        if (!files.isEmpty() && m_refuse(files.constFirst()))
            return;
        QFileDialog::accept();
    }

private:
    std::function<bool(const QString&)> m_refuse;
};
}  // namespace

QString CTabrelApp::ChooseSaveFileName(const QString& proposed)
{
    CSaveFileDialog dialog(m_pMainFrame.get(), [this](const QString& name) {
        const std::string path = ToPath(name);
        // A name that is not among the open texts passes; one that is gets the refusal message,
        // and true keeps the dialog open.
        if (!IsOpenText(path, OpenTextPaths()))
            return false;
        m_ui.MessageBox(SaveRefusalText(path));
        return true;
    });
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // Qt's own, in Japanese like the rest
    dialog.setAcceptMode(QFileDialog::AcceptSave);       // confirms before writing over a file
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

CCommandTable CTabrelApp::DeclareCommands()
{
    CCommandTable t;
    t.Add(ID_FILE_NEW, [this] { OnFileNew(); });
    t.Add(ID_FILE_OPEN, [this] { OnFileOpen(); });
    t.Add(ID_FILE_PRINT_SETUP, [this] {
        QPageSetupDialog dialog(&m_printer, m_pMainFrame.get());
        dialog.exec();
    });
    // Closing the main window ends the application the same way the user closing it does.
    t.Add(ID_APP_EXIT, [this] { m_pMainFrame->close(); });
    t.Add(ID_HELP_INDEX, [this] { OnHelpIndex(); });
    t.Add(ID_HELP, [this] { OnHelpIndex(); });
    t.Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // One entry per place of the recent-file list, enabled while it holds a file.
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        t.Add(
            ID_FILE_MRU_FILE1 + i, [this, i] { OnOpenRecentFile(i); },
            [this, i] { return static_cast<std::size_t>(i) < m_recentFiles.Entries().size(); });
    }
    return t;
}

void CTabrelApp::OnFileOpen()
{
    // The same chooser as a pane's Open: the text filters, the text
    // directory, the encoding.
    if (const std::optional<FileToOpen> chosen = ChooseTextFile(m_ui))
        OpenDocumentFile(chosen->path, chosen->encoding);
}

void CTabrelApp::OnOpenRecentFile(int index)
{
    const auto& entries = m_recentFiles.Entries();
    if (static_cast<std::size_t>(index) >= entries.size())
        return;
    // Copied, since OpenDocumentFile adds to the same list. A failed open returns before its Add,
    // so `index` still names this entry when it is removed.
    const std::string path = entries[static_cast<std::size_t>(index)];
    if (!OpenDocumentFile(path))
        m_recentFiles.Remove(static_cast<std::size_t>(index));  // gone: drop it from the list
}

void CTabrelApp::OnAppAbout()
{
    const DialogTemplate* tmpl = FindDialogTemplate(IDD_ABOUTBOX);
    // Without the about box's template nothing is shown.
    if (!tmpl)
        return;
    std::unique_ptr<QDialog> about(BuildDialog(*tmpl, m_pMainFrame.get()));
    about->setObjectName(QStringLiteral("aboutBox"));
    // The version label is filled only when the template has that control.
    if (auto* version = tabrel::DialogControl<QLabel>(about.get(), IDC_ABOUT_VERSION))
        version->setText(QString::fromLatin1(kVersion));
    about->exec();
}

void CTabrelApp::OnHelpIndex()
{
    if (!m_pHelpWindow) {
        // The help window is built once, owned by the main window, and reused; later calls only
        // show it and bring it to the front.
        m_pHelpWindow = new QDialog(m_pMainFrame.get());
        m_pHelpWindow->setObjectName(QStringLiteral("helpWindow"));
        m_pHelpWindow->setWindowTitle(LoadQString(IDS_HELP_TITLE));
        auto* browser = new QTextBrowser(m_pHelpWindow);
        browser->setHtml(FromUtf8(HelpHtml()));
        auto* layout = new QVBoxLayout(m_pHelpWindow);
        layout->addWidget(browser);
        m_pHelpWindow->resize(520, 480);
    }
    m_pHelpWindow->show();
    m_pHelpWindow->raise();
}

}  // namespace tabrel
