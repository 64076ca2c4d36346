// EPUB books and HTML files read as text lines, from books generated here.

#include <gtest/gtest.h>

#include <cstring>

#include "ByteString.h"
#include "EpubFixture.h"
#include "RecordingUi.h"
#include "TempDir.h"
#include "books/EpubBook.h"
#include "books/HtmlText.h"
#include "books/ReaderText.h"
#include "document/TabrelDoc.h"
#include "platform/Utf8Text.h"
#include "res/Resources.h"

using namespace tabrel;
using namespace tabrel::test;

namespace {

using Lines = std::vector<std::string>;

// A book of four chapters: a cover outside the reading order listed first,
// a chapter with entities and no DOCTYPE, one in a folder with a space in
// its name holding footnotes, and one declared Shift_JIS.
EpubPlan NovelPlan()
{
    EpubPlan plan;
    plan.title = "Pride &amp;\n  Prejudice";
    // Each chapter gives its path in the archive, its manifest href and its content; the cover's
    // trailing false keeps it out of the reading order, yet kNovelLines still ends with it, after
    // the chapters that are in that order.
    plan.chapters = {
        {"OEBPS/cover.xhtml", "cover.xhtml", Xhtml("<p>Cover</p>"), false},
        {"OEBPS/text/one.xhtml", "text/one.xhtml",
         "<html><head><title>One</title></head><body><h1>Chapter 1</h1>"
         "<p>It is a truth&nbsp;universally acknowledged&mdash;so they say.</p>\n<p>Second paragraph.</p>"
         "</body></html>"},
        {"OEBPS/sub folder/two.xhtml", "sub%20folder/two.xhtml#start",
         Xhtml("<h2>Chapter 2</h2><p>He wore a coat.<a epub:type=\"noteref\" href=\"#n1\"><sup>1</sup></a> "
               "Then a hat.<sup>2</sup></p><aside epub:type=\"footnote\" id=\"n1\"><p>1 A long coat.</p></aside>"
               "<p>Last line.</p>")},
        {"OEBPS/three.xhtml", "three.xhtml",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<html><body><p>Tokyo \x93\x8C\x8B\x9E</p></body></html>"},
    };
    return plan;
}

// Worked result of NovelPlan: each heading is followed by a blank line, and so is each chapter's
// end. The nbsp becomes a plain space and the dash entity its UTF-8 bytes. Both note markers are
// dropped, and the footnote moves below "Last line." behind a blank line. The Shift_JIS chapter
// arrives as UTF-8, and the cover comes last with no blank after it.
const Lines kNovelLines = {
    "Chapter 1", "", "It is a truth universally acknowledged\xE2\x80\x94so they say.", "Second paragraph.", "",
    "Chapter 2", "", "He wore a coat. Then a hat.", "Last line.", "", "1 A long coat.", "",
    "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC", "",
    "Cover",
};

TEST(EpubBook, ReadsTheChaptersInSpineOrderWithTheTitle)
{
    // MakeEpub builds the archive in memory, and ReadEpub reads those bytes directly with its
    // default limits.
    const BookResult result = ReadEpub(MakeEpub(NovelPlan()));
    ASSERT_EQ(result.status, BookStatus::Ok);
    EXPECT_EQ(result.book.title, "Pride & Prejudice");
    EXPECT_EQ(result.book.lines, kNovelLines);
}

TEST(EpubBook, RefusesWhatCannotBeReadWhole)
{
    const std::string chapter = Xhtml("<p>Text.</p>");
    // Builds a one-chapter book holding only "Text." after `change` has edited its plan, so each
    // case differs from `plain` in one respect.
    const auto book = [&](auto change) {
        EpubPlan plan;
        plan.chapters = {{"OEBPS/a.xhtml", "a.xhtml", chapter}};
        change(plan);
        return MakeEpub(plan);
    };
    const std::string plain = book([](EpubPlan&) {});
    // A chapter that expands a thousandfold, and one past a size limit.
    const std::string bomb = book([](EpubPlan& s) { s.chapters[0].content = Xhtml(std::string(4 << 20, ' ')); });
    ZipLimits small;
    // The entry is one byte longer than allowed, so even the plain book is TooLarge under these
    // limits.
    small.maxEntryBytes = chapter.size() - 1;

    // The chapter's sizes in both headers say 10 bytes: it expands to more.
    std::string lying = plain;
    // Local file headers keep the uncompressed size at offset 22 and the name at 30, and central
    // directory headers at 24 and 46. Writing 0A 00 00 00 there sets a little-endian size of 10 in
    // both.
    for (const auto& [signature, sizeAt, nameAt] :
         {std::tuple{std::string("PK\x03\x04"), 22, 30}, std::tuple{std::string("PK\x01\x02"), 24, 46}}) {
        // Searching again from at + 4 moves past the signature just found, so each header is
        // looked at once.
        for (std::size_t at = lying.find(signature); at != std::string::npos; at = lying.find(signature, at + 4)) {
            // Only headers naming the 13-byte chapter path are changed; the other entries keep
            // their true sizes.
            if (lying.compare(at + static_cast<std::size_t>(nameAt), 13, "OEBPS/a.xhtml") == 0)
                std::memcpy(&lying[at + static_cast<std::size_t>(sizeAt)], "\x0A\0\0\0", 4);
        }
    }

    struct Case {
        const char* what;
        std::string bytes;
        ZipLimits limits;
        BookStatus status;
    } cases[] = {
        {"plain", plain, {}, BookStatus::Ok},
        {"encrypted", book([](EpubPlan& s) {
             s.encryptionXml = EncryptionXml("OEBPS/a.xhtml", "http://www.w3.org/2001/04/xmlenc#aes128-cbc");
         }),
         {}, BookStatus::Encrypted},
        {"fonts obfuscated only", book([](EpubPlan& s) {
             s.encryptionXml = EncryptionXml("OEBPS/font.otf", "http://www.idpf.org/2008/embedding");
         }),
         {}, BookStatus::Ok},
        {"encryption.xml unreadable", book([](EpubPlan& s) { s.encryptionXml = "<<<"; }), {}, BookStatus::Encrypted},
        {"truncated", plain.substr(0, plain.size() / 2), {}, BookStatus::Damaged},
        {"last bytes cut", plain.substr(0, plain.size() - 5), {}, BookStatus::Damaged},
        {"not a zip", "hello", {}, BookStatus::Damaged},
        {"empty", "", {}, BookStatus::Damaged},
        {"no package document", book([](EpubPlan& s) { s.withPackage = false; }), {}, BookStatus::NoPackage},
        {"no container", book([](EpubPlan& s) { s.withContainer = false; }), {}, BookStatus::NoPackage},
        {"ratio bomb", bomb, {}, BookStatus::TooLarge},
        {"entry past the size limit", plain, small, BookStatus::TooLarge},
        {"sizes that lie", lying, {}, BookStatus::Damaged},
    };
    for (const Case& c : cases) {
        const BookResult result = ReadEpub(c.bytes, c.limits);
        EXPECT_EQ(result.status, c.status) << c.what;
        // An Ok book yields exactly the one chapter line. Every refusal leaves both the lines and
        // the title empty, so no part of a book is ever returned.
        if (c.status == BookStatus::Ok) {
            EXPECT_EQ(result.book.lines, Lines{"Text."}) << c.what;
        } else {
            EXPECT_TRUE(result.book.lines.empty() && result.book.title.empty()) << c.what;
        }
    }
}

TEST(EpubBook, ResolvesManifestReferences)
{
    const struct {
        const char* package;
        const char* href;
        const char* path;
    } cases[] = {
        {"OEBPS/content.opf", "text/one.xhtml", "OEBPS/text/one.xhtml"},
        {"OEBPS/content.opf", "sub%20folder/two.xhtml#start", "OEBPS/sub folder/two.xhtml"},
        {"OEBPS/content.opf", "../Text/a%2Bb.html", "Text/a+b.html"},
        {"OEBPS/content.opf", "./a.xhtml?x=1", "OEBPS/a.xhtml"},
        {"content.opf", "a.xhtml", "a.xhtml"},
        {"OEBPS/content.opf", "/root.xhtml", "root.xhtml"},
        {"OEBPS/content.opf", "http://example.com/a.xhtml", ""},
        {"OEBPS/content.opf", "bad%zzescape.xhtml", "OEBPS/bad%zzescape.xhtml"},
    };
    // The href is resolved against the package document's folder. It is percent-decoded, its
    // fragment and query are dropped, ".." climbs a folder, and a leading "/" starts at the
    // archive root. An absolute URL resolves to "", and an escape that cannot be decoded stays as
    // written.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveBookHref(c.package, c.href), c.path) << c.href;
}

TEST(HtmlText, TurnsTheBodyIntoLines)
{
    const struct {
        const char* html;
        Lines lines;
        const char* title;
    } cases[] = {
        {"<p>a</p><div>b<br>c</div>", {"a", "b", "c"}, ""},
        {"<html><head><title> The\n Title </title><style>p{}</style></head>"
         "<body><script>x()</script><p>text</p></body></html>",
         {"text"}, "The Title"},
        {"<p>  spread \n\t out  </p>", {"spread out"}, ""},
        {"<p>beau&shy;tiful&nbsp;&nbsp;day</p>", {"beautiful day"}, ""},
        {"<p>x</p><h2>Heading</h2><h3>Sub</h3><p>y</p>", {"x", "", "Heading", "", "Sub", "", "y"}, ""},
        {"<p>the 1<sup>st</sup> and a mark<sup>[3]</sup>.</p>", {"the 1st and a mark."}, ""},
        {"<p>word<a role=\"doc-noteref\" href=\"#n\">*</a> after</p>", {"word after"}, ""},
        {"<ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b</td></tr></table>", {"one", "two", "a b"}, ""},
        {"<blockquote>quoted</blockquote>tail", {"quoted", "tail"}, ""},
        {"<div epub:type=\"footnote\"><p>note</p></div><p>body</p>", {"body", "", "note"}, ""},
        {"<p>caf\xE9 \x93quoted\x94</p>", {"caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"}, ""},  // Windows-1252
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>"
         "<body><p>\x82\xA0</p></body></html>",
         {"\xE3\x81\x82"}, ""},
        {"<p>unclosed<p>paragraphs", {"unclosed", "paragraphs"}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        // Block elements, br and list items start lines, and table cells are joined by a space.
        // Headings are framed by blank lines, while superscripts and noteref links are dropped.
        // Footnote blocks move after a blank line at the end. With no charset the bytes are read
        // as Windows-1252, but a meta charset is honoured, and empty input gives no lines.
        const BookText text = HtmlToText(c.html);
        EXPECT_EQ(text.lines, c.lines) << c.html;
        EXPECT_EQ(text.title, c.title) << c.html;
    }
}

TEST(ReaderText, BooksBecomeCodePage932LinesAsTheReaderShowsThem)
{
    TempDir dir;
    const std::string epub = dir.Write("novel.EPUB", MakeEpub(NovelPlan()));
    // The upper-case .EPUB extension is still read as an EPUB.
    const ReaderText book = ReadForReader(epub);
    EXPECT_TRUE(book.opened);
    EXPECT_EQ(book.kind, BookKind::Epub);
    EXPECT_FALSE(book.error);
    EXPECT_EQ(book.title, "Pride & Prejudice");
    EXPECT_EQ(book.encoding, TextEncoding::Utf8);
    // The reader's lines are kNovelLines after BookLinesToCp932, so the stored encoding stays
    // Utf8.
    EXPECT_EQ(book.lines, BookLinesToCp932(kNovelLines));
    EXPECT_BYTES_EQ("Tokyo \x93\x8C\x8B\x9E", book.lines[12]);

    const ReaderText html = ReadForReader(dir.Write("page.htm", "<title>Page</title><p>caf\xC3\xA9</p>"));
    EXPECT_EQ(html.kind, BookKind::Html);
    EXPECT_EQ(html.title, "Page");
    // The accented letter has no single-byte form here and becomes its base letter.
    EXPECT_EQ(html.lines, Lines{"cafe"});

    const ReaderText text = ReadForReader(dir.Write("plain.txt", "one\r\ntwo\n"));
    EXPECT_EQ(text.kind, BookKind::Text);
    // CR LF and LF both end a line, and the final newline adds no empty line.
    EXPECT_EQ(text.lines, (Lines{"one", "two"}));

    // A missing file and a folder both leave `opened` false.
    EXPECT_FALSE(ReadForReader(dir.File("missing.epub")).opened);
    EXPECT_FALSE(ReadForReader(dir.Path()).opened);

    const ReaderText damaged = ReadForReader(dir.Write("damaged.epub", "PK\x03\x04 not really"));
    // A file that exists but does not hold a readable book is opened, and it carries a BookDamaged
    // error naming its path and no lines.
    EXPECT_TRUE(damaged.opened);
    EXPECT_EQ(damaged.error, (Error{ErrorCode::BookDamaged, dir.File("damaged.epub")}));
    EXPECT_TRUE(damaged.lines.empty());
}

TEST(ReaderText, LongParagraphsAreCutAfterASpace)
{
    std::string paragraph;
    while (paragraph.size() < 5000)
        paragraph += "words \xE3\x81\x82 ";  // "あ" between them
    paragraph += "end";
    // Each "words あ " piece is 10 bytes of UTF-8, so the loop stops at 500 of them, 5000 bytes,
    // plus "end" for 5003. In code page 932 each piece is 9 bytes, giving 4503 bytes. That is more
    // than 2 × 2047, so it takes three lines; the 3000 x's add two more.
    const Lines lines = BookLinesToCp932({paragraph, std::string(3000, 'x')});
    ASSERT_EQ(lines.size(), 5u);
    std::string joined;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LE(lines[i].size(), 2047u);
        if (i < 2) {
            // Both cut lines end on the space they were cut after, and their concatenation with
            // the third line is the whole converted paragraph.
            EXPECT_EQ(lines[i].back(), ' ');
        }
        joined += lines[i];
    }
    EXPECT_EQ(joined, Utf8TextToCp932(paragraph));
    EXPECT_EQ(lines[3], std::string(2047, 'x'));  // no space: cut at the limit
    // With no space to cut after, the 3000 x's become 2047 + 953.
    EXPECT_EQ(lines[4], std::string(953, 'x'));
}

TEST(ReaderText, BookKindFollowsTheExtension)
{
    const struct {
        const char* path;
        BookKind kind;
    } cases[] = {
        {"a.epub", BookKind::Epub}, {"A.EPUB", BookKind::Epub},  {"a.html", BookKind::Html},
        {"a.HTM", BookKind::Html},  {"a.xhtml", BookKind::Html}, {"a.txt", BookKind::Text},
        {"epub", BookKind::Text},   {"dir.epub/a", BookKind::Text}, {"a.epub.txt", BookKind::Text},
    };
    // Only a final ".epub" or HTML extension counts, in any case. A bare "epub", a ".epub" folder
    // and a ".epub.txt" name are all Text.
    for (const auto& c : cases)
        EXPECT_EQ(BookKindOf(c.path), c.kind) << c.path;
}

TEST(TabrelDocBook, OpensABookWithItsTitleAndRefusesOneWithoutChangingAnything)
{
    ScopedProfile profile;
    TempDir dir;
    RecordingUi ui;
    CTabrelDoc doc(ui);
    const std::string epub = dir.Write("novel.epub", MakeEpub(NovelPlan()));
    ASSERT_EQ(doc.LoadTextFile(epub), TextLoadOutcome::Read);
    // The document title comes from the book, not from the file name.
    EXPECT_EQ(doc.GetTitle(), "Pride & Prejudice");
    EXPECT_EQ(doc.GetBookTitle(), "Pride & Prejudice");
    EXPECT_EQ(doc.GetTextPath(), epub);
    EXPECT_EQ(Lines(doc.GetTextList().begin(), doc.GetTextList().end()), BookLinesToCp932(kNovelLines));
    EXPECT_EQ(ui.statuses.back(), res::LoadString(res::IDS_TEXT_FROM_EPUB));
    EXPECT_TRUE(ui.messages.empty());
    // The serial is kept so that a later refused load can be shown not to have advanced it.
    const std::uint64_t serial = doc.GetTextSerial();

    // An encrypted book is refused: the message says so and the book read stays.
    EpubPlan locked = NovelPlan();
    // One encrypted chapter is enough for the whole book to be refused.
    locked.encryptionXml = EncryptionXml("OEBPS/three.xhtml", "http://www.w3.org/2001/04/xmlenc#aes256-cbc");
    const std::string refused = dir.Write("locked.epub", MakeEpub(locked));
    EXPECT_EQ(doc.LoadTextFile(refused), TextLoadOutcome::Refused);
    EXPECT_EQ(ui.messages, Lines{"この電子書籍は暗号化されているため開けません。"});
    EXPECT_EQ(doc.GetTextPath(), epub);
    EXPECT_EQ(doc.GetTitle(), "Pride & Prejudice");
    // Path, title, serial and line count all still describe the first book.
    EXPECT_EQ(doc.GetTextSerial(), serial);
    EXPECT_EQ(doc.GetTextList().GetCount(), kNovelLines.size());

    // A text after the book: titled by its file name again.
    ASSERT_EQ(doc.LoadTextFile(dir.Write("plain.txt", "text\n")), TextLoadOutcome::Read);
    EXPECT_EQ(doc.GetTitle(), "plain.txt");
    // A plain text file is titled by its file name, and its book title is cleared.
    EXPECT_EQ(doc.GetBookTitle(), "");

    // Through the Open command, a refused book counts as a file not opened.
    ui.nextChoice = refused;
    // OpenTextFile gets the refused book's path through ui.nextChoice and returns 0, as it does
    // for a file that was not opened.
    EXPECT_EQ(doc.OpenTextFile(), 0);
    EXPECT_EQ(doc.GetTitle(), "plain.txt");
}

}  // namespace
