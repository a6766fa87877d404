// lv2-render: runs an audio file through one LV2 plug-in, offline, and
// reports how fast it went. It exists to measure peer amplifiers on exactly
// the audio zelvar-render processes, so it provides only what such plug-ins
// ask for (URID map/unmap, a worker, bounded block lengths with the block
// sizes as options) and keeps every block the same length.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Printed on stdout for -h or --help; errors go to stderr instead.
const char* kUsage = R"(usage: lv2-render [options] PLUGIN-URI INPUT.wav OUTPUT.wav

Processes INPUT through the LV2 plug-in PLUGIN-URI at the file's sample rate
and writes OUTPUT (32-bit float WAV, as many channels as the plug-in has
audio outputs, as long as the input). The plug-in's audio inputs take the
file's channels in order; a mono file feeds every input.

  --block N          frames per run() call (default 512); the last block is
                     padded with silence so every call has N frames
  --set SYMBOL=VALUE set an input control port (repeatable); the others
                     stay at their defaults
  --list-ports       print the plug-in's ports and exit
  --quiet            print nothing but errors
  -h, --help         this text

Prints the processing time (run() and the worker only: no loading, no file
I/O), the process CPU time over the same span (more than the wall time means
the plug-in worked on other threads too) and the speed in x real time.
)";

// Always returns 1, so callers can write return failWith(...) straight out of main.
int failWith(const std::string& message)
{
    std::fprintf(stderr, "lv2-render: %s\n", message.c_str());
    return 1;
}

// ---------------------------------------------------------------- URID map

class UridMap
{
public:
    // The C structs carry this as their handle, which is why copying and assignment are deleted.
    UridMap()
    {
        map_.handle = this;
        map_.map = &UridMap::mapFn;
        unmap_.handle = this;
        unmap_.unmap = &UridMap::unmapFn;
    }
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    // IDs are handed out in order from 1: the first new URI gets 1 and the next gets 2, while a
    // URI seen before gets its old ID back.
    LV2_URID map(const char* uri)
    {
        const auto found = ids_.find(uri);
        if (found != ids_.end())
            return found->second;
        uris_.emplace_back(uri);
        // The string is appended first, so the deque's new size is the new ID.
        const auto id = static_cast<LV2_URID>(uris_.size()); // 0 is reserved for "no URID"
        ids_.emplace(uris_.back(), id);
        return id;
    }
    const char* unmap(LV2_URID id) const
    {
        // An ID of 0 or one never handed out unmaps to nullptr.
        return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    // Static trampolines that turn the C callbacks' handles back into the object.
    static LV2_URID mapFn(LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); }
    static const char* unmapFn(LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->unmap(id); }

    // A deque keeps the strings (and so the c_str() pointers handed out) in place.
    std::deque<std::string> uris_;
    // URI text to ID, for map's lookup of repeated URIs.
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
};

// ------------------------------------------------------------------ worker

// Offline there is no deadline, so the "worker thread" is the same thread:
// requests made during run() are queued and carried out right after it,
// their responses are delivered at once and end_run() follows, which is the
// order a threaded host guarantees too. Running the work inside run() would
// re-enter the plug-in, which the worker protocol forbids.
class Worker
{
public:
    Worker()
    {
        schedule_.handle = this;
        schedule_.schedule_work = &Worker::scheduleFn;
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    LV2_Worker_Schedule* feature() { return &schedule_; }
    // iface is null when the plug-in has no worker interface. Scheduling is then refused and
    // service does nothing.
    void attach(LV2_Handle handle, const LV2_Worker_Interface* iface)
    {
        handle_ = handle;
        iface_ = iface;
    }

    // After each run(): do the queued work, hand back the responses.
    void service()
    {
        // Without a worker interface there is also no end_run to call.
        if (iface_ == nullptr)
            return;
        while (!requests_.empty())
        {
            // The request is moved out and popped before work() runs.
            const std::vector<uint8_t> request = std::move(requests_.front());
            requests_.pop_front();
            ++jobs_;
            // work() answers through respondFn, which only queues the answer, so responses are
            // delivered only after every request has been handled.
            iface_->work(handle_, &Worker::respondFn, this, static_cast<uint32_t>(request.size()), request.data());
        }
        while (!responses_.empty())
        {
            const std::vector<uint8_t> response = std::move(responses_.front());
            responses_.pop_front();
            if (iface_->work_response != nullptr)
                iface_->work_response(handle_, static_cast<uint32_t>(response.size()), response.data());
        }
        // end_run is called once per service, even when there was no work.
        if (iface_->end_run != nullptr)
            iface_->end_run(handle_);
    }

    long jobs() const { return jobs_; }

private:
    // The bytes are copied at once, so the plug-in may reuse its buffer as soon as the call
    // returns.
    static LV2_Worker_Status scheduleFn(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data)
    {
        auto* self = static_cast<Worker*>(h);
        if (self->iface_ == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        const auto* bytes = static_cast<const uint8_t*>(data);
        self->requests_.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    // Called from inside work(); the response is kept until the request queue is empty.
    static LV2_Worker_Status respondFn(LV2_Worker_Respond_Handle h, uint32_t size, const void* data)
    {
        auto* self = static_cast<Worker*>(h);
        const auto* bytes = static_cast<const uint8_t*>(data);
        self->responses_.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    LV2_Worker_Schedule schedule_{};
    LV2_Handle handle_ = nullptr;
    const LV2_Worker_Interface* iface_ = nullptr;
    std::deque<std::vector<uint8_t>> requests_;
    std::deque<std::vector<uint8_t>> responses_;
    // Counts every request carried out, for the final report.
    long jobs_ = 0;
};

// ------------------------------------------------------------- lilv helpers

struct NodeDeleter
{
    // Deleters that let unique_ptr free lilv objects with lilv's own free functions.
    void operator()(LilvNode* n) const { lilv_node_free(n); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

struct WorldDeleter
{
    void operator()(LilvWorld* w) const { lilv_world_free(w); }
};

struct InstanceDeleter
{
    void operator()(LilvInstance* i) const { lilv_instance_free(i); }
};

// ------------------------------------------------------------------- files

struct Audio
{
    // Every channel holds the same number of frames, and frames() reads that number from the first
    // channel.
    int rate = 0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads the whole file as floats and splits the interleaved frames into one vector per channel. A
// short read is an error.
bool readWav(const std::string& path, Audio& out, std::string& error)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
    {
        // With a null handle, sf_strerror reports why the last open failed.
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    const auto frames = static_cast<size_t>(info.frames);
    const auto nch = static_cast<size_t>(info.channels);
    std::vector<float> interleaved(frames * nch);
    const sf_count_t got = sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    if (got != info.frames)
    {
        error = "'" + path + "' is truncated";
        return false;
    }
    out.rate = info.samplerate;
    out.channels.assign(nch, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < nch; ++c)
            out.channels[c][i] = interleaved[i * nch + c];
    return true;
}

// Writes only the first frames frames of each channel, so block padding never reaches the file.
bool writeWav(const std::string& path, const Audio& in, size_t frames, std::string& error)
{
    SF_INFO info{};
    info.samplerate = in.rate;
    info.channels = static_cast<int>(in.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
    {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    const size_t nch = in.channels.size();
    std::vector<float> interleaved(frames * nch);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < nch; ++c)
            interleaved[i * nch + c] = in.channels[c][i];
    const sf_count_t put = sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
    // A short write is reported as an error, and the file is left as written so far.
    if (put != static_cast<sf_count_t>(frames))
    {
        error = "cannot write '" + path + "': disk full?";
        return false;
    }
    return true;
}

// CPU time of the whole process across all of its threads, in seconds.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ------------------------------------------------------------------- ports

enum class PortKind { AudioIn, AudioOut, ControlIn, ControlOut, AtomIn, AtomOut, Other };

struct Port
{
    uint32_t index = 0;
    std::string symbol;
    PortKind kind = PortKind::Other;
    // Control ports are connected to this field, so the plug-in reads and writes it in place.
    float value = 0.0f;         // control ports
    // Sized in 8-byte words so that the buffer starts 8-byte aligned.
    std::vector<uint64_t> atom; // atom ports: 8-byte aligned, as atoms require
    std::vector<float> scratch; // CV and unknown ports: somewhere harmless to point at
};

// Bytes in each atom port's buffer, which is 1024 words.
constexpr uint32_t kAtomCapacity = 8192;

} // namespace

int main(int argc, char** argv)
{
    int block = 512;
    bool quiet = false;
    bool listPorts = false;
    std::vector<std::pair<std::string, float>> sets;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--quiet")
            quiet = true;
        else if (a == "--list-ports")
            listPorts = true;
        else if (a == "--block" && i + 1 < argc)
        {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            // The whole argument must be a number from 1 to 65536: "512k" and "0" are both
            // rejected.
            if (*end != 0 || n < 1 || n > 65536)
                return failWith("--block takes a whole number from 1 to 65536");
            block = static_cast<int>(n);
        }
        else if (a == "--set" && i + 1 < argc)
        {
            const std::string s = argv[++i];
            const auto eq = s.find('=');
            char* end = nullptr;
            // At least one character must be read as a number and nothing may follow it, so
            // "gain=" and "gain=0.5x" are both rejected.
            const float v = eq == std::string::npos ? 0.0f : std::strtof(s.c_str() + eq + 1, &end);
            if (eq == std::string::npos || end == s.c_str() + eq + 1 || *end != 0)
                return failWith("--set takes SYMBOL=NUMBER, got \"" + s + "\"");
            sets.emplace_back(s.substr(0, eq), v);
        }
        else if (a.size() > 1 && a[0] == '-')
            return failWith("unknown option " + a + " (see --help)");
        else
            positional.push_back(a);
    }
    // --list-ports needs only the plug-in URI; a render needs the URI, the input and the output.
    if (positional.size() != (listPorts ? 1u : 3u))
        return failWith("expected PLUGIN-URI INPUT OUTPUT (see --help)");

    // Plug-ins chatter on standard output (guitarix does); our report must
    // stay machine-readable, so it keeps the real standard output and
    // everything else written there is sent to standard error.
    std::FILE* report = nullptr;
    {
        // The report stream keeps a duplicate of the real stdout. Then file descriptor 1 is
        // pointed at stderr, so anything else written to stdout, by this process or the plug-in,
        // ends up on stderr.
        const int fd = dup(STDOUT_FILENO);
        report = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (report == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
            return failWith("cannot set up standard output");
    }

    std::unique_ptr<LilvWorld, WorldDeleter> world(lilv_world_new());
    lilv_world_load_all(world.get());
    // Node frees the URI node when it goes out of scope.
    const Node uri(lilv_new_uri(world.get(), positional[0].c_str()));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), uri.get());
    if (plugin == nullptr)
        return failWith("no LV2 plug-in <" + positional[0] + "> installed (searched LV2_PATH or the default paths)");

    const Node audioClass(lilv_new_uri(world.get(), LV2_CORE__AudioPort));
    const Node controlClass(lilv_new_uri(world.get(), LV2_CORE__ControlPort));
    const Node atomClass(lilv_new_uri(world.get(), LV2_ATOM__AtomPort));
    const Node inputClass(lilv_new_uri(world.get(), LV2_CORE__InputPort));
    const Node outputClass(lilv_new_uri(world.get(), LV2_CORE__OutputPort));

    // The range arrays get NaN wherever the plug-in gives no minimum, maximum or default.
    const uint32_t portCount = lilv_plugin_get_num_ports(plugin);
    std::vector<float> mins(portCount), maxs(portCount), defs(portCount);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defs.data());

    std::vector<Port> ports(portCount);
    std::vector<Port*> audioIns, audioOuts;
    for (uint32_t p = 0; p < portCount; ++p)
    {
        const LilvPort* lp = lilv_plugin_get_port_by_index(plugin, p);
        Port& port = ports[p];
        port.index = p;
        port.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, lp));
        const bool in = lilv_port_is_a(plugin, lp, inputClass.get());
        const bool out = lilv_port_is_a(plugin, lp, outputClass.get());
        // A port that is neither input nor output stays Other, and so does any class not tested
        // here, CV ports among them.
        if (lilv_port_is_a(plugin, lp, audioClass.get()))
            port.kind = in ? PortKind::AudioIn : out ? PortKind::AudioOut : PortKind::Other;
        else if (lilv_port_is_a(plugin, lp, controlClass.get()))
            port.kind = in ? PortKind::ControlIn : out ? PortKind::ControlOut : PortKind::Other;
        else if (lilv_port_is_a(plugin, lp, atomClass.get()))
            port.kind = in ? PortKind::AtomIn : out ? PortKind::AtomOut : PortKind::Other;
        if (port.kind == PortKind::ControlIn)
            port.value = !std::isnan(defs[p]) ? defs[p] : !std::isnan(mins[p]) ? mins[p] : 0.0f;
        if (port.kind == PortKind::AudioIn)
            audioIns.push_back(&port);
        if (port.kind == PortKind::AudioOut)
            audioOuts.push_back(&port);
    }
    // Applied after the defaults, in command-line order, so the last --set for a symbol wins; only
    // input control ports can be set.
    for (const auto& [symbol, value] : sets)
    {
        auto it = std::find_if(ports.begin(), ports.end(), [&](const Port& port) {
            return port.symbol == symbol && port.kind == PortKind::ControlIn;
        });
        if (it == ports.end())
            return failWith("the plug-in has no input control port \"" + symbol + "\"");
        it->value = value;
    }

    if (listPorts)
    {
        // Indexed by PortKind's value, so it must stay in the enum's order.
        static const char* kNames[] = {"audio in", "audio out", "control in", "control out",
                                       "atom in",  "atom out",  "other"};
        for (const Port& port : ports)
        {
            std::fprintf(report, "%3u  %-12s %-20s", port.index, kNames[static_cast<int>(port.kind)], port.symbol.c_str());
            if (port.kind == PortKind::ControlIn)
                std::fprintf(report, " default %g  [%g, %g]", static_cast<double>(port.value),
                            static_cast<double>(mins[port.index]), static_cast<double>(maxs[port.index]));
            std::fprintf(report, "\n");
        }
        // Listing ends here, before the input file is read or the plug-in is instantiated.
        std::fclose(report);
        return 0;
    }
    if (audioOuts.empty())
        return failWith("the plug-in has no audio output");

    std::string error;
    Audio input;
    if (!readWav(positional[1], input, error))
        return failWith(error);
    if (input.frames() == 0 || input.channels.empty())
        return failWith("'" + positional[1] + "' holds no audio");

    // Features.
    UridMap urids;
    Worker worker;
    // Mapped before instantiation, so these IDs are the ones the plug-in sees through the map
    // feature.
    const LV2_URID atomInt = urids.map(LV2_ATOM__Int);
    const LV2_URID atomFloat = urids.map(LV2_ATOM__Float);
    const LV2_URID atomSequence = urids.map(LV2_ATOM__Sequence);
    const LV2_URID atomChunk = urids.map(LV2_ATOM__Chunk);
    // The options point at these locals, so they must stay alive as long as the instance does,
    // which main's scope ensures.
    const int32_t blockLength = block;
    const float sampleRate = static_cast<float>(input.rate);
    // The list ends with an all-zero entry.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), atomInt, &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), atomInt, &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), atomInt,
         &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float), atomFloat, &sampleRate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // Every block has the same length, so the fixed and bounded promises both hold.
    LV2_Feature mapFeature{LV2_URID__map, urids.mapFeature()};
    LV2_Feature unmapFeature{LV2_URID__unmap, urids.unmapFeature()};
    LV2_Feature scheduleFeature{LV2_WORKER__schedule, worker.feature()};
    // LV2_Feature's data is a non-const pointer, even though the plug-in only reads the options.
    LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    // These two features are promises with no data behind them.
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    LV2_Feature fixedFeature{LV2_BUF_SIZE__fixedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature,     &unmapFeature, &scheduleFeature, &optionsFeature,
                                     &boundedFeature, &fixedFeature, nullptr};

    {
        // Each required feature's URI is compared with the URIs this host offers; all missing ones
        // are named together before the plug-in is instantiated.
        LilvNodes* required = lilv_plugin_get_required_features(plugin);
        std::string missing;
        LILV_FOREACH(nodes, it, required)
        {
            const char* need = lilv_node_as_uri(lilv_nodes_get(required, it));
            bool have = false;
            for (const LV2_Feature* const* f = features; *f != nullptr; ++f)
                have = have || std::strcmp((*f)->URI, need) == 0;
            if (!have)
                missing += std::string(missing.empty() ? "" : ", ") + need;
        }
        lilv_nodes_free(required);
        if (!missing.empty())
            return failWith("the plug-in requires features this host lacks: " + missing);
    }

    // Instantiated at the input file's sample rate, with the features listed above.
    std::unique_ptr<LilvInstance, InstanceDeleter> instance(
        lilv_plugin_instantiate(plugin, static_cast<double>(input.rate), features));
    if (!instance)
        return failWith("the plug-in refused to instantiate at " + std::to_string(input.rate) + " Hz");
    // The extension data is null when the plug-in has no worker, and that turns the worker off.
    worker.attach(lilv_instance_get_handle(instance.get()),
                  static_cast<const LV2_Worker_Interface*>(
                      lilv_instance_get_extension_data(instance.get(), LV2_WORKER__interface)));

    // Buffers: the file's channels padded to whole blocks, the outputs alike.
    const size_t frames = input.frames();
    const auto ublock = static_cast<size_t>(block);
    // Rounds up to whole blocks: 1000 frames in blocks of 512 give 1024.
    const size_t padded = (frames + ublock - 1) / ublock * ublock;
    for (auto& ch : input.channels)
        ch.resize(padded, 0.0f);
    Audio output;
    output.rate = input.rate;
    // One zeroed buffer per audio output, as long as the padded input.
    output.channels.assign(audioOuts.size(), std::vector<float>(padded, 0.0f));

    // Connect every port, optional or not: a plug-in may write through any
    // pointer it was never given.
    for (Port& port : ports)
    {
        void* where = nullptr;
        switch (port.kind)
        {
        case PortKind::ControlIn:
        case PortKind::ControlOut:
            where = &port.value;
            break;
        case PortKind::AtomIn:
        case PortKind::AtomOut:
            // Zeroed buffer of kAtomCapacity bytes, filled in again before each run by resetAtoms.
            port.atom.assign(kAtomCapacity / sizeof(uint64_t), 0);
            where = port.atom.data();
            break;
        case PortKind::AudioIn:
        case PortKind::AudioOut:
            break; // connected per block below
        case PortKind::Other:
            // At least a block of frames and never fewer than 64, so a CV port written for a whole
            // block stays inside its buffer.
            port.scratch.assign(std::max<size_t>(ublock, 64), 0.0f);
            where = port.scratch.data();
            break;
        }
        if (where != nullptr)
            lilv_instance_connect_port(instance.get(), port.index, where);
    }
    // Run before every run() call: inputs become empty sequences and outputs announce their
    // capacity, because the plug-in overwrites output headers each time.
    auto resetAtoms = [&] {
        for (Port& port : ports)
        {
            if (port.kind != PortKind::AtomIn && port.kind != PortKind::AtomOut)
                continue;
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(port.atom.data());
            if (port.kind == PortKind::AtomIn)
            {
                // An empty sequence: just the body header, no events.
                seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
                seq->atom.type = atomSequence;
            }
            else
            {
                // An output sequence tells the plug-in how much room it has.
                seq->atom.size = kAtomCapacity - sizeof(LV2_Atom);
                seq->atom.type = atomChunk;
            }
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
    };

    lilv_instance_activate(instance.get());
    // run() and the worker are timed apart: the worker stands for a thread
    // of its own in a real host, and guitarix, for one, does its one-off
    // set-up there (loading the cabinet) where waiting costs the audio nothing.
    using Clock = std::chrono::steady_clock;
    Clock::duration runTime{}, workTime{};
    const double cpuStart = cpuSeconds();
    for (size_t done = 0; done < padded; done += ublock)
    {
        // Input i takes file channel i, or the last channel when the file has fewer: a mono file
        // feeds every input, and a stereo file on three inputs feeds channel 1 to the third.
        for (size_t i = 0; i < audioIns.size(); ++i)
            lilv_instance_connect_port(instance.get(), audioIns[i]->index,
                                       input.channels[std::min(i, input.channels.size() - 1)].data() + done);
        for (size_t i = 0; i < audioOuts.size(); ++i)
            lilv_instance_connect_port(instance.get(), audioOuts[i]->index, output.channels[i].data() + done);
        resetAtoms();
        const auto t0 = Clock::now();
        // Every call gets the full block length, including the padded last one.
        lilv_instance_run(instance.get(), static_cast<uint32_t>(block));
        const auto t1 = Clock::now();
        // The worker runs after run() and before the next block, and its time is counted apart
        // from runTime.
        worker.service();
        runTime += t1 - t0;
        workTime += Clock::now() - t1;
    }
    // CPU time covers the whole loop, including port connections, atom resets and the worker.
    const double cpu = cpuSeconds() - cpuStart;
    const double runSeconds = std::chrono::duration<double>(runTime).count();
    const double workSeconds = std::chrono::duration<double>(workTime).count();
    lilv_instance_deactivate(instance.get());
    // The instance is freed before the output is written.
    instance.reset();

    if (!writeWav(positional[2], output, frames, error))
        return failWith(error);

    if (!quiet)
    {
        double peak = 0.0, energy = 0.0;
        for (const auto& ch : output.channels)
            for (size_t i = 0; i < frames; ++i)
            {
                peak = std::max(peak, std::fabs(static_cast<double>(ch[i])));
                energy += static_cast<double>(ch[i]) * static_cast<double>(ch[i]);
            }
        // RMS over every sample of every output channel, padding left out.
        const double rms = std::sqrt(energy / static_cast<double>(frames * output.channels.size()));
        // Silence gives -inf dBFS instead of a log of 0.
        auto db = [](double v) { return v > 0.0 ? 20.0 * std::log10(v) : -HUGE_VAL; };
        // Based on the padded length, since that is how much audio run() actually processed.
        const double audioSeconds = static_cast<double>(padded) / input.rate;
        std::fprintf(report, "plugin: %s (%zu in, %zu out), %d Hz, blocks of %d, %ld worker jobs\n", positional[0].c_str(),
                    audioIns.size(), audioOuts.size(), input.rate, block, worker.jobs());
        std::fprintf(report, "output: peak %.1f dBFS, RMS %.1f dBFS\n", db(peak), db(rms));
        std::fprintf(report, "time:   run() %.3f s, worker %.3f s, process CPU %.3f s, for %.2f s of audio\n", runSeconds,
                    workSeconds, cpu, audioSeconds);
        // Speed is audio seconds divided by processing seconds; a run time of 0 prints as
        // infinite.
        std::fprintf(report, "speed:  %.1fx real time (run() alone; %.1fx with the worker)\n", audioSeconds / runSeconds,
                    audioSeconds / (runSeconds + workSeconds));
    }
    std::fclose(report);
    return 0;
}
