#pragma once
// What the two panes of a document window share: a scrolling view that
// paints one of the document's line lists in the pane font, with the
// stretches between ESC bytes in the highlight colours, and the commands
// both panes take (open, copy, colours, font, settings, print). The
// vertical position stays on whole lines, so the top line is never cut.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>

#include "document/PaneExtent.h"
#include "document/PrintLayout.h"
#include "document/TabrelDoc.h"
#include "settings/ColorSetting.h"
#include "settings/FontSetting.h"
#include "view/CommandTarget.h"
#include "view/LongLineRuns.h"

class QFontMetrics;
class QPaintDevice;
class QPrinter;

namespace tabrel {

class IPaneHost;

/// The painting and scrolling both panes share: one of the document's line
/// lists (Lines()) drawn top to bottom in the pane font, line k at
/// y = k * h + 1, the stretches between ESC bytes in the highlight colours
/// read from the profile at every paint; scroll positions kept on whole
/// lines; and the commands both panes take. Needs its document and the
/// window hosting it (IPaneHost) to outlive it.
class CLinePane : public QAbstractScrollArea, public IDocView, public ICommandTarget {
    Q_OBJECT
public:
    CLinePane(CTabrelDoc& doc, IPaneHost& host, QWidget* parent = nullptr);
    ~CLinePane() override;

    CTabrelDoc& GetDocument() const { return m_doc; }

    /// Takes the pane font (the one this kind of pane was last given, else
    /// "Display") and the extent of the document's lines.
    void OnInitialUpdate();
    /// The document changed: recompute the scroll extent, move to what the
    /// document's news asks for (FollowDocument) and repaint.
    void OnUpdate(CTabrelDoc& doc) override;

    const CCommandTable& Commands() const override { return m_commands; }

    const QFont& GetPaneFont() const { return m_font; }
    QSize GetTotalExtent() const { return m_sizeTotal; }
    /// Scroll position in pixels of the document.
    QPoint GetScrollPosition() const;
    /// Index of the line at the top of the pane.
    std::size_t GetFirstVisibleLine() const;
    /// Text height h and average character width w of the pane font.
    int LineHeight() const;
    int AveCharWidth() const;

    /// Prints every line of the pane's list, page after page (the printer's
    /// page range when it has one), as the pane paints them, in the pane font
    /// at the printer's resolution: within margins of at least 15 mm, under a
    /// heading of the document title and the page number. A line wider than
    /// the page continues on the next printed line, indented by two average
    /// characters; a page holds a fixed number of printed lines. An empty
    /// list prints one page with its heading.
    /// Returns false when `progress` stopped it: it is called with (0, 0)
    /// now and then while the lines are laid out, then with (page, pages)
    /// before each page, and returns false to stop there.
    using PrintProgress = std::function<bool(int page, int pages)>;
    bool PrintList(QPrinter& printer, const PrintProgress& progress = {});

    /// PrintList under a progress dialog whose Cancel button (or Escape)
    /// stops the print at the next page; false when stopped.
    bool PrintWithProgress(QPrinter& printer);

    /// Shows the print preview of the list: laid out once, under a progress
    /// dialog that can stop it, then each page drawn when it is shown.
    void ShowPrintPreview(QPrinter& printer);

    /// A print laid out for one paint device: the font, the page body and
    /// the printed lines; PaintPrintPage draws any one page of it.
    struct PrintPlan {
        QFont font;
        QRect body;  ///< in the coordinates of the printable area
        int lineHeight = 1;
        int linesPerPage = 1;
        int indent = 0;
        int pages = 1;
        std::vector<PrintedLine> printed;
    };
    /// Lays the list out for `device`, whose paper and printable area are
    /// given in its pixels; nothing when `progress` stopped it.
    std::optional<PrintPlan> PlanPrint(const QPaintDevice& device, const QRect& paper, const QRect& printable,
                                       const PrintProgress& progress = {});
    /// Draws page `page` (from 1) of `plan` with `painter`, whose origin is
    /// the corner of the printable area.
    void PaintPrintPage(QPainter& painter, const PrintPlan& plan, int page) const;

protected:
    /// The list this pane shows: the document's, read afresh at every paint.
    virtual const CExStringList& Lines() const = 0;
    /// Bytes at the end of each line that are not drawn (the result lines' CR LF).
    virtual std::size_t HiddenTailBytes() const { return 0; }
    /// Key prefix, in the profile's "Window" section, of the font this kind
    /// of pane was last given; new panes of the kind start with it.
    virtual const char* PaneFontPrefix() const = 0;
    /// Called by OnUpdate once the extent is set: moves the position when the
    /// document's lists were replaced or extended in a way the user should see.
    virtual void FollowDocument(CTabrelDoc&) {}
    /// Puts line `line` at the top (or as near as the range allows) and the
    /// position fully left.
    void ScrollToLine(std::size_t line);
    /// Whether line `line` is wholly inside the viewport.
    bool IsLineVisible(std::size_t line) const;

    /// Draws lines [first, first + count) with line k at y = k * h + 1 - origin.y.
    void DrawLines(QPainter& painter, const QFont& font, QPoint origin, int first, int count) const;
    /// Draws `bytes` from (x, y), y the top of the line, starting in the
    /// highlight colours when `highlighted`, each ESC byte switching them.
    void DrawPiece(QPainter& painter, const QFontMetrics& fm, std::string_view bytes, bool highlighted, int x,
                   int y) const;
    /// Width of the first `n` bytes of `line` as the painting draws them.
    int PrefixWidth(std::string_view line, std::size_t n) const;
    /// The bytes of `line` that the painting draws at the present scroll
    /// position: all of a short line; of a long one, the runs that reach
    /// the window.
    std::pair<std::size_t, std::size_t> DrawnBytes(std::string_view line) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    IPaneHost& m_host;
    CCommandTable m_commands = DeclareCommands();  // both panes' commands; each kind of pane adds its own

private:
    CCommandTable DeclareCommands();
    /// Takes the colours from the profile again when it changed since they
    /// were last taken.
    void ReadColors();
    void SetScrollSizes(QSize total);
    void SnapToLine(int value);
    void OnColorCommand(bool textColor);
    void OnFontCommand();
    void OnPrint(bool preview);

    CTabrelDoc& m_doc;
    CColorSetting m_colorSetting;
    CFontSetting m_fontSetting;
    int m_nCoordLimit;
    FontRecord m_logFont;
    QFont m_font;
    QSize m_sizeTotal;
    int m_nLineHeight = 1;  // the line height the vertical range was laid out with
    COLORREF m_crBk = 0;
    COLORREF m_crTxt = 0;
    COLORREF m_crHlBk = 0;   // background of highlighted stretches ("HlTxtColor")
    COLORREF m_crHlTxt = 0;  // characters of highlighted stretches ("HlBkColor")
    std::uint64_t m_nColorGeneration = 0;  // profile generation the colours come from; 0: take them again
    mutable CLongLineRuns m_longRuns;  // long lines measured in runs, kept between paints
};

}  // namespace tabrel
