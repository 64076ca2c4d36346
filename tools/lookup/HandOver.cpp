#include "tools/lookup/HandOver.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <limits.h>
#include <unistd.h>

#ifndef TABREL_LOOKUP_HANDS_OVER
#define TABREL_LOOKUP_HANDS_OVER 0
#endif
#ifndef TABREL_LOOKUP_FULL_DIR
#define TABREL_LOOKUP_FULL_DIR ""
#endif

namespace tabrel {

void HandOverToFullTool(char** argv)
{
    if (!TABREL_LOOKUP_HANDS_OVER)
        return;
    // The twin lies beside this program (a build tree), else where the
    // installation puts it, relative to this program's folder.
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    folder.erase(folder.find_last_of('/') + 1);
    const std::array<std::string, 2> places{folder + "tabrel-lookup-full",
                                            folder + TABREL_LOOKUP_FULL_DIR "/tabrel-lookup-full"};
    int why = ENOENT;
    for (const std::string& place : places) {
        if (folder.empty())
            break;  // its own path unknown: nowhere to look
        ::execv(place.c_str(), argv);
        if (errno != ENOENT)
            why = errno;
    }
    std::fprintf(stderr, "tabrel-lookup: cannot start tabrel-lookup-full, which reads books and speaks: %s\n",
                 std::strerror(why));
    std::_Exit(2);
}

}  // namespace tabrel
