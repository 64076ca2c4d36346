/*
 * Reads an EPUB held in memory as a zip archive and turns its HTML chapters into lines of text,
 * along with the book's title. ReadEpub rejects archives whose encryption.xml encrypts more than
 * fonts. It then follows container.xml to the package document and collects the manifest and
 * spine. Finally it reads the spine's HTML items in reading order and appends each one through
 * HtmlToText and AppendChapter. ResolveBookHref turns every href into an archive path relative to
 * the package document's folder. The libxml helpers walk trees without recursion and read
 * attributes and text directly, with a CQuietXml alive during each parse.
 */
#include "books/EpubBook.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <vector>

#include "books/QuietXml.h"

namespace tabrel {

namespace {

// Frees the document when an XmlDoc leaves scope, so every early return in ReadEpub releases its
// trees.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, DocFree>;

// The package files are small XML documents; entities are left as they
// are (never expanded) and nothing is fetched.
XmlDoc ParseXml(const std::string& bytes)
{
    // xmlReadMemory takes an int length, so larger input gives no document, which each caller
    // treats as unreadable.
    if (bytes.size() > INT_MAX)
        return nullptr;
    const CQuietXml quiet;
    // XML_PARSE_RECOVER keeps a tree even for malformed XML.
    return XmlDoc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string_view LocalName(const xmlNode* node)
{
    // libxml keeps the name without its namespace prefix, so "opf:item" matches "item"; a null
    // name gives an empty view.
    return node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

std::string Attribute(const xmlNode* node, const char* name)
{
    // The first attribute with this name wins, its text children joined; an absent attribute and
    // an empty one both give an empty string.
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (std::string_view(reinterpret_cast<const char*>(attr->name)) != name)
            continue;
        std::string value;
        for (const xmlNode* child = attr->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE && child->content)
                value += reinterpret_cast<const char*>(child->content);
        }
        return value;
    }
    return {};
}

// Every element of the document in order, without recursion.
template <class Visit>
void ForEachElement(const xmlNode* root, Visit visit)
{
    // Preorder walk: descend into an element's children, otherwise climb until some ancestor has a
    // next sibling; returning to root ends it, so root's own siblings are never visited, and a
    // null root visits nothing.
    const xmlNode* node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE)
            visit(node);
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && node != root && !node->next)
            node = node->parent;
        if (!node || node == root)
            break;
        node = node->next;
    }
}

// The text of the text nodes under `node`; entity references are not followed.
std::string TextOf(const xmlNode* node)
{
    std::string text;
    // Each visited element appends its direct text and CDATA children, element by element in walk
    // order, starting with node itself.
    ForEachElement(node, [&](const xmlNode* element) {
        for (const xmlNode* child = element->children; child; child = child->next) {
            if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
                text += reinterpret_cast<const char*>(child->content);
        }
    });
    return text;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // %XX is decoded only when two hex digits follow, so "a%20b" gives "a b" while a trailing
        // "%" or "%2" stays as it is.
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Font obfuscation only scrambles embedded fonts; the text stays readable.
bool IsFontObfuscation(std::string_view algorithm)
{
    // Both identifiers are compared exactly, character for character.
    return algorithm == "http://www.idpf.org/2008/embedding" || algorithm == "http://ns.adobe.com/pdf/enc#RC";
}

// Whether META-INF/encryption.xml (given) encrypts anything but fonts.
bool EncryptsText(const std::string& bytes)
{
    const XmlDoc doc = ParseXml(bytes);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        return true;  // what it encrypts cannot be told
    bool encrypted = false;
    ForEachElement(root, [&](const xmlNode* element) {
        if (LocalName(element) != "EncryptedData")
            return;
        // An EncryptedData without an EncryptionMethod child counts as encrypting text; with
        // several methods, the last one decides.
        bool fontsOnly = false;
        for (const xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && LocalName(child) == "EncryptionMethod")
                fontsOnly = IsFontObfuscation(Attribute(child, "Algorithm"));
        }
        encrypted = encrypted || !fontsOnly;
    });
    return encrypted;
}

bool IsHtmlItem(std::string_view mediaType, std::string_view path)
{
    // A declared media type decides on its own; only without one does the extension count, so
    // "ch1.xhtml" is HTML with no media type but not with "image/svg+xml".
    if (mediaType == "application/xhtml+xml" || mediaType == "text/html")
        return true;
    if (!mediaType.empty())
        return false;
    const std::size_t dot = path.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
    return ext == ".xhtml" || ext == ".html" || ext == ".htm";
}

BookStatus FromZip(ZipStatus status)
{
    switch (status) {
    case ZipStatus::Ok:
        return BookStatus::Ok;
    case ZipStatus::Missing:
        return BookStatus::NoPackage;
    case ZipStatus::Damaged:
        return BookStatus::Damaged;
    case ZipStatus::TooLarge:
        return BookStatus::TooLarge;
    }
    // Reached only for a value outside the listed cases.
    return BookStatus::Damaged;
}

}  // namespace

std::string ResolveBookHref(std::string_view packagePath, std::string_view href)
{
    // The fragment and query are cut first, so "ch1.xhtml#p3" becomes "ch1.xhtml".
    href = href.substr(0, href.find('#'));
    href = href.substr(0, href.find('?'));
    // A colon ahead of every slash marks a scheme, so such an href resolves to empty; "a/b:c"
    // keeps its colon.
    const std::size_t colon = href.find(':');
    if (colon != std::string_view::npos && href.find('/') > colon)
        return {};  // "http:...", "mailto:...": not in the archive
    std::string joined;
    // A leading slash means the archive root; otherwise the href is relative to the package's
    // folder, everything through its last slash.
    if (!href.empty() && href.front() == '/') {
        joined = PercentDecoded(href.substr(1));
    } else {
        const std::size_t slash = packagePath.rfind('/');
        joined = std::string(slash == std::string_view::npos ? std::string_view() : packagePath.substr(0, slash + 1)) +
                 PercentDecoded(href);
    }
    // Empty and "." parts are dropped, and ".." removes the previous part but never climbs above
    // the root: package "OEBPS/content.opf" with href "../Text/a%20b.xhtml" gives "Text/a
    // b.xhtml".
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = joined.find('/', start);
        const std::string part = joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : "/") + part;
    return out;
}

BookResult ReadEpub(std::string_view bytes, const ZipLimits& limits)
{
    BookResult result;
    CZipArchive zip;
    // An archive that does not open counts as damaged.
    if (!zip.Open(bytes, limits))
        return {BookStatus::Damaged, {}};

    std::string content;
    // If the listed encryption.xml cannot be read, even as missing, the result is damage rather
    // than a missing package.
    if (zip.Has("META-INF/encryption.xml")) {
        if (const ZipStatus status = zip.Read("META-INF/encryption.xml", content); status != ZipStatus::Ok)
            return {FromZip(status) == BookStatus::NoPackage ? BookStatus::Damaged : FromZip(status), {}};
        if (EncryptsText(content))
            return {BookStatus::Encrypted, {}};
    }

    // The container names the package document.
    if (const ZipStatus status = zip.Read("META-INF/container.xml", content); status != ZipStatus::Ok)
        return {FromZip(status), {}};
    // The first rootfile with the package media type wins; failing that, the first non-empty
    // full-path of any rootfile is used.
    std::string packagePath;
    {
        const XmlDoc container = ParseXml(content);
        const xmlNode* root = container ? xmlDocGetRootElement(container.get()) : nullptr;
        std::string first;
        ForEachElement(root, [&](const xmlNode* element) {
            if (LocalName(element) != "rootfile")
                return;
            const std::string path = Attribute(element, "full-path");
            if (first.empty())
                first = path;
            if (packagePath.empty() && Attribute(element, "media-type") == "application/oebps-package+xml")
                packagePath = path;
        });
        if (packagePath.empty())
            packagePath = first;
    }
    // Resolving against "" normalises the path from the archive root, so "/OEBPS/content.opf" and
    // "OEBPS/./content.opf" both become "OEBPS/content.opf".
    packagePath = ResolveBookHref("", packagePath);
    if (packagePath.empty())
        return {BookStatus::NoPackage, {}};
    if (const ZipStatus status = zip.Read(packagePath, content); status != ZipStatus::Ok)
        return {FromZip(status), {}};
    const XmlDoc package = ParseXml(content);
    const xmlNode* root = package ? xmlDocGetRootElement(package.get()) : nullptr;
    // An unreadable package document or a root not named package gives NoPackage.
    if (!root || LocalName(root) != "package")
        return {BookStatus::NoPackage, {}};

    struct Item {
        std::string id, path, mediaType;
    };
    std::vector<Item> manifest;
    std::vector<std::pair<std::string, bool>> spine;  // idref, linear
    bool titleSeen = false;
    // One walk takes the first title directly under metadata, manifest items with hrefs resolved
    // against the package path, and spine itemrefs; an itemref is non-linear only when linear is
    // exactly "no".
    ForEachElement(root, [&](const xmlNode* element) {
        const std::string_view name = LocalName(element);
        const xmlNode* parent = element->parent;
        const std::string_view parentName =
            parent && parent->type == XML_ELEMENT_NODE ? LocalName(parent) : std::string_view();
        if (name == "title" && parentName == "metadata" && !titleSeen) {
            titleSeen = true;
            result.book.title = CollapseSpaces(TextOf(element));
        } else if (name == "item" && parentName == "manifest") {
            manifest.push_back({Attribute(element, "id"), ResolveBookHref(packagePath, Attribute(element, "href")),
                                Attribute(element, "media-type")});
        } else if (name == "itemref" && parentName == "spine") {
            spine.emplace_back(Attribute(element, "idref"), Attribute(element, "linear") != "no");
        }
    });

    // The chapters in reading order, those outside it (a cover) last.
    std::vector<const Item*> order;
    // Linear itemrefs come first, then non-linear ones, each group in spine order. An idref
    // matches the first manifest item with that id; an idref with no match is skipped, and one
    // listed twice is read twice.
    for (const bool linear : {true, false}) {
        for (const auto& [idref, isLinear] : spine) {
            if (isLinear != linear)
                continue;
            for (const Item& item : manifest) {
                if (item.id == idref) {
                    // These pointers stay valid because manifest no longer grows.
                    order.push_back(&item);
                    break;
                }
            }
        }
    }
    for (const Item* item : order) {
        // Items with an empty path, items that are not HTML and items absent from the archive are
        // skipped; any other read failure ends the whole book.
        if (item->path.empty() || !IsHtmlItem(item->mediaType, item->path))
            continue;
        const ZipStatus status = zip.Read(item->path, content);
        if (status == ZipStatus::Missing)
            continue;
        if (status != ZipStatus::Ok)
            return {FromZip(status), {}};
        AppendChapter(result.book.lines, HtmlToText(content).lines);
    }
    return result;
}

}  // namespace tabrel
