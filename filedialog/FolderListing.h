// What our own dialog shows of a folder, and the path work around it:
// subfolders first, then the files the filter lets through, each group in
// natural order ("cab 2.wav" before "cab 10.wav", case aside). Names and
// paths are the file system's bytes (UTF-8 as a rule); entries whose names
// start with '.' are left out unless every file is shown. Only folders and
// regular files count, through symbolic links; broken links, devices and
// sockets are left out.
#pragma once

#include "filedialog/FileNameFilter.h"

#include <string>
#include <vector>

namespace zelvar::filedialog {

struct FolderEntry
{
    std::string name;
    bool isFolder = false;
};

struct FolderListing
{
    std::string folder;
    std::vector<FolderEntry> entries;
    // False when the folder could not be read (missing, not a folder, no
    // permission); the entries are then empty.
    bool readable = false;
};

// `showAll` lists every file (and the hidden entries) regardless of the
// filter.
FolderListing listFolder(const std::string& folder, const FileNameFilter& filter, bool showAll);

// The folder above, or "" for the root.
std::string parentFolder(const std::string& folder);
std::string childPath(const std::string& folder, const std::string& name);
// The last element of a path ("" for the root).
std::string lastElement(const std::string& path);

// $HOME, or the password database's home of the user, or "/".
std::string homeFolder();
// Where to start for a wanted folder: the folder itself when it exists,
// else its nearest existing ancestor; the home folder for an empty or
// relative wish or when nothing of it exists. Absolute and without "." and
// ".." elements or a trailing '/'.
std::string startFolder(const std::string& wanted);

} // namespace zelvar::filedialog
