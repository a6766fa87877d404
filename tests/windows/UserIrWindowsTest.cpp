// A player's impulse response on Windows: read from a Windows path (drive
// letter, either separator, names outside the ANSI code page) through the
// Windows builds of libsndfile and libsamplerate, and prepared for the
// engine; and the one format those builds lack, named as such.
#include "userir/BandPower.h"
#include "userir/ImpulseFile.h"
#include "userir/ImpulsePreparation.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvar::userir;

namespace {

// "Kabinett Ωmega Žluť" and "4×12 ørken.wav" (UTF-8).
const std::string kFolder = "Kabinett \xCE\xA9mega \xC5\xBDlu\xC5\xA5";
const std::string kName = "4\xC3\x97" "12 \xC3\xB8rken.wav";

std::vector<float> response(int frames, double scale)
{
    std::vector<float> h(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        h[static_cast<size_t>(i)] = static_cast<float>(scale * std::exp(-i / 2000.0) * std::sin(0.05 * i + 1.0));
    return h;
}

// Writes a stereo response through libsndfile's UTF-16 entry; returns the
// file's UTF-8 path (under drive Z:, with forward slashes).
std::string writeStereo(int format, int rate, const std::vector<float>& left, const std::vector<float>& right)
{
    const fs::path folder = fs::u8path(ZELVAR_USERIR_FOLDER) / fs::u8path(kFolder);
    fs::create_directories(folder);
    const fs::path file = folder / fs::u8path(kName);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* sound = sf_wchar_open(file.c_str(), SFM_WRITE, &info);
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    std::vector<float> interleaved;
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    sf_writef_float(sound, interleaved.data(), static_cast<sf_count_t>(left.size()));
    sf_close(sound);
    return std::string(ZELVAR_USERIR_FOLDER) + "/" + kFolder + "/" + kName;
}

TEST(WindowsUserIr, ReadsAWavFromAWindowsPathAndPreparesIt)
{
    const std::vector<float> left = response(19200, 0.5);
    const std::vector<float> right = response(19200, 0.25);
    const std::string path = writeStereo(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, left, right);
    ASSERT_EQ(path.rfind("Z:/", 0), 0u) << path;
    std::string backslashed = path;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');

    for (const std::string& name : {path, backslashed})
    {
        ImpulseFile file;
        std::string error;
        ASSERT_TRUE(readImpulseFile(name, file, error)) << error;
        EXPECT_EQ(file.name, kName);
        EXPECT_EQ(file.sampleRate, 96000);
        ASSERT_EQ(file.channelCount(), 2);
        ASSERT_EQ(file.length(), 19200);
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_NEAR(file.channels[0][i], left[i], 1.0 / 8388608.0);
            ASSERT_NEAR(file.channels[1][i], right[i], 1.0 / 8388608.0);
        }

        const double reference = 0.37;
        PreparedImpulse prepared;
        ASSERT_TRUE(prepareImpulse(file, 48000, reference, prepared, error)) << error;
        ASSERT_EQ(prepared.length(), 9600);
        double mean = 0.0;
        for (const auto& channel : prepared.channels)
            mean += 0.5 * bandPower(channel.data(), prepared.length(), 48000);
        EXPECT_NEAR(10 * std::log10(mean / reference), 0.0, 0.1);
    }
}

TEST(WindowsUserIr, RefusesMissingFilesAndFoldersByTheirWindowsNames)
{
    const std::string folder = std::string(ZELVAR_USERIR_FOLDER) + "/" + kFolder;
    fs::create_directories(fs::u8path(folder));
    ImpulseFile file;
    std::string error;
    EXPECT_FALSE(readImpulseFile(folder, file, error));
    EXPECT_EQ(error, "cannot load '" + kFolder + "': is a folder");
    EXPECT_FALSE(readImpulseFile(folder + "\\missing " + kName, file, error));
    EXPECT_EQ(error, "cannot load 'missing " + kName + "': no such file");
}

// This build of libsndfile has no FLAC decoder: a FLAC file is named as
// such, from a path and from memory.
TEST(WindowsUserIr, FlacIsNamedAsUnreadableInThisBuild)
{
    std::vector<char> bytes = {'f', 'L', 'a', 'C', 0, 0, 0, 34};
    bytes.resize(42 + 64, 0);
    const std::string expected = "cannot load 'cab.flac': is a FLAC file, which this build cannot read (use WAV or AIFF)";
    ImpulseFile file;
    std::string error;
    EXPECT_FALSE(readImpulseMemory(bytes.data(), bytes.size(), "C:\\IRs\\cab.flac", file, error));
    EXPECT_EQ(error, expected);

    const fs::path path = fs::u8path(ZELVAR_USERIR_FOLDER) / "cab.flac";
    fs::create_directories(path.parent_path());
    {
        FILE* out = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
    EXPECT_FALSE(readImpulseFile(path.u8string(), file, error));
    EXPECT_EQ(error, expected);
}

// AIFF and the WAV variants are built in.
TEST(WindowsUserIr, ReadsAiffAndFloatWav)
{
    for (const int format : {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT})
    {
        const std::string path = writeStereo(format, 44100, response(4410, 0.5), response(4410, 0.5));
        ImpulseFile file;
        std::string error;
        ASSERT_TRUE(readImpulseFile(path, file, error)) << error;
        EXPECT_EQ(file.length(), 4410);
        EXPECT_EQ(file.sampleRate, 44100);
    }
}

} // namespace
