// The index builder over dictionary text from outside. Input: an option
// byte (separator, body posting type, stop words), then the dictionary
// text. The builder reads its lines and writes its index files; each file
// must be a well-formed tree whose headwords ascend in order and share the
// file's initial, with postings of real line starts, each line once, in at
// most three runs of line order (the entry first), and the counts must match
// the builder's figures. Then the first headword of the text, when it is a
// single word that can be looked up, is looked up through the written index
// and must find its line.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "document/LookUpTrigger.h"
#include "document/TabrelDoc.h"
#include "index/IndexBuilder.h"
#include "index/IndexFiles.h"
#include "platform/UiServices.h"
#include "text/CharClass.h"
#include "text/Cp932Text.h"

using namespace tabrel;
using namespace tabrel::fuzz;

namespace {

// Longest result line ResultLineAt builds, counted before its CR LF is added; longer lines are cut
// at this many bytes.
constexpr std::size_t kEntryLineBytes = 7998;

// A user interface that shows nothing, beeps at nothing and never chooses a file, so a look-up
// runs with no one to answer it.
class QuietUi : public IUiServices {
public:
    void MessageBox(std::string_view) override {}
    void Beep() override {}
    std::optional<FileToOpen> ChooseFileToOpen(std::string_view, const std::string&) override { return std::nullopt; }
};

// Splits the option byte into bits: bits 0 and 1 pick the separator, bit 2 the body posting type,
// bit 3 the stop words. For example 0x09 gives " : ", the hidden type and stop words; 0x04 gives
// the empty separator (headwords between two 0x1B bytes) and type 3.
IndexBuildOptions OptionsOf(unsigned char byte)
{
    static const char* const separators[] = {"", " : ", "\t", "="};
    IndexBuildOptions options;
    options.separator = separators[byte & 3];
    options.bodyType = (byte & 4) ? 3 : kHiddenPostingType;
    if (byte & 8)
        options.stopWords = {"the", "a", "of"};
    return options;
}

// Reads one index file as written and checks it; adds up its nodes and postings.
class TreeChecker {
public:
    // The text must be the dictionary text the builder read, since postings are checked against
    // its line starts; the checker only reads the bytes and the text, so both must outlive it.
    TreeChecker(std::string_view bytes, char initial, std::string_view text, std::uint8_t bodyType)
        : m_bytes(bytes), m_initial(initial), m_text(text), m_bodyType(bodyType)
    {
    }

    // The file is a version byte, then one root node whose subtrees hold all the others, with
    // nothing left after it.
    void Run()
    {
        Check(U8() == kIndexVersion, "an index file without version 4");
        Node(0);
        Check(m_at == m_bytes.size(), "bytes after the tree");
    }

    std::uint64_t nodes = 0;
    std::uint64_t postings = 0;

private:
    // Each read past the end fails the run, so a short file is reported, not read past.
    std::uint8_t U8()
    {
        Check(m_at < m_bytes.size(), "an index file ends inside a record");
        return static_cast<unsigned char>(m_bytes[m_at++]);
    }
    // Little-endian: bytes 0x34 0x12 give 0x1234. The low byte is read into a local first because
    // the order in which the operands of | are evaluated is unspecified.
    std::uint16_t U16()
    {
        const std::uint8_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    std::uint32_t U32()
    {
        const std::uint16_t low = U16();
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }

    // A node is a size byte, the headword and its zero byte, a count, that many 11-byte postings,
    // the list terminator, then a flag and the smaller subtree, and a flag and the larger subtree.
    // The depth limit keeps a deep or looping tree from exhausting the stack.
    void Node(int depth)
    {
        Check(depth < 64, "a tree far deeper than balanced");
        // The size counts the zero byte too, so 2 means a one-byte headword, and at least 2 makes
        // word[0] below valid.
        const std::uint8_t wordSize = U8();
        Check(wordSize >= 2, "a node with an empty headword");
        std::string word;
        for (int i = 0; i + 1 < wordSize; ++i)
            word += static_cast<char>(U8());
        Check(U8() == 0, "a headword without its zero byte");
        Check(word.find('\0') == std::string::npos, "a headword holding a zero byte");
        Check(!IsLeadByte(static_cast<unsigned char>(word[0])), "a headword beginning with a lead byte");
        // The file path made for this headword must end with the character that keys this file in
        // the builder's map.
        Check(GetIndexFilePath({}, word).value().back() == m_initial, "a headword in the file of another initial");
        ++nodes;

        const std::uint32_t count = U32();
        Check(count > 0, "a headword without postings");
        std::int64_t lastOffset = -1;
        // A new run starts whenever an offset does not rise: offsets 10, 40, 5, 60, 3 make three
        // runs, and one more drop would fail. lastOffset starts at -1 so the first posting never
        // starts a run.
        int runs = 1;
        std::vector<std::int32_t> offsets;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto offset = static_cast<std::int32_t>(U32());
            const std::uint32_t line = U32();
            const std::uint16_t fileId = U16();
            const std::uint8_t type = U8();
            // Only file 0 exists, because the dictionary is added with id 0.
            Check(fileId == 0, "a posting of another file");
            Check(offset >= 0 && static_cast<std::size_t>(offset) < m_text.size(), "a posting outside the text");
            Check(offset == 0 || m_text[static_cast<std::size_t>(offset) - 1] == '\n',
                  "a posting not at a line start");
            // The line's own headword first, then other headwords, then the
            // rest: at most three runs in line order.
            if (offset <= lastOffset)
                ++runs;
            Check(runs <= 3, "postings of one file in more than three runs of line order");
            lastOffset = offset;
            offsets.push_back(offset);
            const auto before = m_text.substr(0, static_cast<std::size_t>(offset));
            // Lines are numbered from 1: the count of line feeds before the offset, plus one.
            Check(line == 1 + static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n')),
                  "a posting with the wrong line number");
            Check(type == kHeadwordPostingType || type == kPhraseWordPostingType || type == m_bodyType ||
                      type == kHiddenPostingType,
                  "a posting of an unknown type");
            ++postings;
        }
        // Sorting a copy lets equal offsets anywhere in the list meet as neighbours.
        std::sort(offsets.begin(), offsets.end());
        Check(std::adjacent_find(offsets.begin(), offsets.end()) == offsets.end(), "two postings for one line");
        Check(static_cast<std::int32_t>(U32()) == kPostingListEnd, "a posting list without its terminator");

        const std::uint8_t beforeFlag = U8();
        Check(beforeFlag <= 1, "a subtree flag other than 0 or 1");
        if (beforeFlag)
            Node(depth + 1);
        // In-order: everything before this node is smaller.
        Check(m_last.empty() || std::string_view(m_last) < std::string_view(word),
              "headwords not in ascending order");
        m_last = word;
        const std::uint8_t afterFlag = U8();
        Check(afterFlag <= 1, "a subtree flag other than 0 or 1");
        if (afterFlag)
            Node(depth + 1);
    }

    std::string_view m_bytes;
    char m_initial;
    std::string_view m_text;
    std::uint8_t m_bodyType;
    std::size_t m_at = 0;
    std::string m_last;
};

// The first line with a headword: its offset and headword.
struct FirstHeadword {
    std::size_t offset = 0;
    std::string headword;
};

// Finds the line whose headword the builder would take first, cut the way the options say: between
// the first two 0x1B bytes when the separator is empty, otherwise before the first separator. Pick
// spaces are trimmed; a headword left empty, as in " : empty headword", is skipped. The offset is
// where the line starts.
std::optional<FirstHeadword> FindFirstHeadword(std::string_view text, const IndexBuildOptions& options)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::optional<std::string_view> head;
        if (options.separator.empty()) {
            if (line.size() > 1 && line[0] == '\x1b' && line.find('\x1b', 1) != std::string_view::npos)
                head = line.substr(1, line.find('\x1b', 1) - 1);
        } else if (line.find(options.separator) != std::string_view::npos) {
            head = line.substr(0, line.find(options.separator));
        }
        if (head) {
            while (!head->empty() && IsPickSpace(static_cast<unsigned char>(head->front())))
                head->remove_prefix(1);
            while (!head->empty() && IsPickSpace(static_cast<unsigned char>(head->back())))
                head->remove_suffix(1);
            if (!head->empty())
                return FirstHeadword{pos, std::string(*head)};
        }
        // On the last line without a line feed, end equals the size, so pos passes it and the loop
        // ends.
        pos = end + 1;
    }
    return std::nullopt;
}

// A headword the reader can look up as one word: no control byte, at most
// 254 bytes, one token, not beginning with a lead byte.
bool LooksUpAsOneWord(const std::string& lowered)
{
    if (lowered.empty() || lowered.size() > kMaxHeadwordBytes || IsLeadByte(static_cast<unsigned char>(lowered[0])))
        return false;
    for (char c : lowered) {
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    // The tokenizer works on a writable buffer, so it gets a copy; a second token returning null
    // means a single token.
    std::string copy = lowered;
    CTokenizer tokenizer(copy.data());
    tokenizer.Next();
    return tokenizer.Next() == nullptr;
}

// The result line the look-up makes of the line at `offset`.
std::string ResultLineAt(std::string_view text, std::size_t offset)
{
    // The line is copied with CR before LF dropped, then cut at its first zero byte and its line
    // feed, then ended in CR LF: "ab\r\ncd" at offset 0 gives "ab\r\n", and "a\0b\n" gives
    // "a\r\n".
    std::string line;
    for (std::size_t i = offset; i < text.size() && line.size() < kEntryLineBytes; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line += text[i];
        if (text[i] == '\n')
            break;
    }
    line.resize(std::strlen(line.c_str()));
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line + "\r\n";
}

std::vector<std::string> Seeds()
{
    // Each seed begins with its option byte: 0x00 and 0x04 use this text with the empty separator,
    // 0x09 " : " with stop words, 0x02 a tab, 0x03 "=".
    const std::string esc =
        "\x1btake\x1b : \x8e\xe6\x82\xe9 to take\r\n"
        "\x1btake off\x1b : \x97\xa3\x97\xa4\x82\xb7\x82\xe9 (of a plane)\r\n"
        "\x1b-ing\x1b : suffix\n"
        "\x1b" "3D\x1b : three dimensions\n"
        "\x1b\x83\x65\x83\x58\x83\x67\x1b : test\n"
        "\x1b" "don't\x1b : do not\n"
        "no headword line with the words and of\n"
        "\x1b" "A\x1b : the letter a\n";
    return {
        std::string(1, '\0') + esc,
        std::string(1, '\x04') + esc,
        std::string(1, '\x09') + "apple : a fruit\nbig apple : new york\n : empty headword\nplain line\n",
        std::string(1, '\x02') + "word\tgloss\r\n#hash\tsign\r\n1st\tfirst\r\n",
        std::string(1, '\x03') + "a=b=c\nkey = value with spaces\n",
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked(Seeds);
    ::setenv("XDG_CONFIG_HOME", ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The option byte must exist; the rest, possibly empty, is the dictionary text.
    if (size == 0)
        return 0;
    const std::string_view input = Bytes(data, size);
    const IndexBuildOptions options = OptionsOf(static_cast<unsigned char>(input[0]));
    const std::string_view text = input.substr(1);

    CIndexBuilder builder(options);
    builder.AddDictionary(text, 0);
    const std::map<char, std::string> files = builder.Serialize();
    std::uint64_t nodes = 0, postings = 0;
    for (const auto& [initial, bytes] : files) {
        TreeChecker checker(bytes, initial, text, options.bodyType);
        checker.Run();
        nodes += checker.nodes;
        postings += checker.postings;
    }
    // The files' nodes and postings, summed over every initial, must equal what the builder
    // counted.
    Check(nodes == builder.Stats().words, "the index files hold another number of words than counted");
    Check(postings == builder.Stats().postings, "the index files hold another number of postings than counted");

    const std::optional<FirstHeadword> first = FindFirstHeadword(text, options);
    if (!first)
        return 0;
    const std::string lowered = LowerCp932(first->headword);
    if (!LooksUpAsOneWord(lowered))
        return 0;

    const std::string& dir = ScratchDir();
    const std::string dictPath = dir + "dict.txt";
    // The index is set up as the reader finds it: the text as the only dictionary listed in the
    // index settings, so it is file 0 as the postings say, and each file named by its initial.
    WriteBytes(dictPath, text);
    WriteBytes(dir + kIndexIniName, IndexIniText({dictPath}));
    for (const auto& [initial, bytes] : files)
        WriteBytes(dir + kIndexFilePrefix + initial, bytes);

    // Static so the interface lives across all inputs.
    static QuietUi ui;
    const auto doc = std::make_shared<CTabrelDoc>(ui);
    const PickOutcome outcome = RunAutoLookUp(*doc, lowered, dir);
    Check(outcome.lookedUp && outcome.status.outcome == LookUpOutcome::Done, "the first headword's look-up failed");
    const std::string want = ResultLineAt(text, first->offset);
    bool found = false;
    for (std::string_view line : doc->GetResultList())
        found = found || line == want;
    // The message shows the expected line beside the first line found, or nothing when no line was
    // found.
    if (!found)
        Fail("the first headword's look-up misses its line", want,
             doc->GetResultList().IsEmpty() ? std::string_view() : *doc->GetResultList().begin());
    return 0;
}
