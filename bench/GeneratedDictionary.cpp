/*
 * Writes generated dictionary texts and builds a reusable index from one, for benchmarks to time
 * look-ups against. Each line is an escape-delimited headword followed by gloss bytes and words,
 * ending in CRLF. Lines are collected in a string and written to the file whenever it reaches 1
 * MiB, with one final write at the end. Both writers seed a fixed generator, so the same size
 * always yields the same bytes. GeneratedIndexDir writes the ordinary text once per size, runs the
 * given indexer on it, and reuses the result on later calls.
 */
#include "GeneratedDictionary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace tabrel::bench {
namespace fs = std::filesystem;

namespace {

// Initials weighted roughly as English headwords are: 's' the most.
constexpr char kInitials[] = "sssssssssssccccccccppppppppaaaaaabbbbbbddddddmmmmmttttttrrrrrffffhhhhiiiieeeggglllooowwnnuvkjqy";

std::string MakeWord(std::mt19937& rng)
{
    // sizeof counts the terminating null, so the last usable index is sizeof minus 2.
    std::uniform_int_distribution<std::size_t> initial(0, sizeof kInitials - 2);
    std::uniform_int_distribution<int> length(3, 9);
    std::uniform_int_distribution<int> letter('a', 'y');  // no 'z': the marker words sort last
    std::string w(1, kInitials[initial(rng)]);
    // The initial is already one letter, so length minus one letters follow, for 3 to 9 letters in
    // all. Because no letter is ever 'z', no random word can equal any of the three marker words,
    // since each of those contains a 'z'.
    for (int n = length(rng) - 1; n > 0; --n)
        w.push_back(static_cast<char>(letter(rng)));
    return w;
}

}  // namespace

void WriteGeneratedText(const std::string& path, std::uint64_t bytes)
{
    std::mt19937 rng(20261212);
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 200000; ++i)
        vocabulary.push_back(MakeWord(rng));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> glossWords(3, 8);
    std::uniform_int_distribution<int> kana(0x9F, 0xF1);
    // Skewed: a few words are in most glosses, as "of" and "the" are.
    const auto skewed = [&] {
        const double u = unit(rng);
        // Cubing the draw favours low indices: u = 0.5 gives index 0.125 × 199999 ≈ 24999, so half
        // of all gloss words come from the first eighth of the vocabulary.
        return vocabulary[static_cast<std::size_t>(u * u * u * static_cast<double>(vocabulary.size() - 1))];
    };

    // At about 64 bytes a line: 20,000,000 bytes gives 312,501 lines, and 0 bytes still gives one
    // line.
    const std::uint64_t lines = bytes / 64 + 1;
    const std::uint64_t thousandEvery = std::max<std::uint64_t>(lines / 1001, 1);  // room for 1,000 and the late word
    std::string out;
    out.reserve(1 << 20);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    int thousand = 0;
    for (std::uint64_t i = 0; i < lines; ++i) {
        out += '\x1b';
        // This branch is tested first, so the late word is written even on a line where the
        // thousand-word was due. With one line (0 bytes) that line is number 0, and it holds the
        // late word.
        if (i == lines / 3) {
            out += GeneratedWords::kLate;
        } else if (i % thousandEvery == thousandEvery / 2 && thousand < 1000) {
            out += GeneratedWords::kThousand;
            ++thousand;
        } else {
            out += vocabulary[std::uniform_int_distribution<std::size_t>(0, vocabulary.size() - 1)(rng)];
        }
        out += "\x1b : ";
        for (int k = 0; k < 6; ++k) {
            out += '\x82';
            out += static_cast<char>(kana(rng));
        }
        for (int n = glossWords(rng); n > 0; --n) {
            out += ' ';
            out += skewed();
        }
        out += "\r\n";
        if (out.size() >= (1 << 20)) {
            file.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        }
    }
    // A stream error stays set after a failed write or open, so this single check covers every
    // earlier write.
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void WriteDistinctText(const std::string& path, std::uint64_t bytes)
{
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> letter('a', 'z');
    const auto word = [&](std::string& out, int shortest, int longest) {
        for (int n = std::uniform_int_distribution<int>(shortest, longest)(rng); n > 0; --n)
            out += static_cast<char>(letter(rng));
    };
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string out;
    // The extra 128 bytes hold one line past the flush threshold, because lines are 60 to 68
    // bytes, so the buffer never grows.
    out.reserve((1 << 20) + 128);
    for (std::uint64_t written = 0; written < bytes;) {
        const std::size_t start = out.size();
        out += '\x1b';
        word(out, 3, 9);
        out += "\x1b :";
        // The line opens with 7 to 13 bytes, and each added word brings 3 to 9, so the loop stops
        // at 58 to 66 bytes, which is 60 to 68 with CRLF.
        while (out.size() - start < 58) {
            out += ' ';
            word(out, 2, 8);
        }
        out += "\r\n";
        // The loop stops only once this count reaches `bytes`, so the file overshoots by less than
        // one line, and a request of 0 bytes writes an empty file.
        written += out.size() - start;
        if (out.size() >= (1 << 20)) {
            file.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        }
    }
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string GeneratedIndexDir(int megabytes, const std::string& mkindex)
{
    const fs::path root = fs::temp_directory_path() / ("tabrel-bench-dict-" + std::to_string(megabytes));
    const fs::path index = root / "index";
    // The settings file is the only sign checked, so an index of the same size built by any
    // earlier run is reused as it stands.
    if (fs::exists(index / "kplindex.ini"))
        return index.string() + "/";
    fs::create_directories(root);
    const fs::path text = root / "dict.txt";
    // The widening happens before the multiplication, so sizes past 2,147 MB do not overflow int.
    WriteGeneratedText(text.string(), static_cast<std::uint64_t>(megabytes) * 1000000);
    const std::string command = mkindex + " --quiet '" + index.string() + "' '" + text.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("tabrel-mkindex failed: " + command);
    return index.string() + "/";
}

}  // namespace tabrel::bench
