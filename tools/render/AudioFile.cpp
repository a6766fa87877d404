/*
 * Moves audio between files and planar float buffers through libsndfile. readAudioFile checks the
 * path, opens the file and rejects bad headers, truncation and non-finite samples, then
 * de-interleaves 4096-frame blocks into one vector per channel. writeAudioFile picks the format
 * from the extension with formatForPath, interleaves the same sized blocks into a hidden temporary
 * file in the target folder, and renames it over the target only after a complete write. The
 * SndFile guard closes a handle on every early return.
 */
#include "tools/render/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace zelvar::render {

namespace {

// Returns the extension with its dot, in lower case: "Take.WAV" gives ".wav", and a path without
// an extension gives "".
std::string lowerExtension(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Owns one libsndfile handle and closes it when it goes out of scope, unless the handle has been
// set back to null.
struct SndFile
{
    SNDFILE* handle = nullptr;
    ~SndFile()
    {
        if (handle)
            sf_close(handle);
    }
};

} // namespace

bool readAudioFile(const std::string& path, int maxChannels, AudioData& out, std::string& error)
{
    std::error_code ec;
    // Missing files and folders are told apart before sf_open, so the reason given is more
    // specific than libsndfile's own message.
    if (!fs::exists(path, ec))
    {
        error = "cannot read '" + path + "': no such file";
        return false;
    }
    if (fs::is_directory(path, ec))
    {
        error = "cannot read '" + path + "': it is a folder";
        return false;
    }
    SF_INFO info{};
    SndFile file;
    file.handle = sf_open(path.c_str(), SFM_READ, &info);
    if (!file.handle)
    {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1)
    {
        error = "cannot read '" + path + "': the file declares no channels or no sample rate";
        return false;
    }
    if (info.channels > maxChannels)
    {
        error = "'" + path + "' has " + std::to_string(info.channels) + " channels; only mono and stereo are supported";
        return false;
    }
    // libsndfile quietly plays what is there when a header promises more
    // than the file holds; its log notes each such size "(should be ...)".
    char log[4096] = {};
    // The log buffer starts zeroed and is bounded by sizeof log, so strstr always sees a
    // terminated string, even when the log is empty.
    sf_command(file.handle, SFC_GET_LOG_INFO, log, sizeof log);
    if (std::strstr(log, "should be"))
    {
        error = "'" + path + "' is truncated or corrupt: its header's sizes do not match the file";
        return false;
    }
    // 2^34 frames is 17,179,869,184 frames, about 99 hours at 48 kHz; a negative or larger count
    // is refused before any samples are read.
    if (info.frames < 0 || info.frames > (int64_t{1} << 34))
    {
        error = "cannot read '" + path + "': implausible length";
        return false;
    }

    const auto channels = static_cast<size_t>(info.channels);
    out.sampleRate = info.samplerate;
    // Replaces any earlier contents of out with one empty vector per channel.
    out.channels.assign(channels, {});
    std::vector<float> interleaved(4096 * channels);
    int64_t frame = 0;
    for (;;)
    {
        const sf_count_t got = sf_readf_float(file.handle, interleaved.data(), 4096);
        // A count of zero or less ends the loop; a read error is told apart from the end of the
        // file by the sf_error check after it.
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i, ++frame)
            for (size_t c = 0; c < channels; ++c)
            {
                const float v = interleaved[static_cast<size_t>(i) * channels + c];
                // On a NaN or infinity the function returns at once, leaving out partly filled,
                // and reports the frame counted from 0.
                if (!std::isfinite(v))
                {
                    error = "'" + path + "' holds a non-finite sample (NaN or infinity) at frame " +
                            std::to_string(frame);
                    return false;
                }
                out.channels[c].push_back(v);
            }
    }
    if (sf_error(file.handle) != SF_ERR_NO_ERROR)
    {
        error = "cannot read '" + path + "': " + sf_strerror(file.handle);
        return false;
    }
    // Fewer frames than the header's count means the file is truncated; more are accepted.
    if (frame < info.frames)
    {
        error = "'" + path + "' is truncated: its header promises " + std::to_string(info.frames) +
                " frames, the data holds " + std::to_string(frame);
        return false;
    }
    return true;
}

// Matches the extension case-insensitively, so "take.FLAC" gets FLAC with 24-bit PCM.
int formatForPath(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    if (ext == ".wav")
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (ext == ".flac")
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (ext == ".aif" || ext == ".aiff")
        return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    if (ext == ".ogg")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    return 0;
}

bool writeAudioFile(const std::string& path, const AudioData& data, std::string& error)
{
    const int format = formatForPath(path);
    if (format == 0)
    {
        error = "cannot write '" + path + "': unknown extension (use .wav, .flac, .aif, .aiff or .ogg)";
        return false;
    }
    const fs::path target(path);
    // A bare file name is written in the current folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        error = "cannot write '" + path + "': folder '" + folder.string() + "' does not exist";
        return false;
    }

    std::random_device seed;
    // The temporary name is hidden with a leading dot and carries a random suffix below 1,000,000.
    // Because it sits in the same folder as the target, the final rename stays on one filesystem.
    const fs::path temporary =
        folder / ("." + target.filename().string() + ".part-" + std::to_string(seed() % 1000000));

    SF_INFO info{};
    info.samplerate = data.sampleRate;
    info.channels = data.channelCount();
    info.format = format;
    // Rejects an unsupported channel count or sample rate for the chosen format before any
    // temporary file is created.
    if (!sf_format_check(&info))
    {
        error = "cannot write '" + path + "': the format does not take " + std::to_string(info.channels) +
                " channels at " + std::to_string(info.samplerate) + " Hz";
        return false;
    }
    {
        // The inner scope closes the file, which completes it on disk, before the rename below.
        SndFile file;
        file.handle = sf_open(temporary.c_str(), SFM_WRITE, &info);
        if (!file.handle)
        {
            error = "cannot write '" + path + "': " + sf_strerror(nullptr);
            return false;
        }
        // Encoders clip instead of wrapping for values beyond full scale.
        sf_command(file.handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const size_t channels = static_cast<size_t>(data.channelCount());
        std::vector<float> interleaved(4096 * channels);
        // The frame count comes from channel 0; every channel must hold at least that many
        // samples.
        const size_t frames = data.frames();
        for (size_t start = 0; start < frames; start += 4096)
        {
            // The last block may be short: 10,000 frames are written as 4096, 4096 and 1808.
            const size_t n = std::min<size_t>(4096, frames - start);
            for (size_t i = 0; i < n; ++i)
                for (size_t c = 0; c < channels; ++c)
                    interleaved[i * channels + c] = data.channels[c][start + i];
            if (sf_writef_float(file.handle, interleaved.data(), static_cast<sf_count_t>(n)) !=
                static_cast<sf_count_t>(n))
            {
                error = "cannot write '" + path + "': " + sf_strerror(file.handle);
                // The handle is closed and set to null, so the guard does not close it a second
                // time, before the partial temporary file is removed.
                sf_close(file.handle);
                file.handle = nullptr;
                fs::remove(temporary, ec);
                return false;
            }
        }
    }
    // The rename replaces any existing target file.
    fs::rename(temporary, target, ec);
    if (ec)
    {
        error = "cannot write '" + path + "': " + ec.message();
        // If the rename fails, the complete temporary file is removed too, so nothing is left
        // behind.
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace zelvar::render
