/*
 * Turns a path into the code page 932 lines the text pane shows, choosing by extension between the
 * line reader for texts and the EPUB and HTML readers for books. Book lines arrive as UTF-8; they
 * are converted to code page 932 and cut by AddLine to the 2047-byte limit of a line. Text lines
 * come from CTextLineReader. Running out of memory ends either path with a TextTooLarge error.
 */
#include "books/ReaderText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "books/EncodingDetector.h"
#include "books/EpubBook.h"
#include "books/HtmlText.h"
#include "books/TextLineReader.h"
#include "books/Windows1252Text.h"
#include "platform/RegularFile.h"
#include "platform/TextFile.h"
#include "platform/Utf8Text.h"
#include "text/CharClass.h"

namespace tabrel {

namespace {

constexpr std::size_t kLineBytes = 2047;            // one read of a text file
constexpr std::uint64_t kMaxBookBytes = 1ull << 30;  // an EPUB is read whole

// Appends `line` in pieces of at most kLineBytes, cut between characters:
// after the last space within the limit when `atSpace` and there is one.
void AddLine(std::vector<std::string>& lines, std::string_view line, bool atSpace)
{
    // Walks the line a character at a time, two bytes for a lead byte, so a cut never splits a
    // character. Example: 3000 single-byte characters with a space at byte 2000 give a piece of
    // 2001 bytes ending in that space, then one of 999 bytes; without `atSpace` or a space, the
    // first piece is 2047 bytes.
    while (line.size() > kLineBytes) {
        std::size_t cut = 0;
        std::size_t space = 0;
        for (;;) {
            const unsigned char b = static_cast<unsigned char>(line[cut]);
            // A lead byte at byte 2046 would need byte 2048, so the cut falls before it and the
            // piece has 2046 bytes.
            const std::size_t next = cut + (IsLeadByte(b) ? 2 : 1);
            if (next > kLineBytes)
                break;
            if (b == ' ')
                space = next;
            cut = next;
        }
        if (atSpace && space > 0)
            cut = space;
        lines.emplace_back(line.substr(0, cut));
        line.remove_prefix(cut);
    }
    lines.emplace_back(line);
}

void ReadText(const std::string& path, TextEncoding encoding, ReaderText& out)
{
    CTextLineReader reader;
    if (!reader.Open(path))
        return;
    // Set only once the file is open; a read error later leaves it true with the lines read so
    // far.
    out.opened = true;
    CExStringList lines;
    const TextReadOutcome read = reader.ReadLines(encoding, lines);
    out.encoding = read.encoding;
    out.error = read.error;
    // A lack of memory while copying replaces any read error and keeps the lines copied before it.
    try {
        out.lines.reserve(lines.GetCount());
        for (const std::string_view line : lines)
            out.lines.emplace_back(line);
    } catch (const std::bad_alloc&) {
        out.error = {ErrorCode::TextTooLarge, path};
    }
}

ErrorCode CodeOf(BookStatus status)
{
    switch (status) {
    case BookStatus::Ok:
        return ErrorCode::None;
    case BookStatus::Encrypted:
        return ErrorCode::BookEncrypted;
    case BookStatus::Damaged:
        return ErrorCode::BookDamaged;
    case BookStatus::NoPackage:
        return ErrorCode::BookNoPackage;
    case BookStatus::TooLarge:
        return ErrorCode::BookTooLarge;
    }
    // Reached only for a value outside the enumerators.
    return ErrorCode::BookDamaged;
}

}  // namespace

BookKind BookKindOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory name, so "notes.d/readme" is a text; only
    // '/' counts as a separator.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return BookKind::Text;
    std::string ext(path.substr(dot));
    for (char& c : ext)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (ext == ".epub")
        return BookKind::Epub;
    if (ext == ".html" || ext == ".htm" || ext == ".xhtml")
        return BookKind::Html;
    return BookKind::Text;
}

std::vector<std::string> BookLinesToCp932(const std::vector<std::string>& utf8Lines)
{
    std::vector<std::string> lines;
    lines.reserve(utf8Lines.size());
    for (const std::string& line : utf8Lines)
        AddLine(lines, Utf8TextToCp932(line), true);
    return lines;
}

ReaderText ReadBookForReader(const std::string& path, BookKind kind)
{
    ReaderText out;
    out.kind = kind;
    // Opened once only to tell a file that cannot be opened (opened stays false) from one that
    // fails while being read.
    if (std::FILE* f = OpenRegularFile(path))
        std::fclose(f);
    else
        return out;  // cannot be opened
    std::string bytes;
    const int error = ReadWholeFile(path, bytes, kMaxBookBytes);
    out.opened = true;
    out.encoding = TextEncoding::Utf8;
    // EFBIG is taken as the file being over kMaxBookBytes (1 GiB), since a book is read whole into
    // memory.
    if (error == EFBIG) {
        out.error = {ErrorCode::BookTooLarge, path};
        return out;
    }
    if (error != 0) {
        out.error = {ErrorCode::FileRead, path};
        return out;
    }
    try {
        BookResult book;
        if (kind == BookKind::Epub)
            book = ReadEpub(bytes);
        else
            book.book = HtmlToText(bytes);
        // HtmlToText leaves the status at Ok, so only an EPUB can be refused here.
        if (book.status != BookStatus::Ok) {
            out.error = {CodeOf(book.status), path};
            return out;
        }
        out.title = std::move(book.book.title);
        out.lines = BookLinesToCp932(book.book.lines);
    } catch (const std::bad_alloc&) {
        // Lines converted before the failure are dropped: a book is kept whole or not at all.
        out.lines.clear();
        out.error = {ErrorCode::TextTooLarge, path};
    }
    return out;
}

ReaderText ReadForReader(const std::string& path, TextEncoding encoding)
{
    const BookKind kind = BookKindOf(path);
    if (kind != BookKind::Text)
        return ReadBookForReader(path, kind);
    ReaderText out;
    ReadText(path, encoding, out);
    return out;
}

}  // namespace tabrel
