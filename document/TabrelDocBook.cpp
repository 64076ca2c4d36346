// CTabrelDoc's loading of books: EPUB and HTML files become text lines.

#include "books/ReaderText.h"
#include "document/TabrelDoc.h"
#include "platform/UiServices.h"
#include "res/ErrorText.h"
#include "res/Resources.h"

namespace tabrel {

TextLoadOutcome CTabrelDoc::LoadBookFile(const std::string& path)
{
    const BookKind kind = BookKindOf(path);
    ReaderText text = ReadBookForReader(path, kind);
    if (!text.opened)
        return TextLoadOutcome::CannotOpen;
    if (text.error) {
        // Refused whole: the text shown so far stays as it was.
        m_ui.MessageBox(res::ErrorText(text.error));
        return TextLoadOutcome::Refused;
    }
    m_TextList.Clear();
    for (const std::string& line : text.lines)
        m_TextList.AddTail(line);
    m_TextList.ComputeMaxLength();
    m_strTextPath = path;
    m_strBookTitle = std::move(text.title);
    m_textEncoding = TextEncoding::Utf8;  // text output writes the book's text as UTF-8
    ++m_nTextSerial;
    m_ui.ShowStatus(res::LoadString(kind == BookKind::Epub ? res::IDS_TEXT_FROM_EPUB : res::IDS_TEXT_FROM_HTML));
    return TextLoadOutcome::Read;
}

}  // namespace tabrel
