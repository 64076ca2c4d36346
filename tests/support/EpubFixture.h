#pragma once
// EPUB books made in a test: chapters, package document and container
// written into a zip archive with libzip.

#include <string>
#include <string_view>
#include <vector>

namespace tabrel::test {

/// A chapter of a generated book, listed in the spine in the order given.
struct EpubChapter {
    std::string path;  ///< archive path, e.g. "OEBPS/one.xhtml"
    std::string href;  ///< manifest reference, relative to the package document
    std::string content;
    bool linear = true;
    std::string mediaType = "application/xhtml+xml";
};

struct EpubPlan {
    std::string title = "A Generated Book";
    std::string packagePath = "OEBPS/content.opf";
    std::vector<EpubChapter> chapters;
    std::string encryptionXml;  ///< META-INF/encryption.xml when not empty
    bool withContainer = true;
    bool withPackage = true;
};

/// The bytes of the book: mimetype stored first, then the container, the
/// chapters in the reverse of their spine order (so the zip order is never
/// the reading order), then the package document.
std::string MakeEpub(const EpubPlan& plan);

/// An XHTML chapter without a DOCTYPE: `body` inside body, `head` inside head.
std::string Xhtml(std::string_view body, std::string_view head = {});

/// encryption.xml encrypting `path` with `algorithm`.
std::string EncryptionXml(std::string_view path, std::string_view algorithm);

}  // namespace tabrel::test
