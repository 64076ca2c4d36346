#pragma once
// The document behind a document window: the lines of the opened text file,
// the result lines of the last look-up, and the look-up state. Knows its
// views only as listeners; has no Qt.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/LookUpEngine.h"
#include "index/ExStringList.h"
#include "index/IndexFiles.h"
#include "platform/Error.h"
#include "platform/TextEncoding.h"

namespace tabrel {

class CIndexStream;
class CTabrelDoc;
class IEditCopyRunner;
class IUiServices;
struct FileToOpen;

/// A window pane showing a document. UpdateAllViews() calls OnUpdate() on
/// each registered view, which recomputes its scroll extent and repaints.
class IDocView {
public:
    virtual ~IDocView() = default;
    virtual void OnUpdate(CTabrelDoc& doc) = 0;
};

/// The file chooser's filter of the Open command (from the string table).
extern const std::string_view kOpenTextFilter;
/// Shown when the phrase look-up meets an index file of another version.
extern const std::string_view kMsgIndexVersion;

/// How loading a text file into a document ended.
enum class TextLoadOutcome {
    Read,        ///< the file was read (a read error part-way was reported and the lines so far kept)
    CannotOpen,  ///< the file cannot be opened: nothing changed
    Refused,     ///< a book that cannot be read: said in a message box, nothing changed
};

/// Lets the user choose a text file with the Open command's filter, and
/// the encoding to read it in, starting in the profile's text directory.
/// With a text directory the current directory is put back afterwards;
/// without one it becomes the chosen file's folder, where the next chooser
/// starts. Returns the chosen file's absolute path and encoding, or nothing
/// when the user cancels.
std::optional<FileToOpen> ChooseTextFile(IUiServices& ui);

/// The document behind one or more document windows: the lines of the
/// opened text, the result lines of the look-ups and the look-up state.
/// Owns its lists by value; its views read them afresh at every paint.
/// The reader's look-ups run on a worker thread (StartLookUp) and come back
/// in batches; RunLookUp (tools and tests) and loading a text run on the
/// caller's thread to their end, handing control to nothing but the views'
/// updates. Either way a second look-up is refused while one runs (IsBusy).
/// Callers hold it in a std::shared_ptr.
class CTabrelDoc : public std::enable_shared_from_this<CTabrelDoc> {
public:
    /// `ui` serves message boxes and the file chooser; it must outlive the
    /// document. Reads the index directory from the profile to find
    /// "kplindex.ini".
    explicit CTabrelDoc(IUiServices& ui);
    ~CTabrelDoc();
    CTabrelDoc(const CTabrelDoc&) = delete;
    CTabrelDoc& operator=(const CTabrelDoc&) = delete;

    // Title and save target. The title is the file name of the text being
    // read; a document without a text bears the name its creator gave it
    // (SetTitle: "Tabrel1", ...). The save target is set only by a save to
    // a name the user chose: a document opened from a text has none, and a
    // save never writes over a text being read (SaveDocument).
    std::string GetTitle() const;
    void SetTitle(std::string title) { m_strTitle = std::move(title); }
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(std::string path) { m_strPathName = std::move(path); }
    /// The file the text lines were last loaded from; empty before any load.
    const std::string& GetTextPath() const { return m_strTextPath; }
    /// The encoding the text lines were last read in (Cp932 before any load).
    TextEncoding GetTextEncoding() const { return m_textEncoding; }
    /// The title the book being read gives itself (UTF-8), which GetTitle()
    /// shows; empty for a text file or a book without one.
    const std::string& GetBookTitle() const { return m_strBookTitle; }

    // Views.
    void AddView(IDocView* view);
    void RemoveView(IDocView* view);
    const std::vector<IDocView*>& GetViews() const { return m_views; }
    /// Calls every registered view, including views added or removed by a
    /// view while this runs only from the next call on.
    void UpdateAllViews();

    // Saving.
    /// The bytes Save writes: each result line followed by "\r\n".
    std::string SerializeResults() const;
    /// Writes the results to `path` through a temporary file and a rename;
    /// on failure the old file stays as it was and false is returned.
    bool SaveResults(const std::string& path) const;
    /// The bytes text file output writes: each text line followed by "\n",
    /// in the encoding the text was read in (EncodeCp932Text).
    std::string SerializeText() const;
    /// Writes SerializeText() to `path` as SaveResults writes the results.
    bool SaveText(const std::string& path) const;

    // Command states.
    bool CanCopy() const { return !m_ResultList.IsEmpty(); }
    bool CanOutputTextFile(bool textPaneActive) const { return textPaneActive && !m_TextList.IsEmpty(); }

    /// Lets the user choose a text file and its encoding (ChooseTextFile)
    /// and loads it (LoadTextFile). Returns 1 when the user cancelled or the
    /// file was read, 0 when the chosen file cannot be opened (silently).
    /// The caller calls UpdateAllViews().
    int OpenTextFile();

    /// Replaces the text lines with the lines of `path`: at most 2047 bytes
    /// each, CR LF read as LF, each cut at its first zero byte, read at once
    /// (nothing else runs meanwhile). With `encoding` Automatic
    /// the bytes tell the encoding (DetectTextFileEncoding); any other reads
    /// the file in that encoding without looking. A UTF-8 or Windows-1252
    /// text is converted to code page 932 (a chunk that grows past the limit
    /// goes on in the next line) and the status bar says which it was; a
    /// code page 932 text is read as its bytes are, and the status bar is
    /// cleared. GetTextEncoding() then tells what the text was read as. A
    /// read error part-way is shown in a message box and the lines read so
    /// far stay. The caller calls UpdateAllViews().
    /// An EPUB or HTML file (BookKindOf its path) is read whole as a book
    /// (ReadBookForReader), `encoding` unused: its lines replace the text,
    /// its own title becomes GetTitle() and the status bar says it was
    /// converted; a book that cannot be read is refused in a message box
    /// with nothing changed (Refused).
    TextLoadOutcome LoadTextFile(const std::string& path, TextEncoding encoding = TextEncoding::Automatic);

    /// The Copy command: runs the clipboard transfer dialog through `runner`
    /// on the result lines that fit its box (CEditCopy), with this
    /// document's UI services. Does nothing without result lines. The
    /// document is not changed.
    void ShowCopyDialog(IEditCopyRunner& runner) const;

    /// Empties the result lines and fills them with the dictionary lines of
    /// `word` (already lower-cased) found through the index file `indexPath`,
    /// read `indexBufferSize` bytes at a time.
    LookUpStatus LookUpWord(const std::string& word, const std::string& indexPath,
                            std::size_t indexBufferSize = CIndexStream::kDefaultBufferSize);

    /// A base form to show before the results of an inflected word.
    using BaseForm = LookUpBaseForm;
    /// LookUpWord, with the entries of each base form first: for every base
    /// the index holds as a headword (postings of type 1), a line naming the
    /// word and its base, then those headword lines. The word's own results
    /// follow exactly as LookUpWord gives them.
    LookUpStatus LookUpWord(const std::string& word, const std::string& indexPath,
                            const std::vector<BaseForm>& bases,
                            std::size_t indexBufferSize = CIndexStream::kDefaultBufferSize);

    /// Appends the dictionary lines, found under `key`, that contain `phrase`
    /// as whole words. Works on its own copies of both, so a pick that stores
    /// another key and phrase meanwhile cannot change a running look-up.
    LookUpStatus LookUpPhrase(const std::string& key, const std::string& phrase, const std::string& indexPath,
                              std::size_t indexBufferSize = CIndexStream::kDefaultBufferSize);

    /// Runs `request` through the document's engine on this thread: a word
    /// look-up first empties the result lines, a phrase look-up appends to
    /// them. The views are told at every batch and at the end; a phrase
    /// look-up that meets an index of another version says so in a message
    /// box. Busy, with nothing done, while another look-up runs here.
    LookUpStatus RunLookUp(const LookUpRequest& request);

    /// The steps of a look-up run elsewhere (RunLookUp, or a worker whose
    /// batches come back to this thread). BeginLookUp refuses (false) while
    /// one runs, else marks the document busy and empties the result lines
    /// for a word look-up; AddResultLines appends a batch and, unless it is
    /// the last, tells the views; EndLookUp ends the busy state, tells the
    /// views (not after a phrase look-up that found no index to read), and
    /// shows the version message of a phrase look-up.
    bool BeginLookUp(const LookUpRequest& request);
    void AddResultLines(std::vector<std::string>&& lines, bool last = false);
    void EndLookUp(const LookUpRequest& request, const LookUpStatus& status);

    /// Hands a function to the thread the document lives on, to run there
    /// later, in the order handed over.
    using PostFunction = std::function<void(std::function<void()>)>;
    /// Called on the document's thread when a look-up started by StartLookUp
    /// has ended and its lines are in.
    using LookUpDone = std::function<void(CTabrelDoc&, const LookUpStatus&)>;
    /// Runs `request` on a worker thread; its batches come back through
    /// `post` and are added as AddResultLines adds them, then EndLookUp and
    /// `done` run. Refused (false) while a look-up of this document runs.
    /// Destroying the document stops the worker at its next posting or index
    /// node and waits for it; what it still posts then does nothing.
    bool StartLookUp(LookUpRequest request, PostFunction post, LookUpDone done);

    /// How long StartLookUp's worker holds batches together before handing
    /// them over: a look-up that ends sooner reaches the views, and is
    /// painted, once; a longer one fills the panes as it goes, a batch of
    /// batches per hold. Zero hands over every batch as it comes.
    void SetBatchHold(std::chrono::milliseconds hold) { m_batchHold = hold; }

    /// The user-interface services the document was made with.
    IUiServices& GetUi() const { return m_ui; }

    /// `handler` is called whenever something that command states depend on
    /// may have changed: after every UpdateAllViews(). An empty function
    /// removes it.
    void SetStateChangedHandler(std::function<void()> handler) { m_onStateChanged = std::move(handler); }

    /// Changes each time the text lines are replaced by a new load, so a pane
    /// can tell a new text (start at its first line) from more of the same.
    std::uint64_t GetTextSerial() const { return m_nTextSerial; }
    /// Changes each time a look-up starts; GetLookUpFirstLine() is the index
    /// of the first result line that look-up adds (0 for a single word,
    /// the earlier results' count for a phrase).
    std::uint64_t GetLookUpSerial() const { return m_nLookUpSerial; }
    std::size_t GetLookUpFirstLine() const { return m_nLookUpFirstLine; }

    // What the panes, the pick and the tools read.
    const CExStringList& GetResultList() const { return m_ResultList; }
    const CExStringList& GetTextList() const { return m_TextList; }
    /// Path of "kplindex.ini" in the index directory, or "" when that file
    /// cannot be opened; refreshed by every pick.
    const std::string& GetIndexIni() const { return m_strIndexIni; }
    /// Names the description file; each look-up then reads its FileID table.
    void SetIndexIni(std::string path)
    {
        m_strIndexIni = std::move(path);
        m_FileIds.reset();
    }
    /// Names the description file with the FileID table already read from
    /// it, so the look-up uses the same reading as the pick that chose the
    /// index file.
    void SetIndexIni(std::string path, CFileIdTable fileIds)
    {
        m_strIndexIni = std::move(path);
        m_FileIds = std::move(fileIds);
    }
    /// Key and phrase of the last phrase pick, as the pick stored them.
    const char* GetWord() const { return m_szWord; }
    const char* GetPhrase() const { return m_szPhrase; }
    /// Stores the key and phrase of a phrase pick (each cut to 199 bytes);
    /// refused (false) while a look-up runs, which works on its own copies.
    bool SetWordAndPhrase(std::string_view word, std::string_view phrase);
    /// True while a look-up runs: another one on this document is refused.
    bool IsBusy() const { return m_bBusy != 0; }
    /// Whether look-ups leave out postings of type 2 (always, here).
    bool HidesType2() const { return true; }

    /// Appends `line` as it stands to the text lines or the result lines,
    /// without telling the views: for tools and test fixtures that build a
    /// document's content without a file.
    void AppendTextLine(std::string_view line) { m_TextList.AddTail(line); }
    void AppendResultLine(std::string_view line) { m_ResultList.AddTail(line); }
    void ClearTextLines() { m_TextList.Clear(); }
    void ClearResultLines() { m_ResultList.Clear(); }

private:
    // LoadTextFile for an EPUB or HTML file: read whole (ReadBookForReader)
    // and the lines replaced only when it can be read.
    TextLoadOutcome LoadBookFile(const std::string& path);

    // The FileID table a look-up named by path alone uses.
    CFileIdTable CurrentFileIds() const;

    // The document's state, in the order it declares it.
    CExStringList m_ResultList;
    LookUpEngine m_engine;  // runs the look-ups of RunLookUp
    std::string m_strIndexIni;
    std::optional<CFileIdTable> m_FileIds;  // read by the pick, when it gave one
    char m_szWord[200] = {};
    char m_szPhrase[200] = {};
    std::int32_t m_bBusy = 0;
    CExStringList m_TextList;

    IUiServices& m_ui;
    std::string m_strTitle;
    std::string m_strPathName;
    std::string m_strTextPath;
    std::string m_strBookTitle;  // of the book being read (LoadBookFile)
    TextEncoding m_textEncoding = TextEncoding::Cp932;
    std::vector<IDocView*> m_views;
    std::uint64_t m_nTextSerial = 0;
    std::uint64_t m_nLookUpSerial = 0;
    std::size_t m_nLookUpFirstLine = 0;
    std::function<void()> m_onStateChanged;
    std::chrono::milliseconds m_batchHold{30};
    std::jthread m_worker;  // the look-up of StartLookUp; stopped and joined first on destruction
};

}  // namespace tabrel
