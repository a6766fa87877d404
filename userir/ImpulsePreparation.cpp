#include "userir/ImpulsePreparation.h"

#include "userir/BandPower.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace zelvar::userir {

namespace {

// Zeros fed after the impulse until the converter has given every output
// sample (the impulse's tail beyond its end is silence).
constexpr long kZeroBlock = 4096;

std::string failure(const std::string& name, const std::string& reason)
{
    return "cannot use '" + name + "': " + reason;
}

struct ConverterDeleter
{
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

std::string rateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g Hz", rate);
    return text;
}

// Resamples `count` channels of `length` samples each (count is 1 or 2)
// with one converter: libsamplerate's two-channel loop shares its filter
// arithmetic between the sides and takes about half the time of two passes.
bool resampleChannels(const float* const* channels, int count, int32_t length, double fromRate, double toRate,
                      std::vector<std::vector<double>>& out, std::string& error)
{
    out.assign(static_cast<size_t>(count), {});
    if (length <= 0 || !(fromRate > 0.0) || !(toRate > 0.0))
    {
        error = "nothing to resample";
        return false;
    }
    if (fromRate == toRate)
    {
        for (int c = 0; c < count; ++c)
            out[static_cast<size_t>(c)].assign(channels[c], channels[c] + length);
        return true;
    }
    const double ratio = toRate / fromRate;
    if (!src_is_valid_ratio(ratio))
    {
        error = "cannot resample from " + rateText(fromRate) + " to " + rateText(toRate);
        return false;
    }
    const auto target = std::max<long>(1, std::lround(static_cast<double>(length) * ratio));

    int code = 0;
    std::unique_ptr<SRC_STATE, ConverterDeleter> converter(src_new(SRC_SINC_BEST_QUALITY, count, &code));
    if (!converter)
    {
        error = std::string("resampling failed: ") + src_strerror(code);
        return false;
    }
    // The converter computes in float: it gets the impulse at a peak of 1,
    // so that a float file's extremes neither overshoot to infinity (a
    // sinc overshoots between the samples of a full-scale edge) nor lose
    // their precision as subnormal numbers; the output is scaled back in
    // double.
    const auto width = static_cast<size_t>(count);
    double peak = 0.0;
    for (size_t c = 0; c < width; ++c)
        for (int32_t i = 0; i < length; ++i)
            peak = std::max(peak, std::fabs(static_cast<double>(channels[c][i])));
    const double scale = peak > 0.0 ? 1.0 / peak : 1.0;
    std::vector<float> input(static_cast<size_t>(length) * width);
    for (size_t i = 0; i < static_cast<size_t>(length); ++i)
        for (size_t c = 0; c < width; ++c)
            input[i * width + c] = static_cast<float>(static_cast<double>(channels[c][i]) * scale);
    // The converter's output lags its input by half its filter: feed the
    // impulse, then zeros, until the whole output has come out.
    std::vector<float> converted(static_cast<size_t>(target) * width);
    const std::vector<float> zeros(static_cast<size_t>(kZeroBlock) * width, 0.0f);
    long consumed = 0;
    long produced = 0;
    while (produced < target)
    {
        SRC_DATA data{};
        const bool inImpulse = consumed < length;
        data.data_in = inImpulse ? input.data() + static_cast<size_t>(consumed) * width : zeros.data();
        data.input_frames = inImpulse ? length - consumed : kZeroBlock;
        data.data_out = converted.data() + static_cast<size_t>(produced) * width;
        data.output_frames = target - produced;
        data.src_ratio = ratio;
        code = src_process(converter.get(), &data);
        if (code != 0)
        {
            error = std::string("resampling failed: ") + src_strerror(code);
            return false;
        }
        if (data.input_frames_used == 0 && data.output_frames_gen == 0)
        {
            error = "resampling failed: the converter stopped";
            return false;
        }
        if (inImpulse)
            consumed += data.input_frames_used;
        produced += data.output_frames_gen;
    }
    for (size_t c = 0; c < width; ++c)
    {
        out[c].resize(static_cast<size_t>(target));
        for (size_t i = 0; i < static_cast<size_t>(target); ++i)
            out[c][i] = static_cast<double>(converted[i * width + c]) / scale;
    }
    return true;
}

} // namespace

bool resampleImpulse(const float* samples, int32_t length, double fromRate, double toRate,
                     std::vector<double>& out, std::string& error)
{
    out.clear();
    if (!samples)
    {
        error = "nothing to resample";
        return false;
    }
    std::vector<std::vector<double>> channels;
    if (!resampleChannels(&samples, 1, length, fromRate, toRate, channels, error))
        return false;
    out = std::move(channels[0]);
    return true;
}

bool prepareImpulse(const ImpulseFile& impulse, double sampleRate, double referencePower, PreparedImpulse& out,
                    std::string& error)
{
    out = PreparedImpulse{};
    const std::string& name = impulse.name;
    if (impulse.channelCount() < 1 || impulse.channelCount() > 2 || impulse.length() < 1 ||
        impulse.sampleRate <= 0)
    {
        error = failure(name, "nothing loaded");
        return false;
    }
    if (impulse.channels.back().size() != impulse.channels[0].size())
    {
        error = failure(name, "its channels differ in length");
        return false;
    }
    if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate))
    {
        error = failure(name, "the host's sample rate " + rateText(sampleRate) + " is outside " +
                                  std::to_string(kMinSampleRate / 1000) + " to " +
                                  std::to_string(kMaxSampleRate / 1000) + " kHz");
        return false;
    }
    if (!(referencePower > 0.0) || !std::isfinite(referencePower))
    {
        error = failure(name, "no reference level to match");
        return false;
    }

    PreparedImpulse prepared;
    prepared.sampleRate = sampleRate;
    const float* channels[2] = {impulse.channels[0].data(), impulse.channels.back().data()};
    std::string reason;
    if (!resampleChannels(channels, impulse.channelCount(), impulse.length(), impulse.sampleRate, sampleRate,
                          prepared.channels, reason))
    {
        error = failure(name, reason);
        return false;
    }
    if (impulse.sampleRate != sampleRate)
        prepared.notes.push_back("resampled from " + rateText(impulse.sampleRate) + " to " + rateText(sampleRate));

    // One gain for both sides, from their mean band power.
    double band = 0.0;
    double whole = 0.0;
    for (const auto& channel : prepared.channels)
    {
        band += bandPower(channel.data(), static_cast<int32_t>(channel.size()), sampleRate);
        // The mean of |H|^2 over the whole spectrum is the energy (Parseval).
        for (double v : channel)
            whole += v * v;
    }
    band /= prepared.channelCount();
    whole /= prepared.channelCount();
    if (!(band > kMinBandShare * whole))
    {
        error = failure(name, "next to no response between 100 Hz and 5 kHz, so its level cannot be matched");
        return false;
    }
    prepared.gain = std::sqrt(referencePower / band);
    for (auto& channel : prepared.channels)
        for (double& v : channel)
            v *= prepared.gain;
    char level[48];
    std::snprintf(level, sizeof level, "level %+.1f dB", 20.0 * std::log10(prepared.gain));
    prepared.notes.push_back(level);

    out = std::move(prepared);
    return true;
}

} // namespace zelvar::userir
