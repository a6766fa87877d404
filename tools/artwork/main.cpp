// zelvar-artwork: draws the front panel's bitmaps with cairo.
//
//   zelvar-artwork [--scale S] OUTPUT_DIR [FILE.png ...]
//                                write all (or the named) bitmaps
//   zelvar-artwork --list        name, size and frames of each
//
// --scale S (0.5 .. 4; the panel uses 1.5, 2 and 3) draws the bitmaps with
// S pixels per unit and names them "name@Sx.png"; without it (or at 1)
// they are the 1x bitmaps under their own names.
//
// The output depends on nothing but this program and the cairo, pixman and
// zlib it runs on: fixed seeds, no clock, no fonts. Each file is written
// under a temporary name and renamed, so an interrupted run never leaves a
// truncated bitmap for the build to embed.
#include "ArtworkCatalog.h"

#include <cstdio>
#include <cstdlib>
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
    std::fprintf(stderr, "usage: zelvar-artwork [--scale S] OUTPUT_DIR [FILE.png ...]\n"
                         "       zelvar-artwork --list\n"
                         "S is a number from 0.5 to 4 (1 when not given)\n");
    return 2;
}

// The scale argument: a plain number in the accepted range, else 0.
double parseScale(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0.5 && value <= 4.0))
        return 0.0;
    return value;
}

bool writeEntry(const ArtworkEntry& entry, double scale, const fs::path& directory)
{
    const auto surface = entry.render(scale);
    const std::string fileName = zelvar::artwork::scaledFileName(entry.fileName, scale);
    if (surface.width() != entry.pixelWidth(scale) || surface.height() != entry.pixelHeight(scale))
    {
        std::fprintf(stderr, "zelvar-artwork: %s came out %d x %d instead of %d x %d\n", fileName.c_str(),
                     surface.width(), surface.height(), entry.pixelWidth(scale), entry.pixelHeight(scale));
        return false;
    }
    const fs::path target = directory / fileName;
    const fs::path temporary = directory / (fileName + ".part");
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
    std::string first = argv[1];
    double scale = 1.0;
    int firstFile = 2;
    if (first == "--scale")
    {
        if (argc < 4)
            return usage();
        scale = parseScale(argv[2]);
        if (scale == 0.0)
        {
            std::fprintf(stderr, "zelvar-artwork: the scale must be a number from 0.5 to 4, not %s\n", argv[2]);
            return 2;
        }
        first = argv[3];
        firstFile = 4;
    }
    if (first == "--list" && firstFile == 2)
    {
        for (const auto& entry : zelvar::artwork::artworkCatalog())
            std::printf("%s %d %d %d\n", entry.fileName.c_str(), entry.width, entry.height, entry.frames);
        return 0;
    }
    if (!first.empty() && first[0] == '-')
        return usage();

    std::vector<const ArtworkEntry*> selected;
    if (argc == firstFile)
    {
        for (const auto& entry : zelvar::artwork::artworkCatalog())
            selected.push_back(&entry);
    }
    else
    {
        for (int i = firstFile; i < argc; ++i)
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
            if (!writeEntry(*entry, scale, directory))
                return 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zelvar-artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
