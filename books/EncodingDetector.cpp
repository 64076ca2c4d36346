/*
 * Reads a text's bytes piece by piece and keeps three readings of them at once: a UTF-8 decoder
 * state, a code page 932 run tracker, and a count of bytes Windows-1252 leaves undefined.
 * Verdict() then weighs the tallied EncodingEvidence. Feed() calls come first, and Finish() closes
 * any character or run still open before the final Verdict(). DetectTextFileEncoding drives a
 * detector from a file in kScanBlock reads and stops early once it is Settled().
 * CTextEncodingJudge feeds in-memory bytes the same way, switches to a bare UTF-8 check once the
 * verdict can only be UTF-8, and replays everything through a fresh detector if that check fails.
 */
#include "books/EncodingDetector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/RegularFile.h"
#include "platform/Utf8Text.h"
#include "text/CharClass.h"

namespace tabrel {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Settled() lets a verdict stand only after this many bytes, which is 8,388,608.
constexpr std::uint64_t kJudgedPrefix = 8 * 1024 * 1024;
// CTextEncodingJudge::kBlockBytes must equal this, so that file and memory callers hand the
// detector identical pieces and get the same verdict.
constexpr std::size_t kScanBlock = 64 * 1024;

// Weights of the verdict (see Verdict()).
constexpr std::uint64_t kInWordPerLooseKana = 4;
// With one ill-formed sequence, 16 well-formed UTF-8 characters still give UTF-8, but 15 do not.
constexpr std::uint64_t kWellFormedPerIllFormed = 16;
// Windows-1252 needs at most one high byte in four: 100 bytes allow 25.
constexpr std::uint64_t kBytesPerHighByte = 4;
constexpr std::uint64_t kForeignPerJapaneseRun = 4;

// Classes of the double-byte characters that Japanese text is made of:
// katakana, hiragana, kanji, full-width letters, signs and the space.
constexpr int kClassDbcsKatakana = 3;
constexpr int kClassDbcsSpace = 8;

bool IsAsciiAlnum(unsigned char b) { return IsAsciiLetter(b) || IsAsciiDigit(b); }
bool IsHalfWidthKatakana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }
bool IsUndefinedIn1252(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

}  // namespace

void CEncodingDetector::Feed(std::string_view bytes)
{
    // Only the first three bytes are collected, across pieces, so a mark split as EF | BB BF is
    // still seen; once m_head is full this is skipped.
    if (m_head.size() < kByteOrderMark.size()) {
        m_head += bytes.substr(0, kByteOrderMark.size() - m_head.size());
        m_ev.byteOrderMark = m_head == kByteOrderMark;
    }
    m_ev.bytes += bytes.size();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        // Quiet() means no UTF-8 character, glued two-byte character, lead byte or code page 932
        // run is pending, so ASCII here cannot change any count.
        if (b < 0x80 && Quiet()) {
            // Nothing under way: ASCII up to the next other byte changes nothing.
            i = AsciiRunEnd(bytes, i) - 1;
            // m_prev becomes the last byte of the skipped run, which the next two-byte UTF-8
            // character tests for a word.
            m_prev = p[i];
            continue;
        }
        // Utf8Byte reads m_prev as the byte before this one, so m_prev is updated only after both
        // readings.
        Utf8Byte(b);
        Cp932Byte(b);
        if (b >= 0x80) {
            ++m_ev.highBytes;
            if (IsUndefinedIn1252(b))
                ++m_ev.w1252Undefined;
        }
        m_prev = b;
    }
}

void CEncodingDetector::Finish()
{
    // A character still missing continuation bytes counts as ill-formed and is flagged, so
    // Verdict() can forgive exactly that one sequence.
    if (m_need > 0) {
        ++m_ev.utf8Invalid;  // cut off at the end
        m_ev.utf8CutAtEnd = true;
        m_need = 0;
    }
    // A two-byte character at the very end has no following byte, so it is judged as if a
    // non-alphanumeric byte followed it.
    if (m_glueOpen) {
        m_glueOpen = false;
        if (m_kanaPair)
            ++m_ev.utf8LooseKana;
    }
    // A trailing lead byte with no second byte is an invalid code page 932 character; EndRun()
    // then closes its run.
    if (m_lead) {
        m_lead = false;
        AddCp932Char(false, false, false);
    }
    EndRun();
}

void CEncodingDetector::Utf8Byte(unsigned char b)
{
    if (m_glueOpen) {
        // The byte after a two-byte character decides whether it stands in a word.
        m_glueOpen = false;
        if (IsAsciiAlnum(b))
            ++m_ev.utf8InWord;
        else if (m_kanaPair)
            ++m_ev.utf8LooseKana;
    }
    // The first continuation byte must fall in the range that Utf8LeadOf gave for the lead; every
    // later one must fall in 80-BF.
    if (m_need > 0) {
        if (b >= m_lo && b <= m_hi) {
            m_lo = 0x80;
            m_hi = 0xBF;
            if (--m_need == 0)
                EndUtf8Char(b);
            return;
        }
        ++m_ev.utf8Invalid;  // cut short: this byte starts afresh
        m_need = 0;
        m_lo = 0x80;
        m_hi = 0xBF;
    }
    if (b < 0x80)
        return;
    // Utf8LeadOf gives the number of continuation bytes and the first one's range; m_before keeps
    // the byte ahead of the lead for the word test in EndUtf8Char.
    const std::optional<Utf8Lead> lead = Utf8LeadOf(b);
    if (!lead) {
        ++m_ev.utf8Invalid;  // a stray continuation byte, C0, C1 or F5-FF
        return;
    }
    m_need = lead->need;
    m_lo = lead->lo;
    m_hi = lead->hi;
    m_length = m_need + 1;
    m_before = m_prev;
}

void CEncodingDetector::EndUtf8Char(unsigned char last)
{
    // Three- and four-byte characters take no part in the word test.
    if (m_length > 2) {
        ++m_ev.utf8Long;
        return;
    }
    ++m_ev.utf8Short;
    // For "café", C3 A9 has 'f' before it, so it counts in a word at once; otherwise the decision
    // waits for the byte after it.
    if (IsAsciiAlnum(m_before)) {
        ++m_ev.utf8InWord;
    } else {
        m_glueOpen = true;
        m_kanaPair = IsHalfWidthKatakana(last);  // the lead byte, C2-DF, is one always
    }
}

void CEncodingDetector::Cp932Byte(unsigned char b)
{
    // Bytes 0x80-0x9F raise m_runC1 whether they act as lead, second or lone byte.
    const bool c1 = b >= 0x80 && b <= 0x9F;
    if (m_lead) {
        m_lead = false;
        if (IsTrailByte(b)) {
            // Classes from katakana to the space count as Japanese only with a second byte of 0x80
            // or above, so 93 49 is valid but not Japanese.
            const int cls = GetDbcsCharClass(m_leadByte * 256u + b);
            AddCp932Char(true, b >= 0x80 && cls >= kClassDbcsKatakana && cls <= kClassDbcsSpace, false);
            m_runC1 = m_runC1 || c1;
            return;
        }
        AddCp932Char(false, false, false);  // the lead byte alone; this byte starts afresh
    }
    m_runC1 = m_runC1 || c1;
    // ASCII ends the run. A lead byte waits for its second byte, and any other high byte is a
    // single character, valid only as half-width katakana.
    if (b < 0x80) {
        EndRun();
    } else if (IsLeadByte(b)) {
        m_lead = true;
        m_leadByte = b;
    } else {
        const bool halfWidth = IsHalfWidthKatakana(b);
        AddCp932Char(halfWidth, false, halfWidth);  // else 0x80, 0xA0, 0xFD-0xFF
    }
}

void CEncodingDetector::AddCp932Char(bool valid, bool japanese, bool halfWidth)
{
    // Each call adds one character; the run's flags only turn on, until EndRun() clears them.
    ++m_runLength;
    if (!valid) {
        ++m_ev.cp932Invalid;
        m_runInvalid = true;
    }
    m_runJapanese = m_runJapanese || japanese;
    m_runHalfWidth = m_runHalfWidth || halfWidth;
}

void CEncodingDetector::EndRun()
{
    if (m_runLength == 0)
        return;
    // An invalid run is never Japanese, and a run that is not Japanese counts as foreign only with
    // a byte 0x80-0x9F, so a single half-width katakana counts for neither.
    if (!m_runInvalid && (m_runJapanese || (m_runHalfWidth && m_runLength >= 2)))
        ++m_ev.cp932Japanese;
    else if (m_runC1)
        ++m_ev.cp932Foreign;
    m_runLength = 0;
    m_runInvalid = false;
    m_runJapanese = false;
    m_runHalfWidth = false;
    m_runC1 = false;
}

TextEncoding CEncodingDetector::Verdict() const
{
    const EncodingEvidence& e = m_ev;
    if (e.byteOrderMark)
        return TextEncoding::Utf8;
    if (e.highBytes == 0)
        return TextEncoding::Cp932;
    // A text cut short inside its last character is still read as what it is.
    if (e.utf8Invalid == (e.utf8CutAtEnd ? 1u : 0u)) {
        // A cut-off last character gives utf8Invalid 1 with utf8CutAtEnd and still reaches here;
        // two ill-formed sequences do not.
        if (e.cp932Invalid > 0 || e.utf8Long > 0)
            return TextEncoding::Utf8;
        // With 8 in-word characters, up to 2 loose kana still give UTF-8 and 3 give code page 932;
        // with no in-word character the result is code page 932.
        return e.utf8InWord > 0 && e.utf8LooseKana * kInWordPerLooseKana <= e.utf8InWord ? TextEncoding::Utf8
                                                                                            : TextEncoding::Cp932;
    }
    // Three ill-formed sequences need 48 well-formed characters.
    if (e.utf8Short + e.utf8Long >= e.utf8Invalid * kWellFormedPerIllFormed)
        return TextEncoding::Utf8;
    if (e.w1252Undefined == 0 && e.highBytes * kBytesPerHighByte <= e.bytes && e.cp932Foreign > 0 &&
        e.cp932Japanese * kForeignPerJapaneseRun <= e.cp932Foreign)
        return TextEncoding::Windows1252;
    return TextEncoding::Cp932;
}

bool CEncodingDetector::Settled() const
{
    if (m_ev.bytes < kJudgedPrefix || m_ev.highBytes == 0)
        return false;
    return Verdict() != TextEncoding::Utf8;
}

TextEncoding DetectTextFileEncoding(const std::string& path)
{
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Closer closes the file on every return; a null result gives code page 932 without reading.
    const std::unique_ptr<std::FILE, Closer> file(OpenRegularFile(path));
    if (!file)
        return TextEncoding::Cp932;
    CEncodingDetector detector;
    const std::unique_ptr<char[]> block(new char[kScanBlock]);
    for (;;) {
        const std::size_t n = std::fread(block.get(), 1, kScanBlock, file.get());
        detector.Feed(std::string_view(block.get(), n));
        // A short read, at end of file or on an error alike, ends the loop, and Finish() covers
        // what was fed.
        if (n < kScanBlock || detector.Settled())
            break;
    }
    detector.Finish();
    return detector.Verdict();
}

TextEncoding DetectTextEncoding(std::string_view text)
{
    return CTextEncodingJudge(text).Verdict();
}

// Blocks as a file read kScanBlock bytes at a time gives them, so the
// verdict is that of DetectTextFileEncoding.
static_assert(CTextEncodingJudge::kBlockBytes == kScanBlock);

void CTextEncodingJudge::FeedBlocksTo(std::size_t end)
{
    // Only whole blocks at multiples of kBlockBytes are fed, the end clamped to the text, matching
    // the file path's reads; feeding stops once settled.
    while (!m_done && m_fed + kBlockBytes <= std::min(end, m_text.size()))
        FeedPiece(m_fed + kBlockBytes);
}

void CTextEncodingJudge::FeedPiece(std::size_t end)
{
    const std::string_view piece = m_text.substr(m_fed, end - m_fed);
    if (m_checkingUtf8) {
        m_check.Feed(piece);
        m_fed = end;
        // The first ill-formed byte in check mode replays the text from its start, since rules 4
        // to 6 need the evidence the check did not gather.
        if (!m_check.IsValidSoFar())
            WeighAllAgain();
        return;
    }
    m_detector.Feed(piece);
    m_fed = end;
    m_done = m_detector.Settled();
    // After a replay, m_weighEverything keeps every later piece on the detector, so check mode is
    // entered at most once.
    if (!m_done && !m_weighEverything && m_detector.Utf8UnlessIllFormed()) {
        m_checkingUtf8 = true;
        m_check = CUtf8Check{};
    }
}

void CTextEncodingJudge::WeighAllAgain()
{
    // The replay feeds kBlockBytes pieces up to the old m_fed, the last one perhaps shorter, and
    // may stop early if the fresh detector settles.
    const std::size_t fed = m_fed;
    m_checkingUtf8 = false;
    m_weighEverything = true;
    m_detector = CEncodingDetector{};
    m_fed = 0;
    m_done = false;
    while (!m_done && m_fed < fed)
        FeedPiece(std::min(fed, m_fed + kBlockBytes));
}

TextEncoding CTextEncodingJudge::Verdict()
{
    FeedBlocksTo(m_text.size());
    // A tail shorter than a block goes in as one piece; m_done then keeps later FeedTo calls from
    // doing anything.
    if (!m_done && m_fed < m_text.size())
        FeedPiece(m_text.size());  // the last block, shorter
    m_done = true;
    if (m_checkingUtf8)
        return TextEncoding::Utf8;  // well formed to the end, or cut off inside its last character
    // Finish() runs only on the detector path; check mode never needs it.
    m_detector.Finish();
    return m_detector.Verdict();
}

}  // namespace tabrel
