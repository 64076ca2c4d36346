#pragma once
// The text pane: the lines of the opened text file. A double-click picks
// the word under the pointer and looks it up, at once or through the manual
// word dialog, as the profile sets each mouse button. A newly loaded text
// shows from the line the reader left it at (its reading position), else
// from its first line, fully left. Find (Ctrl+F, F3 for the next) brings an
// occurrence of a text into view and marks it.

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/LookUpHistory.h"
#include "document/MarkedWords.h"
#include "document/TextFind.h"
#include "notebook/NotebookStore.h"
#include "view/LinePane.h"

namespace tabrel {

class CTabrelView : public CLinePane {
    Q_OBJECT
public:
    CTabrelView(CTabrelDoc& doc, IPaneHost& host, QWidget* parent = nullptr);

    /// Where a point of the pane falls: a line and the byte under the pointer.
    struct Hit {
        std::string_view line;
        std::size_t index = 0;
        std::size_t lineIndex = 0;  ///< which line of the list
    };
    /// Nothing when the list is empty, the line empty, or the point right
    /// of the line's text. Below the last line, the last line is taken.
    std::optional<Hit> HitTest(QPoint point) const;

    /// True while a look-up of this pane's document runs: a double-click
    /// is then ignored.
    bool IsPicking() const;

    /// Looks `word` (code page 932, as written) up for this window, at once
    /// or through the manual word dialog, as from the text pane. With
    /// `origin` the look-up is recorded in the notebook as coming from
    /// there, without the book's sentence; without it, not recorded (a word
    /// of the notebook looked up again).
    void LookUpWord(const std::string& word, bool manual, std::optional<LookUpOrigin> origin);

    /// Keeps the document's results, as a look-up of this window left
    /// them, as the newest entry of the window's history.
    void RememberResults();
    /// A pick of the text has been answered: tells the window, with what the
    /// status bar said of it ("" when found).
    void PickAnswered(const std::string& picked, const std::string& note);
    /// Shows the previous (next) result of the history, with the
    /// dictionary pane where it was left; false when there is none.
    bool HistoryBack();
    bool HistoryForward();
    const CLookUpHistory& History() const { return m_history; }
    /// The colour of the line under a word of the notebook.
    static constexpr QRgb kWordMarkColorRgb = 0xFF1E90FF;
    static inline const QColor kWordMarkColor = QColor::fromRgb(kWordMarkColorRgb);

    /// The document changed; a new text first has the old one's reading
    /// position kept (SaveReadingPosition) while the pane still shows it.
    void OnUpdate(CTabrelDoc& doc) override;
    /// Keeps the first visible line as the reading position of the text
    /// shown, unless it is already kept or the text's own is still to be
    /// restored. Called when the text goes: another text replaces it, the
    /// window closes, the program exits.
    void SaveReadingPosition();
    /// Puts line `line` at the top, as near as the text allows.
    void ShowFromLine(std::size_t line) { ScrollToLine(line); }
    /// The occurrence the last find brought into view, marked in the
    /// selection colours until the next find, a pick or a new text.
    const std::optional<TextMatch>& GetFindMatch() const { return m_findMatch; }
    /// Where that occurrence is drawn in the viewport; empty without one.
    QRect FindMatchRect() const;
    /// The words the last auto pick looked up (the phrase found, or the
    /// word), marked until the next pick or a new text: from byte `start`
    /// of line `line` to byte `end` of line `endLine`.
    struct PickMark {
        std::size_t line = 0, start = 0, endLine = 0, end = 0;
    };
    const std::optional<PickMark>& GetPickMark() const { return m_pickMark; }
    /// Where line `k` of the mark is drawn in the viewport; empty when the
    /// mark does not reach that line.
    QRect PickMarkRect(std::size_t k) const;

protected:
    const CExStringList& Lines() const override { return GetDocument().GetTextList(); }
    const char* PaneFontPrefix() const override { return profile::kTextPanePrefix; }
    void FollowDocument(CTabrelDoc& doc) override;

    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    /// Text file output: the text lines to a file the user chooses.
    void OnTextOutput();
    /// Find: asks for the text, then finds it.
    void OnEditFind();
    /// Find next: the text asked for last, or asks when there is none.
    void OnEditRepeat();

    void OnLButtonDblClk(QPoint point);
    void OnRButtonDblClk(QPoint point);
    void AutoLookUp(QPoint point);
    void ManualLookUp(QPoint point);

private:
    // Puts `entry` into the document's results and the dictionary pane's scroll position.
    void ShowHistoryEntry(const HistoryEntry& entry);
    CLookUpHistory m_history;
    // Underlines the words of the notebook on the visible lines.
    void PaintWordMarks();
    CMarkedWords m_markedWords;

    // Runs `pick` with the picking flag set; a double-click meanwhile is ignored.
    template <typename Pick>
    void Picking(Pick pick);

    // Finds m_strFind from the marked occurrence while it is in sight, else
    // from the first visible line, going on from the top after the last line.
    void FindNextOccurrence();
    // Scrolls the marked occurrence into view, across too.
    void ScrollToFindMatch();
    void ClearFindMatch();

    std::uint64_t m_nTextSerial = 0;  // the text this pane has shown from its start (0: none yet)
    std::string m_strTextKey;         // its reading-position key; empty: no text file
    std::optional<std::uint64_t> m_nPendingLine;  // its reading position, once the load has ended
    std::optional<std::uint64_t> m_nKeptLine;     // the line last kept or recalled for it
    QString m_strFind;                            // the text asked for last
    std::optional<TextMatch> m_findMatch;         // the occurrence found last
    std::optional<PickMark> m_pickMark;           // the words the last pick looked up
};

}  // namespace tabrel
