// zelvar-presets: writes the factory presets of a VST 3 plug-in as standard
// .vstpreset files, so that hosts list them in their preset browsers. The
// build runs it on the Zelvar bundle and stores the files inside the bundle.
#include "host/Module.h"
#include "host/PluginInstance.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

// Prints the reason and returns 1, so that main can return its result directly.
int fail(const std::string& message)
{
    std::fprintf(stderr, "zelvar-presets: %s\n", message.c_str());
    return 1;
}

// Turns a program name into a file name by replacing '/', '\\', ':' and control characters with
// '_'; for example, "Lead/Clean" becomes "Lead_Clean". An empty name becomes "preset".
std::string fileNameFor(const std::string& preset)
{
    std::string name;
    for (char c : preset)
        name += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    return name.empty() ? "preset" : name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("usage: zelvar-presets BUNDLE OUTPUT_DIR\n"
                   "Writes every program of the bundle's program list as OUTPUT_DIR/<name>.vstpreset.\n",
                   stderr);
        // Exit code 2 marks a usage error; every other failure returns 1.
        return 2;
    }
    Module module(argv[1]);
    if (!module.ok())
        return fail(module.error());
    PluginInstance instance(module);
    if (!instance.ok())
        return fail(instance.error());
    // The program list is driven through the parameter titled "Factory Presets", and its names
    // come from program list 0.
    const auto programs = instance.findParameter("Factory Presets");
    const auto names = instance.programNames(0);
    if (!programs || names.empty())
        return fail("the plug-in has no program list");

    std::error_code ec;
    // The error code is not checked here; if the folder cannot be made, FileStream::open below
    // fails and reports the path.
    fs::create_directories(argv[2], ec);
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Program i of n is chosen by the normalized value i/(n-1): five programs give 0, 0.25,
        // 0.5, 0.75 and 1. A single program uses 0, which avoids dividing by zero.
        const double value = names.size() > 1 ? static_cast<double>(i) / static_cast<double>(names.size() - 1) : 0.0;
        if (instance.setNormalized(programs->id, value) != kResultOk)
            return fail("the plug-in refused program " + std::to_string(i));
        // The state is captured after the program is selected, so each file holds that program's
        // settings as its component state.
        std::vector<uint8_t> state;
        if (instance.getState(state) != kResultOk)
            return fail("the plug-in cannot save its state");
        MemoryStream component(state.data(), static_cast<TSize>(state.size()));
        const std::string path = (fs::path(argv[2]) / (fileNameFor(names[i]) + ".vstpreset")).string();
        IBStream* file = FileStream::open(path.c_str(), "wb");
        if (!file)
            return fail("cannot write " + path);
        const bool saved = PresetFile::savePreset(file, instance.classId(), &component);
        // The file stream is released whether or not saving succeeded.
        file->release();
        if (!saved)
            return fail("cannot write " + path);
    }
    std::printf("zelvar-presets: %zu presets in %s\n", names.size(), argv[2]);
    return 0;
}
