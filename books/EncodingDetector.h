#pragma once
// Telling from its bytes how a text file is written: in code page 932, in
// UTF-8, or in Windows-1252 (English texts with curly quotes from Windows).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"
#include "platform/Utf8Text.h"

namespace tabrel {

/// What the bytes of a text say for each way of reading them. Read as code
/// page 932, a text falls into ASCII bytes and runs of other characters
/// between them. Japanese text makes runs of kana and kanji; an English text
/// in Windows-1252 makes runs of one character, a quote or dash at 0x80-0x9F
/// taken with the byte after it as a kanji ("I’ve", 49 92 76 65, reads
/// "I致e") or left without a valid second byte ("”" before a space).
struct EncodingEvidence {
    std::uint64_t bytes = 0;      ///< bytes seen
    std::uint64_t highBytes = 0;  ///< bytes 0x80-0xFF
    bool byteOrderMark = false;   ///< the text starts with the UTF-8 byte-order mark EF BB BF

    // Read as UTF-8.
    std::uint64_t utf8Short = 0;    ///< well-formed two-byte characters
    std::uint64_t utf8Long = 0;     ///< well-formed three- and four-byte characters
    std::uint64_t utf8Invalid = 0;  ///< ill-formed sequences: stray, overlong or cut-off bytes
    bool utf8CutAtEnd = false;      ///< one of them is a character cut off at the very end (a truncated file)
    /// Two-byte characters beside an ASCII letter or digit, as "é" in "café".
    std::uint64_t utf8InWord = 0;
    /// Other two-byte characters whose two bytes are half-width katakana in
    /// code page 932 (lead C2-DF, second byte A1-BF): "ﾃｽ" is C3 BD, "ý" in UTF-8.
    std::uint64_t utf8LooseKana = 0;

    // Read as code page 932.
    /// Lead bytes without a valid second byte, and 0x80, 0xA0, 0xFD-0xFF alone.
    std::uint64_t cp932Invalid = 0;
    /// Runs that look Japanese: all characters valid, and among them a kana,
    /// kanji or full-width sign whose second byte is not ASCII, or two or
    /// more half-width katakana.
    std::uint64_t cp932Japanese = 0;
    /// Runs that do not look Japanese and hold a byte 0x80-0x9F: a lone lead
    /// byte, or double-byte characters whose second bytes are ASCII ("“I’m",
    /// 93 49 92 6D), as Windows-1252 punctuation in English text makes. Runs
    /// of neither kind (a lone "é" or "ÿ") count for nothing.
    std::uint64_t cp932Foreign = 0;

    // Read as Windows-1252.
    std::uint64_t w1252Undefined = 0;  ///< bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D, which it leaves undefined

    bool operator==(const EncodingEvidence&) const = default;
};

/// Gathers EncodingEvidence over bytes given piece by piece (a character
/// may straddle two pieces) and weighs it. Stretches of ASCII are skipped
/// eight bytes at a time, so an English text is checked about as fast as
/// it is read.
class CEncodingDetector {
public:
    /// Looks at the next piece.
    void Feed(std::string_view bytes);
    /// Ends the text: a character cut off at its end counts as invalid.
    void Finish();

    /// How to read the bytes seen so far (after Finish(), the whole text):
    /// 1. With a UTF-8 byte-order mark: UTF-8.
    /// 2. ASCII alone: code page 932 (the same bytes either way; nothing to convert).
    /// 3. Well-formed UTF-8 throughout (a character cut off at the very end
///    aside): UTF-8 when the code page 932 reading
    ///    has an invalid character, or the text a character of three or four
    ///    bytes (a code page 932 text would need a rare kanji followed by a
    ///    lone byte 0x80-0xBF); with only two-byte characters, UTF-8 when some
    ///    stand in words and at most one is loose katakana for every four in
    ///    words. Otherwise code page 932: a short half-width katakana text
    ///    such as C3 BD C3 A1 ("ﾃｽﾃ｡") is well-formed UTF-8 by chance.
    /// 4. At least 16 well-formed UTF-8 characters for every ill-formed
    ///    sequence: UTF-8 with a stray byte, which becomes "?".
    /// 5. Windows-1252 when it leaves no byte undefined, at most a quarter of
    ///    the bytes are 0x80-0xFF, and the code page 932 reading has foreign
    ///    runs and at most one Japanese run for every four of them. A text
    ///    whose only other bytes are accented letters stays code page 932:
    ///    too little to go by.
    /// 6. Otherwise code page 932.
    TextEncoding Verdict() const;

    /// True once enough has been seen: after the first 8 MiB, a verdict of
    /// code page 932 or Windows-1252 on a text with bytes 0x80-0xFF stands,
    /// so a long Japanese text need not be read twice. A text that is ASCII
    /// or UTF-8 so far is read to its end, as one late byte can change it.
    bool Settled() const;

    /// True when the verdict is UTF-8 whatever follows, as long as what
    /// follows is well-formed UTF-8: a byte-order mark, a character of three
    /// or four bytes or an invalid code page 932 reading was seen, no
    /// ill-formed sequence, and no character is under way. The rest of the
    /// evidence then matters only if an ill-formed sequence comes.
    bool Utf8UnlessIllFormed() const
    {
        return m_need == 0 && m_ev.utf8Invalid == 0 &&
               (m_ev.byteOrderMark || m_ev.utf8Long > 0 || m_ev.cp932Invalid > 0);
    }

    const EncodingEvidence& Evidence() const { return m_ev; }

private:
    bool Quiet() const { return m_need == 0 && !m_glueOpen && !m_lead && m_runLength == 0; }
    void Utf8Byte(unsigned char b);
    void EndUtf8Char(unsigned char last);
    void Cp932Byte(unsigned char b);
    void AddCp932Char(bool valid, bool japanese, bool halfWidth);
    void EndRun();

    EncodingEvidence m_ev;
    std::string m_head;         // the first three bytes, for the byte-order mark
    unsigned char m_prev = 0;   // the byte before the current one (0 at the start)

    // UTF-8: the character under way.
    int m_need = 0;             // continuation bytes still to come
    int m_length = 0;           // its length in bytes
    unsigned char m_lo = 0x80;  // range allowed for the next continuation byte
    unsigned char m_hi = 0xBF;
    unsigned char m_before = 0; // the byte before its lead byte
    bool m_glueOpen = false;    // a two-byte character waits for the byte after it
    bool m_kanaPair = false;    // ... and both its bytes are half-width katakana

    // Code page 932: the run under way.
    bool m_lead = false;        // a lead byte waits for its second byte
    unsigned char m_leadByte = 0;
    std::uint64_t m_runLength = 0;
    bool m_runInvalid = false;
    bool m_runJapanese = false;   // a kana, kanji or full-width sign with a second byte 0x80 or above
    bool m_runHalfWidth = false;  // a half-width katakana
    bool m_runC1 = false;         // a byte 0x80-0x9F
};

/// The encoding of the regular file `path` by CEncodingDetector, reading it
/// once from the start (only its first 8 MiB when that settles it) and
/// dispatching window messages once per MiB read. Code page 932 when the
/// file cannot be opened; a read error ends the look where it happened.
TextEncoding DetectTextFileEncoding(const std::string& path);

/// The same verdict for a text's bytes held in memory (a mapped file).
TextEncoding DetectTextEncoding(std::string_view text);

/// DetectTextEncoding done as another pass over the same bytes goes: the
/// text is judged block by block up to where that pass has got, while the
/// bytes are still in the cache.
class CTextEncodingJudge {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    explicit CTextEncodingJudge(std::string_view text) : m_text(text) {}
    /// Judges the whole blocks that end at or before `end`.
    void FeedTo(std::size_t end)
    {
        if (end >= m_fed + kBlockBytes && !m_done)
            FeedBlocksTo(end);
    }
    /// Judges the rest and gives the verdict.
    TextEncoding Verdict();
    /// Whether the verdict is UTF-8 unless an ill-formed sequence comes in
    /// the rest: a text the caller need not read as code page 932 any more.
    bool LikelyUtf8() const { return m_checkingUtf8; }

private:
    void FeedBlocksTo(std::size_t end);
    // Judges m_text[m_fed, end) in one piece.
    void FeedPiece(std::size_t end);
    // Back to the full detector over everything fed so far.
    void WeighAllAgain();

    std::string_view m_text;
    CEncodingDetector m_detector;
    std::size_t m_fed = 0;
    bool m_done = false;  // settled, or the text judged to its end
    // Once the detector says the text is UTF-8 if the rest is well formed,
    // the rest is only checked for that (a fraction of the detector's work
    // on a text with a curly quote in every line); an ill-formed sequence
    // sends the whole text back through the detector.
    bool m_checkingUtf8 = false;
    bool m_weighEverything = false;  // after such a sequence
    CUtf8Check m_check;
};

}  // namespace tabrel
