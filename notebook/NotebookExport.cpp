/*
 * Turns notebook words into export text. ExportAnki builds Anki's tab-separated import with a
 * stable guid per word and an HTML back side, and ExportCsv builds quoted CSV rows. AnkiIpa
 * supplies the optional pronunciation callback that ExportAnki takes; Html escapes a field before
 * Quoted wraps it.
 */
#include "notebook/NotebookExport.h"

#include <cstdint>
#include <ctime>

#include "platform/Profile.h"
#include "platform/Speech.h"
#include "settings/ProfileKeys.h"

namespace tabrel {

namespace {

// HTML text: & < > escaped, line breaks as <br>, carriage returns dropped.
std::string Html(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\n':
            out += "<br>";
            break;
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A field in double quotes, inner quotes doubled.
std::string Quoted(std::string_view field)
{
    std::string out = "\"";
    for (char c : field) {
        // A quote is written twice: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The sentence with the word in bold.
std::string SentenceHtml(const NotebookWord& w)
{
    // Offsets past the sentence are clamped, so an offset or length that no longer fits yields the
    // plain or shortened sentence rather than an out-of-range substr.
    const std::size_t offset = std::min(w.offset, w.sentence.size());
    const std::size_t length = std::min(w.length, w.sentence.size() - offset);
    if (length == 0)
        return Html(w.sentence);
    return Html(w.sentence.substr(0, offset)) + "<b>" + Html(w.sentence.substr(offset, length)) + "</b>" +
           Html(w.sentence.substr(offset + length));
}

std::string Date(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // Zero stands for no time and gives an empty field; dates are in UTC.
    if (seconds == 0 || !gmtime_r(&t, &tm))
        return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

}  // namespace

std::string AnkiGuid(std::string_view word)
{
    // FNV-1a over the word's bytes, written in letters and digits.
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : word) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out = "tabrel-";
    // Thirteen base-36 digits cover every 64-bit value, since 36^13 exceeds 2^64. The digits come
    // out least significant first.
    for (int i = 0; i < 13; ++i) {
        out += kDigits[hash % 36];
        hash /= 36;
    }
    return out;
}

std::string ExportAnki(const std::vector<NotebookWord>& words,
                       const std::function<std::string(const std::string&)>& ipa)
{
    // These directives tell Anki that the guid is column 1 and the tags are column 5, matching the
    // field order written below.
    std::string out =
        "#separator:tab\n"
        "#html:true\n"
        "#guid column:1\n"
        "#tags column:5\n";
    for (const NotebookWord& w : words) {
        std::string back = Html(w.meaning);
        if (!w.sentence.empty())
            back += "<br><br>" + SentenceHtml(w);
        if (!w.textTitle.empty())
            back += "<br><i>" + Html(w.textTitle) + "</i>";
        out += Quoted(AnkiGuid(w.word));
        out += '\t';
        out += Quoted(Html(w.word));
        out += '\t';
        out += Quoted(back);
        out += '\t';
        out += Quoted(ipa ? Html(ipa(w.word)) : std::string());
        out += '\t';
        // Separated by a space, so the card gets two tags: tabrel and the status name.
        out += Quoted(std::string("tabrel ") + std::string(WordStatusName(w.status)));
        out += '\n';
    }
    return out;
}

std::function<std::string(const std::string&)> AnkiIpa()
{
    // The voice is read from the profile once, when the function is made, and copied into it. An
    // empty IPA gives an empty field; any other IPA is wrapped in slashes.
    const std::string voice(
        NormalizeVoice(GetProfileString(profile::kOption, profile::kVoice, profile::kDefaultVoice)));
    return [voice](const std::string& word) {
        const std::string ipa = IpaOf(word, voice);
        return ipa.empty() ? std::string() : "/" + ipa + "/";
    };
}

std::string ExportCsv(const std::vector<NotebookWord>& words)
{
    // Starts with the UTF-8 byte order mark. Rows end in CRLF, and dates are YYYY-MM-DD or empty.
    std::string out = "\xEF\xBB\xBF\"word\",\"meaning\",\"status\",\"count\",\"sentence\",\"text\",\"first\",\"last\"\r\n";
    for (const NotebookWord& w : words) {
        out += Quoted(w.word) + ',' + Quoted(w.meaning) + ',' + Quoted(WordStatusName(w.status)) + ',' +
               Quoted(std::to_string(w.count)) + ',' + Quoted(w.sentence) + ',' + Quoted(w.textTitle) + ',' +
               Quoted(Date(w.firstTime)) + ',' + Quoted(Date(w.lastTime)) + "\r\n";
    }
    return out;
}

}  // namespace tabrel
