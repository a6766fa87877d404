// A player's cabinet impulse response as it comes from a file: everything
// libsndfile reads (WAV in any of its sample formats, WAVE_FORMAT_EXTENSIBLE
// included, AIFF, FLAC where the build has it), from a path or from a block
// of memory (the bytes a project stored), checked and kept as the file had
// it: its own rate, the first two channels as float, the trailing silence
// cut off.
//
// What is refused, each with one line that names the file:
//   cannot load 'x.wav': no such file
//   cannot load 'x.wav': is a folder
//   cannot load 'x.wav': not an audio file          (libsndfile cannot open it)
//   cannot load 'x.flac': is a FLAC file, which this build cannot read (use WAV or AIFF)
//                                                   (a build without FLAC, Ogg or MP3: Windows)
//   cannot load 'x.wav': has no samples
//   cannot load 'x.wav': contains non-finite samples
//   cannot load 'x.wav': silent                     (every sample is zero)
//   cannot load 'x.wav': sample rate 4000 Hz is outside 8 to 384 kHz
//   cannot load 'x.wav': longer than 10 s (12.4 s)
//
// The length is measured after the trailing silence (every sample below
// -120 dB of the peak) is cut off, so a 10 s response followed by silence
// loads. The file is read in blocks and only what can be kept is stored, so
// a long file (a song dropped by mistake) costs its reading time, not its
// size in memory.
//
// A file whose header promises more than it holds (a download cut short)
// loads with what it holds, and says so in a note: its audio is the
// beginning of the response, which is the part that counts.
//
// Reading allocates and does I/O: call it on a worker or user-interface
// thread. The functions keep no state and may run on several threads at
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvar::userir {

// The limits on what loads.
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 384000;
constexpr double kMaxSeconds = 10.0;
// Trailing samples below this fraction of the peak (-120 dB) are silence.
constexpr double kSilenceBelowPeak = 1e-6;

struct ImpulseFile
{
    std::string name;          // the file's name without its folders (UTF-8)
    // Where it was read from, a full UTF-8 path; "" when it came from memory.
    // Only a hint: the file may have moved or changed since.
    std::string path;
    int32_t sampleRate = 0;    // the file's own rate
    int32_t fileChannels = 0;  // how many channels the file has
    // One channel for a mono file, else the file's first two; each of the
    // same length, at least 1, with the trailing silence cut off.
    std::vector<std::vector<float>> channels;
    int64_t trimmedFrames = 0; // trailing silent frames cut off
    // What the caller may show beside the name, e.g. "used the first 2 of
    // 4 channels".
    std::vector<std::string> notes;

    int32_t channelCount() const { return static_cast<int32_t>(channels.size()); }
    int32_t length() const { return channels.empty() ? 0 : static_cast<int32_t>(channels[0].size()); }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(length()) / sampleRate : 0.0; }
};

// Reads the file at `path` (UTF-8; on Windows opened through its UTF-16
// name, so any name works). On failure returns false, leaves `out` empty
// and puts one line in `error`.
bool readImpulseFile(const std::string& path, ImpulseFile& out, std::string& error);

// The same for a file's bytes in memory; `name` is what messages and
// `out.name` call it (its folders are dropped). The bytes are only read.
bool readImpulseMemory(const void* data, size_t size, const std::string& name, ImpulseFile& out,
                       std::string& error);

} // namespace zelvar::userir
