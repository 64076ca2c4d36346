#pragma once
// HTML and XHTML as lines of text to read: the words of the body, a line
// per paragraph, headings set apart, footnotes after the text they belong to.

#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

/// A book or chapter as text: UTF-8 lines, no line feeds in them.
struct BookText {
    std::string title;               ///< the book's own title, whitespace collapsed; may be empty
    std::vector<std::string> lines;  ///< empty strings are blank lines
};

/// The encoding `html` declares for itself, as a name iconv knows: a
/// byte-order mark, the XML declaration's encoding, or a meta element's
/// charset near the start. Shift_JIS and its aliases read as code page 932,
/// which is what such files hold. Without a declaration: UTF-8 when the
/// bytes are well-formed UTF-8, else Windows-1252.
std::string DeclaredHtmlEncoding(std::string_view html);

/// The text of an HTML or XHTML document, parsed leniently (entities such
/// as &nbsp; without a DOCTYPE, unclosed elements) in the encoding it
/// declares (DeclaredHtmlEncoding):
/// - p, div, h1-h6, li, blockquote, tr, br and the other block elements end
///   lines; head, script and style are skipped; runs of white space become
///   one space and lines are trimmed;
/// - no-break spaces become spaces, soft hyphens go;
/// - footnote markers (epub:type or role "noteref", a lone number in sup)
///   are dropped, footnote bodies (epub:type or role footnote, endnote,
///   note) follow the rest of the text after a blank line;
/// - a heading is a line of its own with a blank line before and after;
/// - no blank line at the start or end, never two in a row.
/// The title is the document's title element.
BookText HtmlToText(std::string_view html);

/// Appends `more` to `lines`, a blank line between them when both have
/// lines; blank lines at the joint are not doubled.
void AppendChapter(std::vector<std::string>& lines, std::vector<std::string>&& more);

/// Whitespace runs (ASCII white space, no-break space) as one space, none
/// at the ends.
std::string CollapseSpaces(std::string_view text);

}  // namespace tabrel
