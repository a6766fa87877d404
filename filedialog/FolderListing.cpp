/*
 * Reads one folder into a listing and supplies the path helpers the dialog walks with: parent,
 * child, last element, home and start folder. Paths are normalized lexically, so links are not
 * resolved.
 */
#include "filedialog/FolderListing.h"

#include "userir/IrFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelvar::filedialog {

namespace fs = std::filesystem;

namespace {

bool isFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
}

// Absolute, without "." and ".." elements and without a trailing '/'.
std::string normalFolder(const std::string& path)
{
    std::string normal = fs::path(path).lexically_normal().string();
    // Example: "/a/./b/../c/" normalizes to "/a/c/" and loses its trailing slash, while "/" keeps
    // its only one.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

} // namespace

FolderListing listFolder(const std::string& folder, const FileNameFilter& filter, bool showAll)
{
    FolderListing listing;
    listing.folder = folder;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    // A read error, at the start or midway, gives an unreadable listing with no entries, because
    // entries are filled only at the end.
    if (error)
        return listing;
    std::vector<FolderEntry> folders, files;
    for (const fs::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
            return listing;
        const std::string name = it->path().filename().string();
        if (name.empty() || (name[0] == '.' && !showAll))
            continue;
        // The status follows links: a link to a folder is a folder.
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (statusError)
            continue;
        // Folders pass whatever the filter says; other kinds of entry are skipped.
        if (fs::is_directory(status))
            folders.push_back({name, true});
        else if (fs::is_regular_file(status) && (showAll || filter.matches(name)))
            files.push_back({name, false});
    }
    if (error)
        return listing;
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return userir::naturalLess(a.name, b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    listing.entries = std::move(folders);
    listing.entries.insert(listing.entries.end(), files.begin(), files.end());
    listing.readable = true;
    return listing;
}

std::string parentFolder(const std::string& folder)
{
    const std::string normal = normalFolder(folder);
    // Example: "/home/ana/" becomes "/home/ana" and gives "/home"; "/home" gives "/", as its slash
    // is at 0; "/" gives "".
    if (normal == "/" || normal.empty())
        return "";
    const size_t slash = normal.rfind('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : normal.substr(0, slash);
}

std::string childPath(const std::string& folder, const std::string& name)
{
    // Keeps the root from becoming "//name": "/" and "cab.wav" give "/cab.wav".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string lastElement(const std::string& path)
{
    const std::string normal = normalFolder(path);
    const size_t slash = normal.rfind('/');
    // For "/" the slash is at 0, so the element is the empty rest.
    return slash == std::string::npos ? normal : normal.substr(slash + 1);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // A HOME that is unset or relative falls through to the password database.
    if (home && home[0] == '/')
        return normalFolder(home);
    struct passwd entry{};
    struct passwd* found = nullptr;
    // getpwuid_r puts the strings of `entry` into this buffer; success needs a zero return and a
    // non-null `found`.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return normalFolder(found->pw_dir);
    return "/";
}

std::string startFolder(const std::string& wanted)
{
    if (!wanted.empty() && wanted[0] == '/')
    {
        // Climbs one level at a time until a folder exists; after "/", parentFolder gives "",
        // which ends the loop.
        for (std::string folder = normalFolder(wanted); !folder.empty(); folder = parentFolder(folder))
            if (isFolder(folder))
                return folder;
    }
    const std::string home = homeFolder();
    return isFolder(home) ? home : "/";
}

} // namespace zelvar::filedialog
