/*
 * Writes a file by putting the bytes in a sibling "<path>.part" file and renaming it over the
 * target. writeFileAtomically calls writeAndSync on the temporary, then renames it, then calls
 * syncFolder on the target's folder. If either the write or the rename fails, it removes the
 * temporary before returning false. On POSIX the bytes are fsynced before the rename and the
 * folder is fsynced after it. The Windows branch only writes through an ofstream and leaves the
 * folder alone.
 */
#include "host/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zelvar::host {

namespace {

#ifndef _WIN32
bool writeAndSync(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // O_TRUNC makes a stale .part left by an earlier failed run start empty rather than keep old
    // trailing bytes; the 0644 mode is further masked by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size())
    {
        // write may take fewer bytes than asked, so the loop resumes at `done` until the whole
        // vector is out; EINTR retries without advancing, and a zero return counts as failure so
        // the loop cannot spin.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // close is attempted even when fsync failed, and the result is true only if both succeeded.
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// The rename itself reaches the disk with the folder.
void syncFolder(const std::filesystem::path& folder)
{
    // parent_path of a bare name such as "state.bin" is empty, which means the current directory,
    // hence "."; failures are ignored because the rename has already happened.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
#else
bool writeAndSync(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

void syncFolder(const std::filesystem::path&) {}
#endif

} // namespace

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    // "state.bin" becomes "state.bin.part" in the same folder, so the rename below stays within
    // one filesystem.
    const fs::path temporary = target.string() + ".part";
    std::error_code ec;
    if (!writeAndSync(temporary.string(), bytes))
    {
        error = "cannot write '" + temporary.string() + "': " + std::strerror(errno);
        // The error_code overload never throws, and a temporary that was never created is not an
        // error here.
        fs::remove(temporary, ec);
        return false;
    }
    // rename replaces an existing target in one step, so a reader sees either the old file or the
    // new one.
    fs::rename(temporary, target, ec);
    if (ec)
    {
        error = "cannot replace '" + path + "': " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

} // namespace zelvar::host
