// peer-riff: writes the renderer's dry guitar riff as a 32-bit float WAV,
// so that every amplifier in the peer comparison gets the very same
// samples: stereo by default (the riff in both channels: a stereo amplifier
// is measured doing stereo work, not a mono input copied inside the
// plug-in), or mono for the mono amplifiers.
#include "tools/render/GuitarRiff.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: peer-riff OUTPUT.wav [SAMPLE-RATE] [CHANNELS]\n");
        return 1;
    }
    const int rate = argc >= 3 ? std::atoi(argv[2]) : 48000;
    const int channels = argc == 4 ? std::atoi(argv[3]) : 2;
    if (channels != 1 && channels != 2)
    {
        std::fprintf(stderr, "peer-riff: CHANNELS is 1 or 2\n");
        return 1;
    }
    if (rate < 8000 || rate > 384000)
    {
        std::fprintf(stderr, "peer-riff: the sample rate must be from 8000 to 384000 Hz\n");
        return 1;
    }
    const std::vector<float> riff = zelvar::render::synthesizeGuitarRiff(rate);
    const auto width = static_cast<size_t>(channels);
    std::vector<float> interleaved(riff.size() * width);
    for (size_t i = 0; i < riff.size(); ++i)
        for (size_t c = 0; c < width; ++c)
            interleaved[width * i + c] = riff[i];

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(argv[1], SFM_WRITE, &info);
    if (f == nullptr)
    {
        std::fprintf(stderr, "peer-riff: cannot write '%s': %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const auto frames = static_cast<sf_count_t>(riff.size());
    const bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
    sf_close(f);
    if (!ok)
    {
        std::fprintf(stderr, "peer-riff: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
