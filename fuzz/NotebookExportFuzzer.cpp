// The notebook's exports over random words, meanings, sentences and text
// names. Input: records separated by a zero byte, each of four fields
// separated by 0x01 (word, meaning, sentence, text name) and, in the
// sentence, the word's place marked by 0x02 before and after it. Both
// exports are parsed back: the Anki file must have its headers, one row
// of four quoted fields per word, the word's stable id, the word and
// meaning escaped and the word in bold in the sentence; the CSV must give
// back every field byte for byte.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "notebook/NotebookExport.h"

using namespace tabrel;
using namespace tabrel::fuzz;

namespace {

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string Html(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\n')
            out += "<br>";
        else if (c != '\r')
            out += c;
    }
    return out;
}

// Quoted fields separated by `separator`, rows ending in `rowEnd`.
std::vector<std::vector<std::string>> ParseQuoted(std::string_view text, char separator, std::string_view rowEnd)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::size_t at = 0;
    while (at < text.size()) {
        Check(text[at] == '"', "a field that is not quoted");
        std::string field;
        for (++at;; ++at) {
            Check(at < text.size(), "a quote left open");
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    field += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            field += text[at];
        }
        row.push_back(std::move(field));
        if (text.substr(at, rowEnd.size()) == rowEnd) {
            rows.push_back(std::move(row));
            row.clear();
            at += rowEnd.size();
        } else {
            Check(at < text.size() && text[at] == separator, "no separator after a field");
            ++at;
        }
    }
    Check(row.empty(), "the last row does not end");
    return rows;
}

std::vector<std::string> Seeds()
{
    std::string first = "take\x01\xE5\x8F\x96\xE3\x82\x8B\t\"x\"\x01She \x02took\x02 it.\x01" "emma.txt";
    first += '\0';
    first += "r&d\x01<b>\x01\x02R&D\x02\r\n costs\x01" "a<b>";
    return {first,
            "\x01\x01\x01"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked(Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<NotebookWord> words;
    for (const std::string& record : Split(Bytes(data, size), '\0')) {
        std::vector<std::string> fields = Split(record, '\x01');
        fields.resize(4);
        NotebookWord w;
        w.word = fields[0];
        w.meaning = fields[1];
        const std::vector<std::string> pieces = Split(fields[2], '\x02');
        if (pieces.size() == 3) {
            w.sentence = pieces[0] + pieces[1] + pieces[2];
            w.offset = pieces[0].size();
            w.length = pieces[1].size();
        } else {
            w.sentence = fields[2];
        }
        w.textTitle = fields[3];
        w.count = static_cast<std::int64_t>(words.size());
        words.push_back(std::move(w));
    }

    const std::string anki = ExportAnki(words);
    const std::string headers = "#separator:tab\n#html:true\n#guid column:1\n#tags column:5\n";
    CheckBytes(headers, anki.substr(0, headers.size()), "Anki headers");
    const auto rows = ParseQuoted(std::string_view(anki).substr(headers.size()), '\t', "\n");
    Check(rows.size() == words.size(), "one Anki row per word");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NotebookWord& w = words[i];
        Check(rows[i].size() == 5, "five Anki fields");
        CheckBytes(AnkiGuid(w.word), rows[i][0], "the word's id");
        CheckBytes(Html(w.word), rows[i][1], "the front");
        CheckBytes(Html(w.meaning), rows[i][2].substr(0, Html(w.meaning).size()), "the back starts with the meaning");
        if (w.length > 0) {
            const std::string bold = "<b>" + Html(w.sentence.substr(w.offset, w.length)) + "</b>";
            Check(rows[i][2].find(bold) != std::string::npos, "the word in bold");
        }
    }

    const std::string csv = ExportCsv(words);
    const std::string bom = "\xEF\xBB\xBF";
    CheckBytes(bom, csv.substr(0, bom.size()), "CSV byte order mark");
    const auto table = ParseQuoted(std::string_view(csv).substr(bom.size()), ',', "\r\n");
    Check(table.size() == words.size() + 1, "a CSV header and one row per word");
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& row = table[i + 1];
        Check(row.size() == 8, "eight CSV fields");
        CheckBytes(words[i].word, row[0], "CSV word");
        CheckBytes(words[i].meaning, row[1], "CSV meaning");
        CheckBytes(words[i].sentence, row[4], "CSV sentence");
        CheckBytes(words[i].textTitle, row[5], "CSV text");
    }
    return 0;
}
