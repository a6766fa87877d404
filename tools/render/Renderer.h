// Offline rendering of audio through one VST 3 plug-in: set-up, preset and
// parameter choices, block processing with the plug-in's tail, meters and
// levels for the report.
#pragma once

#include "host/Module.h"
#include "host/PluginInstance.h"
#include "tools/render/AudioFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvar::render {

struct MeterReading
{
    std::string title;
    double value = 0.0; // normalized, the last value the plug-in reported
    std::string text;   // the plug-in's own display text for it
};

struct RenderReport
{
    size_t inputFrames = 0;
    size_t tailFrames = 0;
    double seconds = 0.0; // wall-clock processing time
    std::vector<MeterReading> meters;
};

// The buses the plug-in runs on. A mono input can run mono, into stereo (the
// one channel feeding both sides) or as stereo with the channel on both
// inputs; a stereo input runs stereo. Automatic: a mono input into stereo,
// which is what a guitarist wants from an amplifier.
enum class Layout
{
    Automatic,
    Mono,
    MonoToStereo,
    Stereo,
};

// "mono", "mono-stereo", "stereo"; false for anything else.
bool parseLayout(const std::string& text, Layout& layout);
const char* layoutName(Layout layout);

class Renderer
{
public:
    // Loads the bundle and creates its first audio effect; check ok().
    explicit Renderer(const std::string& bundlePath);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    host::PluginInstance* instance() { return instance_.get(); }

    std::vector<std::string> presetNames() const;
    // By exact name, or by index when the text is a number. On failure the
    // error lists the closest names.
    bool selectPreset(const std::string& nameOrIndex);
    // TITLE=VALUE with VALUE in the parameter's display text.
    bool setParameter(const std::string& assignment);
    bool loadState(const std::string& path);
    // A cabinet impulse response file into a plug-in that takes one, with
    // "User IR" switched on; "none" unloads it and switches it off. The
    // loaded file's name and what the loading did go to `description`.
    bool loadUserIr(const std::string& path, std::string& description);
    bool saveState(const std::string& path);

    std::string describeParameters() const;

    // Processes `input` (mono or stereo) at its own rate on `layout`,
    // followed by the plug-in's tail of silence. The output has one channel
    // for Mono, two otherwise. A plug-in that refuses the layout runs on the
    // nearest one it takes: stereo with the mono input on both sides, the
    // left output kept for Mono. `progress` gets the fraction done.
    bool render(const AudioData& input, int blockSize, AudioData& output, RenderReport& report,
                const std::function<void(double)>& progress = {}, Layout layout = Layout::Automatic);
    // The layout the last render ran on.
    Layout renderedLayout() const { return rendered_; }

private:
    bool fail(const std::string& message);

    std::string error_;
    std::unique_ptr<host::Module> module_;
    std::unique_ptr<host::PluginInstance> instance_;
    // Values chosen before rendering, sent to the processor in its first block.
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> pending_;
    Layout rendered_ = Layout::Automatic;
};

} // namespace zelvar::render
