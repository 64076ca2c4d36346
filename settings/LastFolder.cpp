/*
 * Keeps the last chosen folder in one string for the whole process, seeded on first use.
 */
#include "settings/LastFolder.h"

#include <filesystem>
#include <utility>

namespace tabrel {
namespace {
std::string& Folder()
{
    // Built once, on the first call; if the current directory cannot be read, "/" is used.
    static std::string folder = [] {
        std::error_code ec;
        const std::filesystem::path start = std::filesystem::current_path(ec);
        return ec ? std::string("/") : start.string();
    }();
    return folder;
}
}  // namespace

const std::string& LastChosenFolder()
{
    return Folder();
}

void SetLastChosenFolder(std::string folder)
{
    Folder() = std::move(folder);
}

}  // namespace tabrel
