// zelvar-artwork: draws the front panel's bitmaps with cairo.
//
//   zelvar-artwork OUTPUT_DIR [FILE.png ...]   write all (or the named) bitmaps
//   zelvar-artwork --list                      name, size and frames of each
//
// The output depends on nothing but this program and the cairo, pixman and
// zlib it runs on: fixed seeds, no clock, no fonts. Each file is written
// under a temporary name and renamed, so an interrupted run never leaves a
// truncated bitmap for the build to embed.
#include "ArtworkCatalog.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using zelvar::artwork::ArtworkEntry;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zelvar-artwork OUTPUT_DIR [FILE.png ...]\n"
                         "       zelvar-artwork --list\n");
    return 2;
}

bool writeEntry(const ArtworkEntry& entry, const fs::path& directory)
{
    const auto surface = entry.render();
    if (surface.width() != entry.width || surface.height() != entry.height)
    {
        std::fprintf(stderr, "zelvar-artwork: %s came out %d x %d instead of %d x %d\n", entry.fileName.c_str(),
                     surface.width(), surface.height(), entry.width, entry.height);
        return false;
    }
    const fs::path target = directory / entry.fileName;
    const fs::path temporary = directory / (entry.fileName + ".part");
    std::string error;
    if (!surface.writePng(temporary.string(), error))
    {
        std::fprintf(stderr, "zelvar-artwork: cannot write %s: %s\n", temporary.string().c_str(), error.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec)
    {
        std::fprintf(stderr, "zelvar-artwork: cannot rename %s to %s: %s\n", temporary.string().c_str(),
                     target.string().c_str(), ec.message().c_str());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string first = argv[1];
    if (first == "--list")
    {
        for (const auto& entry : zelvar::artwork::artworkCatalog())
            std::printf("%s %d %d %d\n", entry.fileName.c_str(), entry.width, entry.height, entry.frames);
        return 0;
    }
    if (!first.empty() && first[0] == '-')
        return usage();

    std::vector<const ArtworkEntry*> selected;
    if (argc == 2)
    {
        for (const auto& entry : zelvar::artwork::artworkCatalog())
            selected.push_back(&entry);
    }
    else
    {
        for (int i = 2; i < argc; ++i)
        {
            const auto* entry = zelvar::artwork::findArtwork(argv[i]);
            if (!entry)
            {
                std::fprintf(stderr, "zelvar-artwork: no bitmap named %s (see --list)\n", argv[i]);
                return 2;
            }
            selected.push_back(entry);
        }
    }

    const fs::path directory = first;
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec)
    {
        std::fprintf(stderr, "zelvar-artwork: cannot create %s: %s\n", directory.string().c_str(), ec.message().c_str());
        return 1;
    }
    try
    {
        for (const auto* entry : selected)
            if (!writeEntry(*entry, directory))
                return 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zelvar-artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
