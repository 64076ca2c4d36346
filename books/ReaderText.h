#pragma once
// Any file the reader opens, as the code page 932 lines its text pane
// shows: texts in code page 932, UTF-8 or Windows-1252, EPUB books and
// HTML files. The one call for programs that need those lines without a
// document (tabrel-lookup).

#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/TextEncoding.h"

namespace tabrel {

/// What kind of file a path names, by its extension (any case): ".epub",
/// ".html", ".htm" and ".xhtml" are books; everything else is a text.
enum class BookKind { Text, Epub, Html };
BookKind BookKindOf(std::string_view path);

/// A file read for the text pane.
struct ReaderText {
    bool opened = false;            ///< false: the file cannot be opened; nothing else is set
    BookKind kind = BookKind::Text;
    std::string title;              ///< UTF-8: the book's own title; empty for a text or an untitled book
    std::vector<std::string> lines; ///< code page 932, at most 2047 bytes each
    TextEncoding encoding = TextEncoding::Cp932;  ///< what the text was read as (Utf8 for books)
    /// A refused book (Book* codes), with no lines; or a text's read error
    /// part-way (FileRead, TextTooLarge), with the lines read so far.
    Error error;
};

/// Reads `path` as the reader shows it. A text is read in chunks of at
/// most 2047 bytes ending at a line feed, CR LF as LF, each cut at its first
/// zero byte, in `encoding` (Automatic: told from the bytes) and converted
/// to code page 932. A book's UTF-8 lines (ReadEpub, HtmlToText) go through
/// the conversion of UTF-8 texts (BookLinesToCp932). A book that cannot be
/// read is refused whole: `error` says why and there are no lines.
ReaderText ReadForReader(const std::string& path, TextEncoding encoding = TextEncoding::Automatic);

/// Reads a book only (`kind` Epub or Html), as ReadForReader does.
ReaderText ReadBookForReader(const std::string& path, BookKind kind);

/// UTF-8 lines as code page 932 lines of at most 2047 bytes: a longer line
/// goes on in the next, cut after its last space within the limit, or
/// between two characters where there is none.
std::vector<std::string> BookLinesToCp932(const std::vector<std::string>& utf8Lines);

}  // namespace tabrel
