/*
 * Replaces files by writing a temporary file in the target's folder and renaming it over the
 * target. WriteFileAtomically first follows symbolic links to the real file. It then copies that
 * file's permissions, writes, optionally syncs, closes, and renames. ReplaceFileNoFollow skips
 * both the link walk and the permission copy. The smaller helpers cover folder sync, SIGXFSZ, and
 * a per-process tag.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabrel {

namespace {
// The file a write to `path` must replace: a symbolic link is written
// through to the file it names, so the link itself stays.
std::string WriteTarget(const std::string& path)
{
    std::string target = path;
    // At most 40 links are followed; a longer chain, including any loop, returns an empty string,
    // which the caller refuses.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        // The walk stops at the first path that is missing or is not a link, so a link to a file
        // that does not exist yet gives the path where the write will create it.
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        // A link's st_size is the length of its target, but some filesystems report 0, hence the
        // 4096 fallback.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return target;
        link.resize(static_cast<std::size_t>(n));
        const std::filesystem::path next(link);
        // A relative target is resolved against the link's own folder: a link /a/b pointing to c
        // gives /a/c.
        target = next.is_absolute() ? link : (std::filesystem::path(target).parent_path() / next).string();
    }
    return {};  // a chain of links that never ends in a file
}
}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, SyncMode sync)
{
    const std::string targetPath = WriteTarget(path);
    if (targetPath.empty())
        return false;
    const std::filesystem::path target(targetPath);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // The temporary file lives in the same folder so the rename stays on one filesystem. mkstemp
    // overwrites the XXXXXX in place, which is why the buffer must be writable.
    std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;

    bool ok = true;
    struct stat old {};
    if (::stat(targetPath.c_str(), &old) == 0) {
        // 07777 keeps the setuid, setgid and sticky bits as well as the permission bits.
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else {
        // A new file gets the usual permissions, not the temporary file's 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The umask can only be read by setting it, so it is set to 0 and restored at once.
        ok = ::fchmod(fd, 0666 & ~mask) == 0;
    }
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress counts as failure instead of looping forever.
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ok = ok && (sync == SyncMode::None || ::fsync(fd) == 0);
    // The file descriptor is closed even after a failure; a failing close can also report a
    // delayed write error.
    ok = (::close(fd) == 0) && ok;
    // The rename comes only after the content is complete and closed, so the target is never seen
    // half written.
    ok = ok && ::rename(tmpl.c_str(), targetPath.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable.
    if (sync == SyncMode::FileAndFolder)
        SyncFolder(folder.string());
    return true;
}

bool ReplaceFileNoFollow(const std::string& path, std::string_view content)
{
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());  // O_CREAT|O_EXCL: a fresh file, never a link's target
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;  // renames over a link, not through it
    if (!ok)
        ::unlink(tmpl.c_str());
    return ok;
}

void SyncFolder(const std::string& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void IgnoreFileSizeSignal()
{
    // With SIGXFSZ ignored, write fails with EFBIG instead, which the write loops treat as
    // failure.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::string ProcessTag()
{
    return std::to_string(::getpid());
}

}  // namespace tabrel
