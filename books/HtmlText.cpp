/*
 * Turns an HTML or XHTML document into a title and text lines. DeclaredHtmlEncoding picks the
 * encoding from a byte-order mark, an XML declaration or a meta charset in the first 4096 bytes.
 * libxml2's lenient HTML parser then builds the tree with its messages silenced, and HtmlToText
 * walks that tree without recursion. The walk feeds a LineBuilder, which joins text runs into
 * lines, ends a line at each block element and sets headings apart with blank lines. It holds
 * footnote bodies in a list of their own, which Finish appends after the body through
 * AppendChapter, while Semantics and HasToken read epub:type and role to tell footnote markers and
 * bodies apart.
 */
#include "books/HtmlText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <span>

#include "books/QuietXml.h"
#include "platform/Utf8Text.h"

namespace tabrel {

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII only: bytes of UTF-8 or of other encodings pass through unchanged.
std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

// Characters allowed in an encoding name; the first other character (a quote, a semicolon, a
// space, '>') ends the value.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':';
}

// The value after `key` ("charset", "encoding") at `at` in `head`: an
// optional "=", optional quotes, then name characters.
std::string ValueAfter(std::string_view head, std::size_t at)
{
    // Example: for `encoding = "Shift_JIS"?>` with `at` just after the key, the white space, the
    // '=', the space and the quote are skipped and "Shift_JIS" is read up to the closing quote.
    // After the '=' only spaces and quotes are skipped.
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    if (at < head.size() && head[at] == '=')
        ++at;
    while (at < head.size() && (head[at] == ' ' || head[at] == '"' || head[at] == '\''))
        ++at;
    std::size_t end = at;
    while (end < head.size() && IsNameChar(head[end]))
        ++end;
    return std::string(head.substr(at, end - at));
}

// Shift_JIS files are in practice code page 932, which also holds the
// vendor characters; iconv's Shift_JIS would stop at them.
std::string IconvName(std::string name)
{
    // Compared in lower case but, when no alias matches, returned as the document spelled it.
    const std::string lower = LowerAscii(name);
    if (lower == "shift_jis" || lower == "shift-jis" || lower == "sjis" || lower == "x-sjis" ||
        lower == "ms_kanji" || lower == "csshiftjis" || lower == "windows-31j" || lower == "cp932")
        return "CP932";
    if (lower == "iso-8859-1" || lower == "latin1" || lower == "us-ascii" || lower == "ascii")
        return "windows-1252";  // as browsers read them: the curly quotes at 0x91-0x94 too
    return name;
}

// Elements that end the line before and after them. Headings h1-h6 are listed too, but HtmlToText
// tests for them first to give them blank lines instead.
const std::array<std::string_view, 31> kBlockElements = {
    "p",      "div",     "h1",         "h2",     "h3",     "h4",      "h5",    "h6",
    "li",     "blockquote", "tr",      "br",     "section", "article", "aside", "header",
    "footer", "nav",     "ul",         "ol",     "dl",     "dt",      "dd",    "pre",
    "hr",     "table",   "figure",     "figcaption", "caption", "address", "body",
};

bool IsOneOf(std::string_view name, std::span<const std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view NameOf(const xmlNode* node)
{
    // A node without a name gives an empty view, which matches no element name.
    return node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

// The space-separated tokens of the attribute "epub:type" and of "role",
// which name what an element is for in a book.
std::string Semantics(const xmlNode* node)
{
    // Each attribute value is added after a space and the whole ends with a space, so every token
    // has a space on both sides: role="doc-noteref" gives " doc-noteref ". Both the name
    // "epub:type" as written and "type" with the namespace prefix "epub" are accepted.
    std::string out;
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        const std::string_view name = reinterpret_cast<const char*>(attr->name);
        const bool epubType =
            name == "epub:type" ||
            (name == "type" && attr->ns && attr->ns->prefix &&
             std::string_view(reinterpret_cast<const char*>(attr->ns->prefix)) == "epub");
        if (!epubType && name != "role")
            continue;
        for (const xmlNode* child = attr->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE && child->content) {
                out += ' ';
                out += LowerAscii(reinterpret_cast<const char*>(child->content));
            }
        }
    }
    out += ' ';
    return out;
}

bool HasToken(const std::string& semantics, std::string_view token)
{
    // Matches a whole token, bare or with a "doc-" prefix: in " doc-noteref ", "noteref" matches
    // but "note" does not, since it needs a space after it.
    return semantics.find(" " + std::string(token) + " ") != std::string::npos ||
           semantics.find(" doc-" + std::string(token) + " ") != std::string::npos;
}

// The text of the text nodes under `node` (entity references are not followed).
void GatherText(const xmlNode* node, std::string& out, int depth = 0)
{
    // Stops below 64 levels and once more than 4096 bytes are gathered. The size is checked only
    // on entry, so one long text node can still carry the string past it.
    if (depth > 64 || out.size() > 4096)
        return;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            out += reinterpret_cast<const char*>(child->content);
        else if (child->type == XML_ELEMENT_NODE)
            GatherText(child, out, depth + 1);
    }
}

// A footnote marker: a lone number in sup, brackets allowed ("1", "[12]").
bool IsNumberMark(const xmlNode* sup)
{
    std::string text;
    GatherText(sup, text);
    // Example: " [12] " collapses to "[12]", one pair of brackets or parentheses is stripped, and
    // "12" is all digits. "[]" leaves nothing and "12a" has a letter, so neither is a marker.
    const std::string mark = CollapseSpaces(text);
    std::string_view digits = mark;
    if (digits.size() >= 2 && ((digits.front() == '[' && digits.back() == ']') ||
                               (digits.front() == '(' && digits.back() == ')'))) {
        digits.remove_prefix(1);
        digits.remove_suffix(1);
    }
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Puts the text of the body together, line by line.
class LineBuilder {
public:
    void Text(std::string_view text, bool pre)
    {
        // A pending space is written only before the next character and only when the line already
        // has text, so lines never start or end with a space. Inside pre a line feed ends the line
        // instead, yet an empty line there is still not kept, because EndLine drops empty lines.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n' && pre) {
                EndLine();
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                m_space = true;
                continue;
            }
            // U+00A0 and U+00AD are C2 A0 and C2 AD in UTF-8; both bytes are consumed together.
            if (c == '\xC2' && i + 1 < text.size()) {
                if (text[i + 1] == '\xA0') {  // no-break space
                    m_space = true;
                    ++i;
                    continue;
                }
                if (text[i + 1] == '\xAD') {  // soft hyphen
                    ++i;
                    continue;
                }
            }
            if (m_space && !m_line.empty())
                m_line += ' ';
            m_space = false;
            m_line += c;
        }
    }
    // Used between table cells so adjacent cells do not run together; the space appears only if
    // more text follows on the line.
    void Space() { m_space = true; }
    void EndLine()
    {
        // Only lines with text are kept; blank lines come only from BlankLine and AppendChapter.
        if (!m_line.empty())
            Target().push_back(std::move(m_line));
        m_line.clear();
        m_space = false;
    }
    void BlankLine()
    {
        EndLine();
        std::vector<std::string>& lines = Target();
        // Adds a blank only after a line with text: none at the start of the list and never two in
        // a row, however many headings follow one another.
        if (!lines.empty() && !lines.back().empty())
            lines.emplace_back();
    }
    // Footnote bodies go to lines of their own while `on`.
    void Notes(bool on)
    {
        // The line under way is ended first, so its text stays in the list it began in rather than
        // straddling body and notes.
        EndLine();
        m_inNotes = on;
    }
    std::vector<std::string> Finish()
    {
        EndLine();
        // The notes follow the body with one blank line between them. Trailing blank lines, such
        // as a heading at the end leaves, are removed. Example: body ["Text"] and notes ["1 Note"]
        // give ["Text", "", "1 Note"].
        std::vector<std::string> lines = std::move(m_body);
        std::vector<std::string> notes = std::move(m_notes);
        AppendChapter(lines, std::move(notes));
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }

private:
    std::vector<std::string>& Target() { return m_inNotes ? m_notes : m_body; }

    std::vector<std::string> m_body;
    std::vector<std::string> m_notes;
    std::string m_line;
    bool m_space = false;
    bool m_inNotes = false;
};

// Deleter for unique_ptr, so the parsed tree is freed on every return path of HtmlToText.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

const xmlNode* FindElement(const xmlNode* node, std::string_view name, int depth = 0)
{
    // Searches siblings and their descendants, down to 8 levels, without entering body, so head
    // and title are looked for only outside the text; the first match in document order is
    // returned.
    for (; node && depth < 8; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && NameOf(node) == name)
            return node;
        if (node->type == XML_ELEMENT_NODE && NameOf(node) != "body")
            if (const xmlNode* found = FindElement(node->children, name, depth + 1))
                return found;
    }
    return nullptr;
}

}  // namespace

std::string CollapseSpaces(std::string_view text)
{
    std::string out;
    bool space = false;
    // Same white-space rule as LineBuilder::Text, for a whole string: a space is written only
    // between two non-space characters, so "  a  b " becomes "a b".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool nbsp = c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0';
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || nbsp) {
            space = true;
            i += nbsp ? 1 : 0;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string DeclaredHtmlEncoding(std::string_view html)
{
    // A byte-order mark outranks any declaration in the text.
    if (html.substr(0, 3) == "\xEF\xBB\xBF")
        return "UTF-8";
    if (html.substr(0, 2) == "\xFF\xFE")
        return "UTF-16LE";
    if (html.substr(0, 2) == "\xFE\xFF")
        return "UTF-16BE";
    // Lowered for the searches only; the value itself is read from the original bytes at the same
    // offsets, since lowering keeps the length.
    const std::string head = LowerAscii(html.substr(0, 4096));
    // An XML declaration counts only at the very start, and its encoding only before the "?>" that
    // closes it.
    if (head.rfind("<?xml", 0) == 0) {
        const std::size_t end = head.find("?>");
        const std::size_t at = head.find("encoding", 0);
        if (at != std::string::npos && (end == std::string::npos || at < end)) {
            const std::string name = ValueAfter(html.substr(0, 4096), at + 8);
            if (!name.empty())
                return IconvName(name);
        }
    }
    // Each meta element in the first 4096 bytes is tried in turn. Looking for "charset" before its
    // '>' covers both charset="..." and content="text/html; charset=...", and the first one with a
    // value wins.
    for (std::size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 5)) {
        const std::size_t end = head.find('>', meta);
        const std::size_t at = head.find("charset", meta);
        if (at != std::string::npos && (end == std::string::npos || at < end)) {
            const std::string name = ValueAfter(html.substr(0, 4096), at + 7);
            if (!name.empty())
                return IconvName(name);
        }
    }
    // Without a declaration: bytes that CUtf8Check accepts are read as UTF-8, anything else as
    // windows-1252.
    CUtf8Check check;
    check.Feed(html);
    return check.IsValidSoFar() ? "UTF-8" : "windows-1252";
}

BookText HtmlToText(std::string_view html)
{
    BookText book;
    // htmlReadMemory takes an int length, so larger input cannot be passed; it gives an empty
    // BookText, as empty input does.
    if (html.empty() || html.size() > INT_MAX)
        return book;
    const std::string encoding = DeclaredHtmlEncoding(html);
    // Keeps libxml2 quiet for both parse attempts and the walk; it lives until HtmlToText returns.
    const CQuietXml quiet;
    std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(
        html.data(), static_cast<int>(html.size()), nullptr, encoding.c_str(),
        HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    if (!doc && encoding != "UTF-8") {
        // An encoding libxml2 does not know: read the bytes as UTF-8.
        doc.reset(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                 HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                     HTML_PARSE_NOWARNING));
    }
    if (!doc)
        return book;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return book;

    // The title comes only from head/title; a title element in the body is not used.
    if (const xmlNode* head = FindElement(root, "head")) {
        if (const xmlNode* title = FindElement(head->children, "title")) {
            std::string text;
            GatherText(title, text);
            book.title = CollapseSpaces(text);
        }
    }

    // Walked without recursion: a deeply nested document cannot use up the stack.
    LineBuilder out;
    const xmlNode* notes = nullptr;  // the footnote body being read
    // Depth of open pre elements; line feeds end lines while it is above zero, nested pre
    // included.
    int pre = 0;
    const xmlNode* node = root;
    while (node) {
        bool descend = false;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                out.Text(reinterpret_cast<const char*>(node->content), pre > 0);
        } else if (node->type == XML_ELEMENT_NODE) {
            const std::string_view name = NameOf(node);
            const std::string semantics = Semantics(node);
            // A skipped element's children are not visited, but the element still passes through
            // the leaving loop below.
            if (name == "head" || name == "script" || name == "style" || name == "template" ||
                HasToken(semantics, "noteref") || (name == "sup" && IsNumberMark(node))) {
                descend = false;  // left out with everything inside
            } else {
                descend = true;
                // Only the outermost note element is tracked: a note inside a note stays among the
                // notes and does not end them early.
                if (!notes && (HasToken(semantics, "footnote") || HasToken(semantics, "endnote") ||
                               HasToken(semantics, "rearnote") || HasToken(semantics, "note"))) {
                    notes = node;
                    out.Notes(true);
                }
                // Headings are tested before the block list, which also holds h1-h6, so they get a
                // blank line rather than a plain line end.
                if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
                    out.BlankLine();
                else if (IsOneOf(name, kBlockElements))
                    out.EndLine();
                if (name == "pre")
                    ++pre;
            }
        }
        if (descend && node->children) {
            node = node->children;
            continue;
        }
        // Leave this node and every parent it is the last child of.
        while (node) {
            if (node->type == XML_ELEMENT_NODE) {
                const std::string_view name = NameOf(node);
                if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
                    out.BlankLine();
                else if (IsOneOf(name, kBlockElements))
                    out.EndLine();
                else if (name == "td" || name == "th")
                    out.Space();
                if (name == "pre" && pre > 0)
                    --pre;
                if (node == notes) {
                    notes = nullptr;
                    out.Notes(false);
                }
            }
            // The walk ends at the root without going on to anything after it.
            if (node == root) {
                node = nullptr;
                break;
            }
            // A next sibling is where the walk goes on; without one, the parent is left in turn on
            // the next pass.
            if (node->next) {
                node = node->next;
                break;
            }
            node = node->parent;
        }
    }
    book.lines = out.Finish();
    return book;
}

void AppendChapter(std::vector<std::string>& lines, std::vector<std::string>&& more)
{
    // Leading blank lines of `more` are dropped, and one blank separates it from `lines`; its
    // trailing blanks stay. Example: ["a"] and ["", "b"] give ["a", "", "b"]; ["a", ""] and ["b"]
    // give the same; a `more` of only blank lines changes nothing.
    std::size_t first = 0;
    while (first < more.size() && more[first].empty())
        ++first;
    if (first == more.size())
        return;
    if (!lines.empty() && !lines.back().empty())
        lines.emplace_back();
    lines.insert(lines.end(), std::make_move_iterator(more.begin() + static_cast<std::ptrdiff_t>(first)),
                 std::make_move_iterator(more.end()));
}

}  // namespace tabrel
