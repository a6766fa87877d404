/*
 * Finds where the state lives and reads, replaces and sets aside that file. `read` refuses files
 * above a size cap, `write` creates the folder and hands the bytes to the atomic writer, and
 * `moveAside` renames the file to the first free ".corrupt" name.
 */
#include "live/StateFile.h"

#include "host/AtomicFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelvar::live {

namespace fs = std::filesystem;

namespace {

// The largest state the plug-in writes is a few kilobytes; anything far
// beyond that is not one of ours.
constexpr std::uintmax_t kMaxStateBytes = 16u << 20;

} // namespace

std::string defaultStatePath()
{
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (config && *config && fs::path(config).is_absolute())
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        return {};
    return (base / "zelvar" / "live.state").string();
}

std::optional<std::vector<std::uint8_t>> StateFile::read(std::string& error) const
{
    error.clear();
    std::error_code ec;
    // A missing file returns nullopt with `error` left empty, which callers treat as "no state
    // yet".
    if (!fs::exists(path_, ec))
        return std::nullopt;
    const auto size = fs::file_size(path_, ec);
    // The cap is 16 << 20 = 16,777,216 bytes.
    if (ec || size > kMaxStateBytes)
    {
        error = ec ? "cannot read '" + path_ + "': " + ec.message() : "'" + path_ + "' is far too large to be a state";
        return std::nullopt;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in)
    {
        error = "cannot read '" + path_ + "'";
        return std::nullopt;
    }
    // Reads to end of stream; reaching the end sets eof and fail, so only `bad` marks a real read
    // error.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = "cannot read '" + path_ + "'";
        return std::nullopt;
    }
    return bytes;
}

bool StateFile::write(const std::vector<std::uint8_t>& bytes, std::string& error) const
{
    std::error_code ec;
    const fs::path folder = fs::path(path_).parent_path();
    // A bare file name has an empty parent, so there is no folder to create.
    if (!folder.empty())
        fs::create_directories(folder, ec);
    if (ec)
    {
        error = "cannot create '" + folder.string() + "': " + ec.message();
        return false;
    }
    return host::writeFileAtomically(path_, bytes, error);
}

std::optional<std::string> StateFile::moveAside(std::string& error) const
{
    std::error_code ec;
    std::string aside = path_ + ".corrupt";
    // Tries ".corrupt", then ".corrupt-2", ".corrupt-3" and so on, up to ".corrupt-999".
    for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n)
        aside = path_ + ".corrupt-" + std::to_string(n);
    fs::rename(path_, aside, ec);
    if (ec)
    {
        error = "cannot move '" + path_ + "' aside: " + ec.message();
        return std::nullopt;
    }
    return aside;
}

} // namespace zelvar::live
