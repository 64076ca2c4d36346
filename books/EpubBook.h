#pragma once
// EPUB books (a zip archive of XHTML chapters and a package document
// naming them in reading order) read as text lines.

#include <string>
#include <string_view>

#include "books/HtmlText.h"
#include "books/ZipArchive.h"

namespace tabrel {

/// How reading a book ended.
enum class BookStatus {
    Ok,
    Encrypted,  ///< META-INF/encryption.xml names an algorithm other than font obfuscation
    Damaged,    ///< not a zip archive, or an entry that cannot be expanded
    NoPackage,  ///< no container, or the package document it names is missing or unreadable
    TooLarge,   ///< an entry exceeds the limits against zip bombs
};

struct BookResult {
    BookStatus status = BookStatus::Ok;
    BookText book;  ///< empty unless Ok: nothing of a refused book is kept
};

/// Reads the EPUB in `bytes`: META-INF/container.xml names the package
/// document, whose dc:title is the title and whose spine gives the chapters
/// in order (items marked linear="no" after the others). Each chapter
/// becomes text as HtmlToText makes it, a blank line between chapters.
/// Chapters the manifest names but the archive lacks, and items that are
/// not HTML, are passed over.
BookResult ReadEpub(std::string_view bytes, const ZipLimits& limits = {});

/// The archive path a manifest reference `href` names, relative to the
/// package document at `packagePath`: the fragment dropped, percent-escapes
/// decoded, "." and ".." resolved. Empty for a reference to elsewhere
/// (a URL with a scheme).
std::string ResolveBookHref(std::string_view packagePath, std::string_view href);

}  // namespace tabrel
