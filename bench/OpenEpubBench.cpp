// Opening an EPUB of about 5 MB (generated here: chapters of English-like
// prose, footnotes and entities) into a document, as the Open command does.
// Run: build/bin/tabrel_epub_bench [MB]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "books/ZipArchive.h"
#include "document/TabrelDoc.h"
#include "platform/UiServices.h"

using namespace tabrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Prose from a vocabulary of made-up words, so it compresses as text does.
std::string Chapter(int number, std::mt19937& random, std::size_t bytes)
{
    // Built once, from its own seed, so every chapter and every call draws on the same 6,000
    // words, whatever the caller's generator has done.
    static const std::vector<std::string> vocabulary = [] {
        std::vector<std::string> words;
        std::mt19937 r(7);
        for (int i = 0; i < 6000; ++i) {
            std::string w;
            // Words are 2 to 10 letters long.
            const int length = 2 + static_cast<int>(r() % 9);
            for (int j = 0; j < length; ++j)
                w += static_cast<char>('a' + r() % 26);
            words.push_back(w);
        }
        return words;
    }();
    std::string html = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                       "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>Chapter</title></head><body>\n"
                       "<h1>Chapter " + std::to_string(number) + "</h1>\n";
    int note = 0;
    // The size is checked only between paragraphs, and footnotes are added afterwards, so a
    // chapter always runs somewhat past `bytes`.
    while (html.size() < bytes) {
        html += "<p>";
        const int words = 40 + static_cast<int>(random() % 120);
        for (int i = 0; i < words; ++i) {
            html += vocabulary[random() % vocabulary.size()];
            // Word 16 of a paragraph gets a comma and non-breaking space and word 28 an em dash,
            // while indices that are one less than a multiple of both 17 and 29 take the comma.
            // Both entities go through the document's entity handling.
            html += i % 17 == 16 ? ",&nbsp;" : (i % 29 == 28 ? "&mdash;" : " ");
        }
        html += "end.";
        // Roughly one paragraph in eight gets a numbered note reference. The matching asides are
        // written after the last paragraph, so every reference has a target in the same chapter.
        if (random() % 8 == 0) {
            const std::string n = std::to_string(++note);
            html += "<a epub:type=\"noteref\" href=\"#n" + n + "\"><sup>" + n + "</sup></a>";
        }
        html += "</p>\n";
    }
    for (int n = 1; n <= note; ++n)
        html += "<aside epub:type=\"footnote\" id=\"n" + std::to_string(n) + "\"><p>" + std::to_string(n) +
                " A note.</p></aside>\n";
    return html + "</body></html>\n";
}

std::string Book(double megabytes)
{
    // About two bytes of chapter text make one byte of archive.
    const std::size_t textBytes = static_cast<std::size_t>(megabytes * 2.05 * 1024 * 1024);
    // For 5 MB the text target is 5 × 2.05 × 1,048,576 = 10,747,904 bytes, which is exactly 41
    // chapters of this size.
    constexpr std::size_t kChapterBytes = 256 * 1024;
    std::mt19937 random(1);
    // EPUB readers expect the mimetype entry first, and the container entry points them to the
    // package file at OEBPS/content.opf.
    std::vector<ZipEntryToWrite> entries = {
        {"mimetype", "application/epub+zip", false},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
    };
    std::string manifest, spine;
    // The floor of one chapter keeps a small or zero size, including an unparsable argument that
    // becomes 0.0, yielding a readable book.
    const int chapters = static_cast<int>(std::max<std::size_t>(1, textBytes / kChapterBytes));
    for (int i = 1; i <= chapters; ++i) {
        const std::string name = "chapter" + std::to_string(i) + ".xhtml";
        entries.push_back({"OEBPS/Text/" + name, Chapter(i, random, kChapterBytes)});
        // Each manifest id c<i> is the idref the spine uses, which sets the chapters' reading
        // order.
        manifest += "<item id=\"c" + std::to_string(i) + "\" href=\"Text/" + name +
                    "\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"c" + std::to_string(i) + "\"/>";
    }
    // The package file is added last because its manifest and spine are complete only after the
    // chapter loop.
    entries.push_back({"OEBPS/content.opf",
                       "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
                       "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Benchmark</dc:title>"
                       "</metadata><manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>"});
    // An empty string stands for a failed write, and main reports it as such.
    return WriteZip(entries).value_or(std::string());
}

}  // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const std::string bytes = Book(megabytes);
    if (bytes.empty()) {
        std::fprintf(stderr, "tabrel_epub_bench: libzip could not write the book\n");
        return 1;
    }
    // The process id in the name keeps runs that overlap from writing the same file.
    const fs::path path = fs::temp_directory_path() / ("tabrel-epub-bench-" + std::to_string(::getpid()) + ".epub");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the first load.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    CNullUiServices ui;
    // Wall time, and the processor time of this process: on a busy machine
    // the second tells what the work itself costs.
    std::vector<double> times, cpuTimes;
    std::size_t lines = 0;
    for (int run = 0; run < 5; ++run) {
        // A fresh document each run, so no state from the previous load carries over.
        CTabrelDoc doc(ui);
        const Clock::time_point start = Clock::now();
        // std::clock counts processor time of this process only, unlike the steady clock above.
        const std::clock_t cpuStart = std::clock();
        const TextLoadOutcome outcome = doc.LoadTextFile(path.string());
        cpuTimes.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The line count is taken from each run, and the last run's count is the one printed.
        lines = doc.GetTextList().GetCount();
        if (outcome != TextLoadOutcome::Read) {
            std::fprintf(stderr, "tabrel_epub_bench: the book did not open\n");
            // The temporary book is removed on this early return as well.
            fs::remove(path);
            return 1;
        }
    }
    fs::remove(path);
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    // With five sorted runs, index 2 is the median, 0 the best and 4 the worst. Sizes are printed
    // in MiB.
    std::printf("EPUB of %.2f MB, %zu lines: opened in %.0f ms (median of 5; best %.0f ms, worst %.0f ms), "
                "processor time %.0f ms (median)\n",
                static_cast<double>(bytes.size()) / (1024.0 * 1024.0), lines, times[2], times[0], times[4],
                cpuTimes[2]);
    return 0;
}
