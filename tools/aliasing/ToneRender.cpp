/*
 * Runs a signal through a fresh renderer of the bundle. renderThrough selects the preset unless it
 * is negative, applies each TITLE=VALUE in order, renders the input on both channels and keeps the
 * left one. steadyTone feeds it a sine long enough to settle and drops the settling part.
 */
#include "tools/aliasing/ToneRender.h"

#include "tools/render/Renderer.h"

namespace zelvar::aliasing {

std::vector<float> renderThrough(const SToneSetup& setup, const std::vector<float>& input, std::string& error)
{
    render::Renderer renderer(setup.bundle);
    if (!renderer.ok())
    {
        error = renderer.error();
        return {};
    }
    if (setup.preset >= 0 && !renderer.selectPreset(std::to_string(setup.preset)))
    {
        error = renderer.error();
        return {};
    }
    for (const std::string& assignment : setup.sets)
        if (!renderer.setParameter(assignment))
        {
            error = renderer.error();
            return {};
        }
    render::AudioData in;
    in.sampleRate = static_cast<int>(setup.rate);
    in.channels = {input, input};
    render::AudioData out;
    render::RenderReport report;
    if (!renderer.render(in, 512, out, report))
    {
        error = renderer.error();
        return {};
    }
    std::vector<float> left = out.channels.empty() ? std::vector<float>{} : out.channels[0];
    // The output is cut, or padded with zeros, to the input's length; steadyTone depends on this
    // to find its slice.
    left.resize(input.size());
    return left;
}

std::vector<float> steadyTone(const SToneSetup& setup, const STone& tone, double amplitude, double settle,
                              std::string& error)
{
    // For example, 0.5 s at 48 kHz skips 24000 samples, which leaves exactly tone.size samples.
    const size_t skip = static_cast<size_t>(settle * setup.rate);
    const std::vector<float> input = sine(tone, setup.rate, amplitude, skip + tone.size);
    std::vector<float> out = renderThrough(setup, input, error);
    if (out.size() < skip + tone.size)
        return {};
    return std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(skip), out.end());
}

} // namespace zelvar::aliasing
