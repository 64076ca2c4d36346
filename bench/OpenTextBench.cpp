// Opening a large text into a document, and painting a screenful at its
// start and at its end. Run: QT_QPA_PLATFORM=offscreen build/bin/tabrel_open_bench [MB]
// Two modes print one line of key=value pairs for scripts:
//   --file PATH     opens that file: open_ms=... rss_mb=... file_mb=...
//   --long-line MB  a text with one line of MB megabytes, paged and scrolled
//                   across by key presses, each painted:
//                   pagedown_ms=... right_ms=... (medians per key)

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "dialogs/PaneDialogs.h"
#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "platform/UiServices.h"
#include "view/PaneHost.h"
#include "view/TabrelView.h"

#include <QPrinter>

using namespace tabrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class ChooseOneFile : public CNullUiServices {
public:
    explicit ChooseOneFile(std::string path) : m_path(std::move(path)) {}
    std::optional<FileToOpen> ChooseFileToOpen(std::string_view, const std::string&) override { return FileToOpen{m_path}; }

private:
    std::string m_path;
};

struct LoneHost : IPaneHost {
    QPrinter printer;
    void SetActiveView(CLinePane*) override {}
    void ActivateNextPane(CLinePane*, bool) override {}
    QPrinter& Printer() override { return printer; }
    void OnTextOpened(const std::string&) override {}
    std::vector<std::string> OpenTextPaths() const override { return {}; }
    std::optional<std::string> ChooseSaveFile(const std::string&) override { return std::nullopt; }
    IPaneDialogs& Dialogs() override { return dialogs; }
    CPaneDialogs dialogs;
};

double PeakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// English-looking lines of 20 to 120 bytes, written as they are made.
void WriteText(const fs::path& path, std::size_t bytes)
{
    static const char* const words[] = {"the", "reader", "looked", "up", "every", "word", "of", "Alice's",
                                        "adventures", "in", "a", "dictionary,", "and", "then", "took", "off."};
    std::mt19937 random(7);
    std::ofstream out(path, std::ios::binary);
    std::string line;
    std::size_t written = 0;
    while (written < bytes) {
        line.clear();
        const std::size_t length = 20 + random() % 100;
        while (line.size() < length) {
            line += words[random() % 16];
            line += ' ';
        }
        line += "\r\n";
        out << line;
        written += line.size();
    }
}

double PaintMs(CTabrelView& pane, int scrollY, int rounds)
{
    pane.verticalScrollBar()->setValue(scrollY);
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        pane.viewport()->grab();  // renders the pane, whatever the platform shows
    return Seconds(start) * 1000.0 / rounds;
}

// Opens the file at `path` and says how long that took and how much the
// peak memory grew.
int OpenOneFile(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        std::fprintf(stderr, "tabrel_open_bench: cannot read %s\n", path.c_str());
        return 1;
    }
    ChooseOneFile ui(path);
    auto doc = std::make_shared<CTabrelDoc>(ui);
    const double rssBefore = PeakRssMB();
    const auto start = Clock::now();
    doc->OpenTextFile();
    const double ms = Seconds(start) * 1000.0;
    std::printf("open_ms=%.1f rss_mb=%.1f file_mb=%.1f lines=%zu\n", ms, PeakRssMB() - rssBefore,
                static_cast<double>(size) / (1024.0 * 1024.0), doc->GetTextList().GetCount());
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A text with one line of `megabytes` MB among ordinary lines; the time of a
// Page Down key and of a Right key on that line, each with its paint.
int LongLine(std::size_t megabytes)
{
    const fs::path folder = fs::temp_directory_path() / "tabrel-open-bench-long";
    fs::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);  // no notebook: no marked words from earlier reading
    WriteProfileInt("UnSupported", "32bitGDI", 1);
    const fs::path text = folder / "long-line.txt";
    {
        std::ofstream out(text, std::ios::binary);
        for (int i = 0; i < 20; ++i)
            out << "An ordinary line before the long one, number " << i << ".\n";
        static const char* const words[] = {"the ", "reader ", "looked ", "up ", "every ", "word ", "of ", "it. "};
        std::string line;
        std::mt19937 random(11);
        while (line.size() < megabytes * 1024 * 1024)
            line += words[random() % 8];
        out << line << '\n';
        for (int i = 0; i < 20; ++i)
            out << "An ordinary line after the long one, number " << i << ".\n";
    }
    ChooseOneFile ui(text.string());
    auto doc = std::make_shared<CTabrelDoc>(ui);
    doc->OpenTextFile();

    LoneHost host;
    CTabrelView pane(*doc, host);
    pane.resize(800, 600);
    pane.OnInitialUpdate();
    pane.show();
    doc->UpdateAllViews();
    pane.setFocus();
    QApplication::processEvents();
    const auto press = [&](Qt::Key key) {
        const auto start = Clock::now();
        QTest::keyClick(&pane, key);
        pane.viewport()->repaint();  // the paint the key asked for, now
        return Seconds(start) * 1000.0;
    };
    // Down into the long line, then page through it and across it.
    pane.verticalScrollBar()->setValue(20 * pane.LineHeight());
    pane.viewport()->repaint();
    std::vector<double> pageDown;
    for (int i = 0; i < 60; ++i)
        pageDown.push_back(press(Qt::Key_PageDown));
    std::vector<double> right;
    for (int i = 0; i < 60; ++i)
        right.push_back(press(Qt::Key_Right));
    std::printf("pagedown_ms=%.2f right_ms=%.2f lines=%zu\n", Median(pageDown), Median(right),
                doc->GetTextList().GetCount());
    fs::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--file") == 0)
        return OpenOneFile(argv[2]);
    if (argc > 2 && std::strcmp(argv[1], "--long-line") == 0)
        return LongLine(std::strtoul(argv[2], nullptr, 10));
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    const fs::path folder = fs::temp_directory_path() / "tabrel-open-bench";
    fs::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    WriteProfileInt("UnSupported", "32bitGDI", 1);  // the whole text can be scrolled through
    const fs::path text = folder / "large.txt";
    WriteText(text, megabytes * 1024 * 1024);
    const double fileMB = static_cast<double>(fs::file_size(text)) / (1024.0 * 1024.0);

    ChooseOneFile ui(text.string());
    auto doc = std::make_shared<CTabrelDoc>(ui);
    const double rssBefore = PeakRssMB();
    const auto start = Clock::now();
    doc->OpenTextFile();
    const double loadSeconds = Seconds(start);
    const double grownMB = PeakRssMB() - rssBefore;
    std::printf("open: %.1f MB, %zu lines in %.2f s (%.0f MB/s); peak memory grew %.1f MB = %.2f x the file\n",
                fileMB, doc->GetTextList().GetCount(), loadSeconds, fileMB / loadSeconds, grownMB, grownMB / fileMB);

    LoneHost host;
    CTabrelView pane(*doc, host);
    pane.resize(800, 600);
    pane.OnInitialUpdate();
    pane.show();
    doc->UpdateAllViews();
    const int h = pane.LineHeight();
    const int lastTop = static_cast<int>(doc->GetTextList().GetCount()) * h - pane.viewport()->height();
    PaintMs(pane, 0, 5);  // warm up fonts and caches
    const double atStart = PaintMs(pane, 0, 50);
    const double atEnd = PaintMs(pane, lastTop, 50);
    std::printf("paint: a screenful at the start %.2f ms, at the end %.2f ms\n", atStart, atEnd);
    fs::remove_all(folder);
    return 0;
}
