#include "settings/SelDirModel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "index/IndexFiles.h"
#include "res/Resources.h"

namespace tabrel {

namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

bool NameBefore(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = AsciiLower(static_cast<unsigned char>(a[i]));
        const unsigned char y = AsciiLower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;  // names that differ only in case: by bytes, capitals first
}

bool IsIndexBuilderEntry(std::string_view name, bool folder)
{
    if (folder)
        return name.starts_with(kGenerationPrefix);
    // A staged link ("." + index file name + ".new" + tag), a temporary
    // file that a write of an index file, its key table or kplindex.ini
    // left behind ("." + name + "." + six characters), or the build lock.
    const std::string dotIndex = std::string(".") + kIndexFilePrefix;
    const std::string dotIni = std::string(".") + kIndexIniName + ".";
    return name.starts_with(dotIndex) || (name.starts_with(dotIni) && name.size() == dotIni.size() + 6) ||
           name == kBuildLockName;  // the lock a build holds
}

std::string NormalizeDirPath(std::string_view path, std::string_view base)
{
    if (path.empty())
        return {};
    fs::path p{std::string(path)};
    if (p.is_relative()) {
        if (base.empty())
            return {};
        p = fs::path(std::string(base)) / p;
    }
    std::string normal = p.lexically_normal().string();
    // Leading "//" has a meaning of its own to the standard; here it is the root.
    while (normal.size() > 1 && normal[0] == '/' && normal[1] == '/')
        normal.erase(0, 1);
    return WithSlash(std::move(normal));
}

std::vector<CSelDirPlace> CSelDirModel::MakePlaces(std::string_view home, std::vector<CSelDirPlace> volumes)
{
    std::vector<CSelDirPlace> places;
    places.push_back({"/", std::string(res::LoadString(res::IDS_SELDIR_ROOT))});
    const std::string homeDir = NormalizeDirPath(home);
    if (!homeDir.empty() && homeDir != "/")
        places.push_back({homeDir, std::string(res::LoadString(res::IDS_SELDIR_HOME))});

    std::vector<CSelDirPlace> kept;
    for (CSelDirPlace& v : volumes) {
        v.path = NormalizeDirPath(v.path);
        std::error_code ec;
        if (v.path.empty() || !fs::is_directory(v.path, ec))
            continue;  // a file mounted over a file, or a volume that went away
        const auto samePath = [&](const CSelDirPlace& p) { return p.path == v.path; };
        if (std::any_of(places.begin(), places.end(), samePath) || std::any_of(kept.begin(), kept.end(), samePath))
            continue;
        kept.push_back(std::move(v));
    }

    // A volume without a name of its own goes by its last folder, as file
    // managers name it ("/mnt/backup/" is "backup"), or by its whole path
    // where that would give two places one name.
    const auto lastFolder = [](const std::string& path) {
        const std::string_view p(path.data(), path.size() - 1);  // without the trailing "/"
        return std::string(p.substr(p.find_last_of('/') + 1));
    };
    std::vector<std::string> names;  // the fixed places' and every volume's, as named so far
    for (const CSelDirPlace& p : places)
        names.push_back(p.name);
    for (const CSelDirPlace& v : kept)
        names.push_back(v.name.empty() ? lastFolder(v.path) : v.name);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        CSelDirPlace& v = kept[i];
        if (!v.name.empty())
            continue;
        const std::string& name = names[places.size() + i];
        const bool unique = !name.empty() && std::count(names.begin(), names.end(), name) == 1;
        v.name = unique ? name : v.path;
    }
    // By the name shown, as the folders are; the same name by path.
    std::sort(kept.begin(), kept.end(), [](const CSelDirPlace& a, const CSelDirPlace& b) {
        if (a.name != b.name)
            return NameBefore(a.name, b.name);
        return a.path < b.path;
    });
    for (CSelDirPlace& v : kept)
        places.push_back(std::move(v));
    return places;
}

std::string CSelDirModel::PlaceEntry(std::size_t i) const
{
    return i < m_places.size() ? "[-" + m_places[i].name + "-]" : std::string();
}

void CSelDirModel::Open(std::string_view start, std::string_view fallback)
{
    const std::string fallbackDir = NormalizeDirPath(fallback, {});
    std::string dir = start.empty() ? fallbackDir : NormalizeDirPath(start, fallbackDir);
    if (!dir.empty() && Select(dir))
        return;
    dir = fallbackDir;
    if (!dir.empty() && Select(dir))
        return;
    Select({});
}

bool CSelDirModel::Select(std::string dir)
{
    m_strDir = std::move(dir);
    m_dirNames.clear();
    m_fileEntries.clear();
    m_bListed = false;
    if (!m_strDir.empty()) {
        std::error_code ec;
        fs::directory_iterator it(m_strDir, ec);
        m_bListed = !ec;
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code typeEc;
            std::string name = it->path().filename().string();
            // The index builder's own folders and temporary files are no
            // place for an index: a generation folder has no kplindex.ini.
            if (it->is_directory(typeEc)) {  // follows links
                if (!IsIndexBuilderEntry(name, true))
                    m_dirNames.push_back(std::move(name));
            } else if (it->is_regular_file(typeEc)) {
                if (!IsIndexBuilderEntry(name, false))
                    m_fileEntries.push_back(std::move(name));
            }
        }
        if (ec) {  // the listing broke off: show nothing rather than a part
            m_bListed = false;
            m_dirNames.clear();
            m_fileEntries.clear();
        }
    }
    std::sort(m_dirNames.begin(), m_dirNames.end(), NameBefore);
    std::sort(m_fileEntries.begin(), m_fileEntries.end(), NameBefore);
    // The way back up is offered also where the folder cannot be read.
    if (!m_strDir.empty() && m_strDir != "/")
        m_dirNames.insert(m_dirNames.begin(), "..");
    m_dirEntries.clear();
    for (const std::string& name : m_dirNames)
        m_dirEntries.push_back("[" + name + "]");
    return m_bListed;
}

bool CSelDirModel::OpenDirEntry(std::size_t row)
{
    if (row >= m_dirNames.size())
        return false;
    const std::string& name = m_dirNames[row];
    std::string dir = m_strDir;
    if (name == ".." && row == 0 && dir != "/") {
        dir.pop_back();                          // the trailing "/"
        dir.erase(dir.find_last_of('/') + 1);    // up to the parent's "/"
    } else {
        dir += name + "/";
    }
    Select(std::move(dir));
    return true;
}

bool CSelDirModel::OpenPlace(std::size_t i)
{
    if (i >= m_places.size())
        return false;
    Select(m_places[i].path);
    return true;
}

}  // namespace tabrel
