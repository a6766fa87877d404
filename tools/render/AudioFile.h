// Reading and writing audio files through libsndfile, one float buffer
// per channel.
#pragma once

#include <string>
#include <vector>

namespace zelvar::render {

struct AudioData
{
    int sampleRate = 0;
    std::vector<std::vector<float>> channels; // planar

    int channelCount() const { return static_cast<int>(channels.size()); }
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads a WAV, FLAC, AIFF or OGG file. Refuses files with more than
// maxChannels channels, truncated or corrupt data and non-finite samples;
// on failure returns false and a one-line reason in `error`.
bool readAudioFile(const std::string& path, int maxChannels, AudioData& out, std::string& error);

// The container and sample format chosen by the file's extension: .wav
// (32-bit float), .flac (24-bit), .aif/.aiff (32-bit float), .ogg (Vorbis).
// 0 for an extension we do not write.
int formatForPath(const std::string& path);

// Writes atomically: the data goes to a temporary file in the target folder
// that is renamed over the target only when complete, so a failure never
// leaves a partial file behind.
bool writeAudioFile(const std::string& path, const AudioData& data, std::string& error);

} // namespace zelvar::render
