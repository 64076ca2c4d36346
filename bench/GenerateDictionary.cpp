// Writes a generated dictionary text for timing the tools by hand:
// build/bin/tabrel_gen_dict MEGABYTES PATH

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "GeneratedDictionary.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabrel_gen_dict MEGABYTES PATH\n");
        return 2;
    }
    try {
        tabrel::bench::WriteGeneratedText(argv[2], std::strtoull(argv[1], nullptr, 10) * 1000000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabrel_gen_dict: %s\n", e.what());
        return 1;
    }
    return 0;
}
