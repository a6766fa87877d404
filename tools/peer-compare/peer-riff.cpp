// peer-riff: writes the renderer's dry guitar riff as a stereo 32-bit float
// WAV, so that every amplifier in the peer comparison gets the very same
// samples (the riff in both channels: a stereo amplifier is measured doing
// stereo work, not a mono input copied inside the plug-in).
#include "tools/render/GuitarRiff.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: peer-riff OUTPUT.wav [SAMPLE-RATE]\n");
        return 1;
    }
    const int rate = argc == 3 ? std::atoi(argv[2]) : 48000;
    if (rate < 8000 || rate > 384000)
    {
        std::fprintf(stderr, "peer-riff: the sample rate must be from 8000 to 384000 Hz\n");
        return 1;
    }
    const std::vector<float> riff = zelvar::render::synthesizeGuitarRiff(rate);
    std::vector<float> interleaved(riff.size() * 2);
    for (size_t i = 0; i < riff.size(); ++i)
        interleaved[2 * i] = interleaved[2 * i + 1] = riff[i];

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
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
