/*
 * Builds EPUB books in memory for tests. Xhtml and EncryptionXml make the text of single files.
 * MakeEpub lists every zip entry in a fixed order: mimetype, container, encryption, chapters,
 * package. It then hands the list to WriteZip and returns the archive's bytes. The plan's flags
 * and fields drop or alter parts, so tests can build broken books as easily as sound ones.
 */
#include "EpubFixture.h"

#include <stdexcept>

#include "books/ZipArchive.h"

namespace tabrel::test {

std::string Xhtml(std::string_view body, std::string_view head)
{
    // `head` and `body` are pasted in as they are, not escaped, so callers pass markup, not plain
    // text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n<head>" +
           std::string(head) + "</head>\n<body>\n" + std::string(body) + "\n</body>\n</html>\n";
}

std::string EncryptionXml(std::string_view path, std::string_view algorithm)
{
    // `path` and `algorithm` go into attribute values unescaped, so they must not contain a double
    // quote.
    return "<?xml version=\"1.0\"?>\n"
           "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"\n"
           "  xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\">\n"
           "<enc:EncryptedData><enc:EncryptionMethod Algorithm=\"" +
           std::string(algorithm) +
           "\"/>\n"
           "<enc:CipherData><enc:CipherReference URI=\"" +
           std::string(path) + "\"/></enc:CipherData></enc:EncryptedData>\n</encryption>\n";
}

std::string MakeEpub(const EpubPlan& plan)
{
    std::vector<ZipEntryToWrite> entries;
    // The mimetype is always the first entry, and the only one built with false as a third value.
    entries.push_back({"mimetype", "application/epub+zip", false});
    // Without the container, nothing points to the package document, though the package is still
    // written.
    if (plan.withContainer) {
        entries.push_back({"META-INF/container.xml",
                           "<?xml version=\"1.0\"?>\n"
                           "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                           "<rootfiles><rootfile full-path=\"" +
                               plan.packagePath +
                               "\" media-type=\"application/oebps-package+xml\"/></rootfiles>\n</container>\n"});
    }
    if (!plan.encryptionXml.empty())
        entries.push_back({"META-INF/encryption.xml", plan.encryptionXml});
    std::string manifest, spine;
    // Ids are "c" plus the chapter's index (c0, c1, ...), so manifest and spine agree, and the
    // spine follows the plan's order.
    for (std::size_t i = 0; i < plan.chapters.size(); ++i) {
        const EpubChapter& c = plan.chapters[i];
        const std::string id = "c" + std::to_string(i);
        manifest += "<item id=\"" + id + "\" href=\"" + c.href + "\" media-type=\"" + c.mediaType + "\"/>\n";
        // Only a non-linear chapter gets a linear attribute; linear ones take the default.
        spine += "<itemref idref=\"" + id + "\"" + (c.linear ? "" : " linear=\"no\"") + "/>\n";
    }
    // Entries go in reverse, so for chapters a then b the zip holds b before a, and a reader that
    // follows zip order instead of the spine shows them wrongly.
    for (auto c = plan.chapters.rbegin(); c != plan.chapters.rend(); ++c)
        entries.push_back({c->path, c->content});
    // The package goes last, after every chapter it lists; with withPackage false, the container
    // names a file that is absent.
    if (plan.withPackage) {
        entries.push_back({plan.packagePath,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">\n"
                           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                           "<dc:identifier id=\"id\">generated</dc:identifier>\n<dc:title>" +
                               plan.title + "</dc:title>\n<dc:language>en</dc:language>\n</metadata>\n<manifest>\n" +
                               manifest + "</manifest>\n<spine>\n" + spine + "</spine>\n</package>\n"});
    }
    std::optional<std::string> zip = WriteZip(entries);
    if (!zip)
        throw std::runtime_error("libzip could not write the book");
    return *zip;
}

}  // namespace tabrel::test
