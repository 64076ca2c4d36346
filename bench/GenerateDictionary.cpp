// Writes a generated dictionary text for timing the tools by hand:
// build/bin/tabrel_gen_dict [--distinct] MEGABYTES PATH
// --distinct: mostly distinct words (random headwords and gloss words), the
// worst case for the memory of an index build.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "GeneratedDictionary.h"

int main(int argc, char** argv)
{
    const bool distinct = argc == 4 && std::strcmp(argv[1], "--distinct") == 0;
    if (argc != 3 && !distinct) {
        std::fprintf(stderr, "usage: tabrel_gen_dict [--distinct] MEGABYTES PATH\n");
        return 2;
    }
    const char* megabytes = argv[argc - 2];
    const char* path = argv[argc - 1];
    try {
        const std::uint64_t bytes = std::strtoull(megabytes, nullptr, 10) * 1000000;
        if (distinct)
            tabrel::bench::WriteDistinctText(path, bytes);
        else
            tabrel::bench::WriteGeneratedText(path, bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabrel_gen_dict: %s\n", e.what());
        return 1;
    }
    return 0;
}
