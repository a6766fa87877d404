// Files for the user impulse tests: written with libsndfile into a folder
// of the test's own that is removed afterwards, and the signals they hold.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace userir_test {

namespace fs = std::filesystem;

// A folder under the system's temporary folder, new for each test.
class TempFolder
{
public:
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("zelvar-userir-") + std::to_string(::getpid()) + "-" +
                           (info ? std::string(info->test_suite_name()) + "-" + info->name() : std::string("x"));
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = fs::temp_directory_path() / name;
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (m_path / fs::u8path(name)).u8string(); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Planar samples: channels[c][frame].
using Planar = std::vector<std::vector<double>>;

// Writes `channels` at `rate` in `format` (SF_FORMAT_*); fails the test when
// libsndfile cannot.
inline void writeSound(const std::string& path, int format, int rate, const Planar& channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr) << " (" << path << ")";
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<double> interleaved(frames * channels.size());
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels.size(); ++c)
            interleaved[i * channels.size() + c] = channels[c][i];
    EXPECT_EQ(sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(frames)),
              static_cast<sf_count_t>(frames));
    sf_close(file);
}

inline std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(fs::u8path(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A response like a miked cabinet's in shape: decaying noise with a
// resonance, reproducible, peaking near 0.5, and still at about -40 dB of
// its start at its last sample, so that nothing of it counts as trailing
// silence. `seed` tells channels apart.
inline std::vector<double> cabinetLike(int64_t frames, uint32_t seed = 1)
{
    std::vector<double> h(static_cast<size_t>(frames));
    uint32_t state = 2463534242u ^ (seed * 2654435761u);
    double y1 = 0.0;
    double y2 = 0.0;
    for (int64_t i = 0; i < frames; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double noise = static_cast<double>(state) / 4294967296.0 - 0.5;
        const double y = 0.9 * y1 - 0.5 * y2 + noise;
        y2 = y1;
        y1 = y;
        const double decay = std::pow(0.01, static_cast<double>(i) / static_cast<double>(std::max<int64_t>(frames, 1)));
        h[static_cast<size_t>(i)] = 0.25 * y * decay;
    }
    // A first and a last sample that no sample format rounds to zero.
    if (frames > 1)
        h.back() = 0.01;
    if (frames > 0)
        h[0] = 0.5;
    return h;
}

} // namespace userir_test
