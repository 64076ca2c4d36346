// The EPUB reader over zip bytes from outside, and the HTML reader over the
// same bytes. Whatever comes in: no crash, no hang, and text lines that keep
// the readers' rules: no line feed inside a line, a title on one line, no
// blank line at either end or two in a row, and code page 932 lines within
// the text pane's 2047 bytes. A refused book has nothing in it.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "books/EpubBook.h"
#include "books/HtmlText.h"
#include "books/ReaderText.h"
#include "books/ZipArchive.h"

using namespace tabrel;
using namespace tabrel::fuzz;

namespace {

void CheckText(const BookText& text, const char* what)
{
    Check(text.title.find('\n') == std::string::npos, "a line feed in the title");
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        Check(text.lines[i].find('\n') == std::string::npos, what);
        if (text.lines[i].empty()) {
            Check(i > 0 && i + 1 < text.lines.size(), "a blank line at an end");
            Check(!text.lines[i - 1].empty(), "two blank lines in a row");
        }
    }
    for (const std::string& line : BookLinesToCp932(text.lines))
        Check(line.size() <= 2047, "a code page 932 line past 2047 bytes");
}

std::string Book(const std::string& chapter, const std::string& extra = {})
{
    std::vector<ZipEntryToWrite> entries = {
        {"mimetype", "application/epub+zip", false},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?><container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
         "<rootfiles><rootfile full-path=\"OPS/p.opf\" media-type=\"application/oebps-package+xml\"/>"
         "</rootfiles></container>"},
        {"OPS/c 1.xhtml", chapter},
        {"OPS/p.opf",
         "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\"><metadata "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title></metadata><manifest>"
         "<item id=\"a\" href=\"c%201.xhtml\" media-type=\"application/xhtml+xml\"/>" + extra +
             "</manifest><spine><itemref idref=\"a\"/><itemref idref=\"a\" linear=\"no\"/></spine></package>"},
    };
    return WriteZip(entries).value_or(std::string());
}

std::vector<std::string> Seeds()
{
    return {
        Book("<html><body><h1>One</h1><p>a&nbsp;b&mdash;c<sup>1</sup></p>"
             "<aside epub:type=\"footnote\"><p>note</p></aside></body></html>"),
        Book("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><html><body><p>\x82\xA0</p><br/><pre>x\ny</pre>"
             "</body></html>"),
        Book("<p>unclosed<div>deep<span>er<table><tr><td>1<td>2</table>"),
        "<html><head><title>Page</title></head><body><p>plain html</p></body></html>",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked(Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = Bytes(data, size);
    ZipLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    const BookResult book = ReadEpub(input, limits);
    if (book.status == BookStatus::Ok)
        CheckText(book.book, "a line feed in a book's line");
    else
        Check(book.book.lines.empty() && book.book.title.empty(), "a refused book with text in it");
    CheckText(HtmlToText(input), "a line feed in an HTML line");
    return 0;
}
