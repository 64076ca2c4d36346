/*
 * Scoped helpers for tests. TempDir makes a unique folder under the system temporary folder and
 * removes it with its contents when destroyed. ScopedProfile, ScopedCurrentDir and
 * ScopedLastFolder each save some process-wide state in their constructor and put it back in their
 * destructor: environment variables, the current directory, the last chosen folder. ScopedProfile
 * owns a TempDir, and its files are read and written through it.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <stdexcept>

#include "platform/Profile.h"
#include "settings/LastFolder.h"

namespace tabrel::test {

TempDir::TempDir()
{
    // mkdtemp overwrites the trailing XXXXXX in place, so it gets the string's own writable
    // buffer, and the name it made is what `tmpl` then holds.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tabrel-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    // Every step uses the error_code overloads, so the destructor never throws, even when files
    // are already gone.
    std::error_code ec;
    // Folders made read-only by a test must become writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Only folders get owner read, write and search added, which is what removing the files
        // inside them needs.
        if (it->is_directory(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // The iterator does not visit the root folder itself, so it gets its permissions back
    // separately.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::File(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const
{
    const std::string path = File(name);
    // Parent folders are made first, so names with subfolders such as "tabrel/TABREL.INI" can be
    // written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so a failure from opening or from writing is caught.
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::Read(std::string_view name) const
{
    std::ifstream in(File(name), std::ios::binary);
    // A missing file leaves the stream failed, and the iterators then yield an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// m_dir is declared before m_saved, so the folder exists before the body runs.
ScopedProfile::ScopedProfile()
{
    // The program's data folder (irregular-form table) and its state (reading
    // positions) move along with the profile, so no test reads what the user
    // has installed or left.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const char* old = std::getenv(name);
        // An unset variable is saved as nullopt, so the destructor unsets it instead of leaving it
        // set to an empty string.
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    }
    ::setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_dir.Path() + "/data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (m_dir.Path() + "/state").c_str(), 1);
}

ScopedProfile::~ScopedProfile()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

std::string ScopedProfile::ProfilePath() const
{
    return GetApplicationProfilePath();
}

void ScopedProfile::WriteProfile(std::string_view bytes) const
{
    m_dir.Write("tabrel/TABREL.INI", bytes);
}

std::string ScopedProfile::ReadProfile() const
{
    return m_dir.Read("tabrel/TABREL.INI");
}

ScopedCurrentDir::ScopedCurrentDir() : m_saved(std::filesystem::current_path().string()) {}

ScopedCurrentDir::~ScopedCurrentDir()
{
    std::error_code ec;
    // The error is ignored, so if the saved folder has been removed the current directory stays
    // where the test left it.
    std::filesystem::current_path(m_saved, ec);
}

// The old folder is read in the initializer, before the body replaces it.
ScopedLastFolder::ScopedLastFolder(std::string folder) : m_saved(LastChosenFolder())
{
    SetLastChosenFolder(std::move(folder));
}

ScopedLastFolder::~ScopedLastFolder()
{
    SetLastChosenFolder(m_saved);
}

}  // namespace tabrel::test
