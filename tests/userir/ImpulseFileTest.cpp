// Reading a player's impulse response: every format, rate, channel count and
// length that loads, with its samples as written, through a path and
// through memory alike; and every kind of faulty file, each refused with
// its one line.
#include "UserIrFiles.h"

#include "userir/ImpulseFile.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>

using namespace userir_test;
using zelvar::userir::ImpulseFile;
using zelvar::userir::readImpulseFile;
using zelvar::userir::readImpulseMemory;

namespace {

// How far a sample may come back from what was written: the format's step.
double quantum(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_16: return 1.0 / 32768.0;
    case SF_FORMAT_PCM_24: return 1.0 / 8388608.0;
    default: return 1e-7; // 32-bit integers and floats, read as float
    }
}

struct GoodCase
{
    const char* label;
    int format;
    int rate;
    int channels;
    int64_t frames;
};

std::ostream& operator<<(std::ostream& out, const GoodCase& c)
{
    return out << c.label;
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

const GoodCase kGoodCases[] = {
    // every rate, at the two ends of the limit too
    {"rate_8000", kWav16, 8000, 1, 2048},
    {"rate_22050", kWav16, 22050, 1, 2048},
    {"rate_44100", kWav16, 44100, 1, 2048},
    {"rate_48000", kWav16, 48000, 1, 2048},
    {"rate_88200", kWav16, 88200, 1, 2048},
    {"rate_96000", kWav16, 96000, 1, 2048},
    {"rate_192000", kWav16, 192000, 1, 2048},
    {"rate_384000", kWav16, 384000, 1, 2048},
    // every sample format and container, stereo, half a second
    {"wav_pcm16", kWav16, 48000, 2, 24000},
    {"wav_pcm24", kWav24, 48000, 2, 24000},
    {"wav_pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 48000, 2, 24000},
    {"wav_float", kWavFloat, 48000, 2, 24000},
    {"wav_double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 2, 24000},
    {"wavex_pcm24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 2, 24000},
    {"wavex_float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 96000, 2, 48000},
    {"aiff_pcm16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, 22050},
    {"aiff_pcm24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2, 22050},
    {"aiff_float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100, 2, 22050},
    {"flac_16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 22050},
    {"flac_24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 48000},
    // more channels than two: the first two
    {"mono", kWav24, 44100, 1, 2048},
    {"mono_odd_byte_count", kWav24, 44100, 1, 2049},
    {"four_channels_wav", kWav24, 44100, 4, 2048},
    {"four_channels_wavex", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 48000, 4, 2048},
    {"four_channels_flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 88200, 4, 2048},
    // lengths, up to the limit
    {"one_sample_mono", kWav16, 8000, 1, 1},
    {"one_sample_stereo", kWavFloat, 192000, 2, 1},
    {"ten_seconds_48k", kWav16, 48000, 1, 480000},
    {"ten_seconds_stereo_96k", kWav24, 96000, 2, 960000},
};

class GoodFile : public ::testing::TestWithParam<GoodCase>
{
};

// Each written file loads with its rate, its first two channels' samples
// as written, its channel count and a note when channels were left out;
// the same bytes from memory load identically.
TEST_P(GoodFile, LoadsAsWritten)
{
    const GoodCase& c = GetParam();
    TempFolder folder;
    Planar written;
    for (int ch = 0; ch < c.channels; ++ch)
        written.push_back(cabinetLike(c.frames, static_cast<uint32_t>(ch + 1)));
    const std::string path = folder.file(std::string(c.label) + ".snd");
    writeSound(path, c.format, c.rate, written);

    ImpulseFile loaded;
    std::string error;
    ASSERT_TRUE(readImpulseFile(path, loaded, error)) << error;
    EXPECT_EQ(loaded.name, std::string(c.label) + ".snd");
    EXPECT_EQ(loaded.sampleRate, c.rate);
    EXPECT_EQ(loaded.fileChannels, c.channels);
    ASSERT_EQ(loaded.channelCount(), std::min(c.channels, 2));
    ASSERT_EQ(loaded.length(), c.frames);
    EXPECT_EQ(loaded.trimmedFrames, 0);
    double worst = 0.0;
    for (int ch = 0; ch < loaded.channelCount(); ++ch)
        for (int64_t i = 0; i < c.frames; ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(loaded.channels[static_cast<size_t>(ch)][static_cast<size_t>(i)]) -
                                              written[static_cast<size_t>(ch)][static_cast<size_t>(i)]));
    EXPECT_LE(worst, quantum(c.format));
    if (c.channels > 2)
        EXPECT_EQ(loaded.notes, std::vector<std::string>{"used the first 2 of 4 channels"});
    else
        EXPECT_TRUE(loaded.notes.empty());

    const std::vector<char> bytes = fileBytes(path);
    ImpulseFile fromMemory;
    ASSERT_TRUE(readImpulseMemory(bytes.data(), bytes.size(), "stored/" + loaded.name, fromMemory, error)) << error;
    EXPECT_EQ(fromMemory.name, loaded.name);
    EXPECT_EQ(fromMemory.sampleRate, loaded.sampleRate);
    EXPECT_EQ(fromMemory.fileChannels, loaded.fileChannels);
    EXPECT_EQ(fromMemory.channels, loaded.channels);
}

INSTANTIATE_TEST_SUITE_P(UserIr, GoodFile, ::testing::ValuesIn(kGoodCases),
                         [](const auto& param) { return std::string(param.param.label); });

// ---- refused files ----

struct BadCase
{
    const char* label;
    std::function<void(const std::string& path)> make;
    const char* reason; // after "cannot load 'NAME': "
    bool fromMemoryToo;
};

std::ostream& operator<<(std::ostream& out, const BadCase& c)
{
    return out << c.label;
}

void wavWith(const std::string& path, int format, int rate, const std::vector<double>& samples)
{
    writeSound(path, format, rate, Planar{samples});
}

std::vector<double> withSampleAt(std::vector<double> h, size_t at, double value)
{
    h[at] = value;
    return h;
}

// The first `bytes` bytes of a 0.5 s 16-bit WAV.
void cutWav(const std::string& path, size_t bytes)
{
    wavWith(path, kWav16, 48000, cabinetLike(24000));
    std::vector<char> data = fileBytes(path);
    data.resize(std::min(bytes, data.size()));
    writeBytes(path, data);
}

const BadCase kBadCases[] = {
    {"empty_file", [](const std::string& p) { writeBytes(p, {}); }, "not an audio file", true},
    {"text", [](const std::string& p) { const std::string t = "RIFF? no: a cabinet I liked\n"; writeBytes(p, {t.begin(), t.end()}); },
     "not an audio file", true},
    {"garbage",
     [](const std::string& p) {
         std::vector<char> bytes(4096);
         uint32_t s = 12345;
         for (char& b : bytes)
             b = static_cast<char>((s = s * 1664525u + 1013904223u) >> 24);
         writeBytes(p, bytes);
     },
     "not an audio file", true},
    {"header_cut_short", [](const std::string& p) { cutWav(p, 30); }, "not an audio file", true},
    {"header_but_no_samples", [](const std::string& p) { wavWith(p, kWav16, 48000, {}); }, "has no samples", true},
    {"aiff_header_but_no_samples", [](const std::string& p) { wavWith(p, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, {}); },
     "has no samples", true},
    {"header_promising_samples_it_lacks", [](const std::string& p) { cutWav(p, 44); }, "has no samples", true},
    {"silent", [](const std::string& p) { wavWith(p, kWav24, 48000, std::vector<double>(24000, 0.0)); }, "silent", true},
    {"nan_inside",
     [](const std::string& p) { wavWith(p, kWavFloat, 48000, withSampleAt(cabinetLike(24000), 1000, std::nan(""))); },
     "contains non-finite samples", true},
    {"infinity_inside",
     [](const std::string& p) {
         wavWith(p, kWavFloat, 48000, withSampleAt(cabinetLike(24000), 23999, std::numeric_limits<double>::infinity()));
     },
     "contains non-finite samples", true},
    {"nan_in_right_channel",
     [](const std::string& p) {
         writeSound(p, kWavFloat, 48000, {cabinetLike(2048), withSampleAt(cabinetLike(2048, 2), 5, std::nan(""))});
     },
     "contains non-finite samples", true},
    {"rate_4000", [](const std::string& p) { wavWith(p, kWav16, 4000, cabinetLike(2048)); },
     "sample rate 4000 Hz is outside 8 to 384 kHz", true},
    {"rate_400000", [](const std::string& p) { wavWith(p, kWav16, 400000, cabinetLike(2048)); },
     "sample rate 400000 Hz is outside 8 to 384 kHz", true},
    {"eleven_seconds", [](const std::string& p) { wavWith(p, kWav16, 48000, cabinetLike(11 * 48000)); },
     "longer than 10 s (11.0 s)", true},
    {"ten_seconds_and_one_frame", [](const std::string& p) { wavWith(p, kWav16, 48000, cabinetLike(480001)); },
     "longer than 10 s (10.00002 s)", true},
    // Silence before the response counts: the engine would have to play it.
    {"click_after_ten_and_a_half_seconds_of_silence",
     [](const std::string& p) { wavWith(p, kWav16, 22050, withSampleAt(std::vector<double>(231526, 0.0), 231525, 0.5)); },
     "longer than 10 s (10.5 s)", true},
    // A tail at -110 dB of the peak is still the response.
    {"ten_seconds_and_a_tail_above_minus_120_db",
     [](const std::string& p) {
         std::vector<double> h = cabinetLike(480000);
         h.resize(576000, 0.5 * 3.2e-6);
         wavWith(p, kWavFloat, 48000, h);
     },
     "longer than 10 s (12.0 s)", true},
    {"folder", [](const std::string& p) { fs::create_directory(fs::u8path(p)); }, "is a folder", false},
    {"missing", [](const std::string&) {}, "no such file", false},
};

class BadFile : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(BadFile, IsRefusedWithItsReason)
{
    const BadCase& c = GetParam();
    TempFolder folder;
    const std::string name = std::string(c.label) + ".wav";
    const std::string path = folder.file(name);
    c.make(path);
    const std::string expected = "cannot load '" + name + "': " + c.reason;

    ImpulseFile loaded;
    loaded.name = "left over";
    std::string error;
    EXPECT_FALSE(readImpulseFile(path, loaded, error));
    EXPECT_EQ(error, expected);
    EXPECT_TRUE(loaded.name.empty());
    EXPECT_TRUE(loaded.channels.empty());

    if (c.fromMemoryToo)
    {
        const std::vector<char> bytes = fileBytes(path);
        error.clear();
        EXPECT_FALSE(readImpulseMemory(bytes.data(), bytes.size(), name, loaded, error));
        EXPECT_EQ(error, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(UserIr, BadFile, ::testing::ValuesIn(kBadCases),
                         [](const auto& param) { return std::string(param.param.label); });

TEST(UserIrFile, NoBytesAtAllIsNotAnAudioFile)
{
    ImpulseFile loaded;
    std::string error;
    EXPECT_FALSE(readImpulseMemory(nullptr, 100, "C:/ir/none.wav", loaded, error));
    EXPECT_EQ(error, "cannot load 'none.wav': not an audio file");
}

// ---- the trailing silence ----

// Ten seconds of response followed by two of silence, or of a tail below
// -120 dB of the peak, load as the ten seconds.
TEST(UserIrFile, TrailingSilenceIsCutBeforeTheLengthIsChecked)
{
    TempFolder folder;
    const std::vector<double> response = cabinetLike(480000);
    const double peak = 0.5;
    for (const double tail : {0.0, peak * 0.9e-6, -peak * 0.3e-6})
    {
        std::vector<double> h = response;
        h.resize(576000, tail);
        const std::string path = folder.file("tail.wav");
        writeSound(path, kWavFloat, 48000, Planar{h});
        ImpulseFile loaded;
        std::string error;
        ASSERT_TRUE(readImpulseFile(path, loaded, error)) << error << " (tail " << tail << ")";
        EXPECT_EQ(loaded.length(), 480000);
        EXPECT_EQ(loaded.trimmedFrames, 96000);
        EXPECT_DOUBLE_EQ(loaded.seconds(), 10.0);
        EXPECT_FLOAT_EQ(loaded.channels[0].back(), static_cast<float>(response.back()));
    }
}

// A stereo file is cut where its last audible frame is on either side; the
// peak that sets the threshold may be on either side too.
TEST(UserIrFile, StereoIsCutAtTheLastFrameAudibleOnEitherSide)
{
    TempFolder folder;
    std::vector<double> left(3000, 0.0);
    std::vector<double> right(3000, 0.0);
    left[0] = 0.001;
    right[10] = 0.8;             // the peak, on the right
    left[2047] = 0.8 * 2e-6;     // the last audible frame, on the left
    right[2500] = 0.8 * 0.5e-6;  // below -120 dB: silence
    const std::string path = folder.file("stereo.wav");
    writeSound(path, kWavFloat, 44100, {left, right});
    ImpulseFile loaded;
    std::string error;
    ASSERT_TRUE(readImpulseFile(path, loaded, error)) << error;
    EXPECT_EQ(loaded.length(), 2048);
    EXPECT_EQ(loaded.trimmedFrames, 3000 - 2048);
}

// ---- files cut short ----

// A download cut short in the samples loads what it holds and says so; so
// does a FLAC stream cut in the middle.
TEST(UserIrFile, FileCutShortLoadsWhatItHoldsWithANote)
{
    TempFolder folder;
    const std::vector<double> h = cabinetLike(24000);
    for (const int format : {kWav16, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, SF_FORMAT_FLAC | SF_FORMAT_PCM_16})
    {
        SCOPED_TRACE(format);
        const std::string path = folder.file("cut.snd");
        writeSound(path, format, 48000, Planar{h});
        std::vector<char> bytes = fileBytes(path);
        bytes.resize(bytes.size() / 2);
        writeBytes(path, bytes);

        ImpulseFile loaded;
        std::string error;
        ASSERT_TRUE(readImpulseFile(path, loaded, error)) << error;
        EXPECT_GT(loaded.length(), 2000);
        EXPECT_LT(loaded.length(), 24000);
        for (int i = 0; i < loaded.length(); ++i)
            ASSERT_NEAR(loaded.channels[0][static_cast<size_t>(i)], h[static_cast<size_t>(i)], quantum(format)) << i;
        ASSERT_EQ(loaded.notes.size(), 1u);
        EXPECT_EQ(loaded.notes[0].rfind("the file is shorter than its header says", 0), 0u) << loaded.notes[0];
    }
}

// A whole file whose other sizes are loose (a RIFF or FORM size a little
// off, bytes after the last chunk) is no file cut short: no note.
TEST(UserIrFile, LooseSizesInAWholeFileGiveNoNote)
{
    TempFolder folder;
    const std::vector<double> h = cabinetLike(4801);
    for (const int format : {kWav16, kWav24, SF_FORMAT_AIFF | SF_FORMAT_PCM_16})
        for (const int change : {0, 1, 2})
        {
            SCOPED_TRACE(::testing::Message() << format << " change " << change);
            const std::string path = folder.file("loose.snd");
            writeSound(path, format, 48000, Planar{h});
            std::vector<char> bytes = fileBytes(path);
            const size_t sizeByte = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV ? 4 : 7; // low byte of the size
            if (change == 1)
                bytes[sizeByte] = static_cast<char>(bytes[sizeByte] + 2);
            else if (change == 2)
                bytes.insert(bytes.end(), 100, 'x');
            writeBytes(path, bytes);
            ImpulseFile loaded;
            std::string error;
            ASSERT_TRUE(readImpulseFile(path, loaded, error)) << error;
            EXPECT_EQ(loaded.length(), 4801);
            EXPECT_TRUE(loaded.notes.empty()) << loaded.notes[0];
        }
}

// ---- names ----

TEST(UserIrFile, NamesOutsideAsciiWork)
{
    TempFolder folder;
    const std::string name = "Kabinett Ü 4×12 — ørken.wav";
    fs::create_directories(folder.path() / fs::u8path("Mappe ß"));
    const std::string path = folder.file("Mappe ß/" + name);
    writeSound(path, kWav24, 48000, Planar{cabinetLike(2048)});
    ImpulseFile loaded;
    std::string error;
    ASSERT_TRUE(readImpulseFile(path, loaded, error)) << error;
    EXPECT_EQ(loaded.name, name);
    EXPECT_FALSE(readImpulseFile(folder.file("Mappe ß/" + name + "x"), loaded, error));
    EXPECT_EQ(error, "cannot load '" + name + "x': no such file");
}

// ---- no shared state ----

// Loads on two threads at once, good and refused ones, give what they give
// alone.
TEST(UserIrFile, ThreadsReadIndependently)
{
    TempFolder folder;
    const std::string good = folder.file("good.flac");
    writeSound(good, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, {cabinetLike(20000), cabinetLike(20000, 2)});
    const std::vector<char> goodBytes = fileBytes(good);
    const std::string text = "not audio at all";
    ImpulseFile expected;
    std::string error;
    ASSERT_TRUE(readImpulseMemory(goodBytes.data(), goodBytes.size(), "good.flac", expected, error));

    auto work = [&](int& mismatches) {
        for (int round = 0; round < 20; ++round)
        {
            ImpulseFile loaded;
            std::string reason;
            if (!readImpulseMemory(goodBytes.data(), goodBytes.size(), "good.flac", loaded, reason) ||
                loaded.channels != expected.channels)
                ++mismatches;
            if (readImpulseMemory(text.data(), text.size(), "text.wav", loaded, reason) ||
                reason != "cannot load 'text.wav': not an audio file")
                ++mismatches;
            if (!readImpulseFile(good, loaded, reason) || loaded.channels != expected.channels)
                ++mismatches;
        }
    };
    int first = 0;
    int second = 0;
    std::thread other(work, std::ref(second));
    work(first);
    other.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

} // namespace
