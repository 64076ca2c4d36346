/*
 * Finds the user's cache folder from XDG_CACHE_HOME, then HOME, then the password database. It
 * also checks that a folder is a real directory owned by the effective user before cache files are
 * written into it.
 */
#include "platform/CacheFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabrel {

std::string UserCacheDir()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/tabrel/";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        // If no home is found anywhere, the result becomes /.cache/tabrel/ at the filesystem root.
        home = pw ? pw->pw_dir : "";
    }
    return std::string(home) + "/.cache/tabrel/";
}

bool UsableCacheFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    ::mkdir(folder.c_str(), 0700);
    struct stat link {};
    struct stat st {};
    // lstat describes the link itself and stat the folder it leads to; both must belong to the
    // effective user.
    if (::lstat(folder.c_str(), &link) != 0 || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const uid_t me = ::geteuid();
    return (!S_ISLNK(link.st_mode) || link.st_uid == me) && st.st_uid == me;
}

}  // namespace tabrel
