#include "userir/ImpulseFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace zelvar::userir {

namespace {

// Frames read per call; the whole file never has to be in memory at once.
constexpr sf_count_t kBlockFrames = 8192;

std::string failure(const std::string& name, const std::string& reason)
{
    return "cannot load '" + name + "': " + reason;
}

// The file's name without its folders, as UTF-8.
std::string baseName(const fs::path& path)
{
    return path.filename().u8string();
}

// Seconds for a message: one decimal, more only where one would round a
// length just over the limit down to the limit itself ("10.0 s").
std::string secondsText(double seconds)
{
    char text[32];
    for (int decimals = 1; decimals < 6; ++decimals)
    {
        std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
        if (std::strtod(text, nullptr) > kMaxSeconds)
            break;
    }
    return std::string(text) + " s";
}

// ---- opening by name: UTF-8 everywhere, UTF-16 on Windows ----

// libsndfile writes a failed open's message into one global buffer of its
// own, unguarded, so two threads that fail to open at once race on it.
// Opening is a matter of reading a header: opens take turns, reading the
// samples does not.
std::mutex& openingTurn()
{
    static std::mutex turn;
    return turn;
}

SNDFILE* openSoundFile(const fs::path& path, SF_INFO& info)
{
    std::lock_guard<std::mutex> inTurn(openingTurn());
#ifdef _WIN32
    return sf_wchar_open(path.c_str(), SFM_READ, &info);
#else
    return sf_open(path.c_str(), SFM_READ, &info);
#endif
}

std::FILE* openPlainFile(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// ---- a block of memory as libsndfile's virtual file ----

struct MemoryFile
{
    const unsigned char* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->size;
    // A seek outside the bytes stops at their ends: reads there find nothing.
    file->position = std::clamp<sf_count_t>(base + offset, 0, file->size);
    return file->position;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, file->size - file->position);
    if (n > 0)
        std::memcpy(destination, file->data + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*)
{
    return 0; // opened for reading only
}

sf_count_t memoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

struct SoundFile
{
    SNDFILE* handle = nullptr;
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile()
    {
        if (handle)
            sf_close(handle);
    }
};

// ---- why libsndfile could not open a file ----

// Containers that this build of libsndfile may lack (the Windows build has
// no external codecs): a file of one of them is named, rather than called
// "not an audio file".
struct CodecMark
{
    const char* magic;
    int majorFormat;
    const char* name;
};
const CodecMark kCodecMarks[] = {
    {"fLaC", SF_FORMAT_FLAC, "FLAC"},
    {"OggS", SF_FORMAT_OGG, "Ogg"},
    {"ID3", SF_FORMAT_MPEG, "MP3"},
};

bool buildReadsMajorFormat(int format)
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i)
    {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 &&
            (info.format & SF_FORMAT_TYPEMASK) == format)
            return true;
    }
    return false;
}

// The reason for a file libsndfile refused, from its first bytes.
std::string refusalReason(const unsigned char* head, size_t length)
{
    for (const CodecMark& mark : kCodecMarks)
    {
        const size_t n = std::strlen(mark.magic);
        if (length >= n && std::memcmp(head, mark.magic, n) == 0 && !buildReadsMajorFormat(mark.majorFormat))
            return std::string("is a ") + mark.name + " file, which this build cannot read (use WAV or AIFF)";
    }
    return "not an audio file";
}

// ---- reading an opened file ----

// Whether libsndfile's log says the samples' chunk ("data" in WAV, RF64 and
// CAF, "SSND" in AIFF) is shorter than its header says: "data : 9602
// (should be 4779)". Other sizes it corrects (the RIFF or FORM size, an odd
// chunk length) say nothing about missing samples.
bool dataChunkCutShort(SNDFILE* handle)
{
    char log[8192] = {};
    sf_command(handle, SFC_GET_LOG_INFO, log, sizeof log);
    for (const char* line = log; *line;)
    {
        const char* end = std::strchr(line, '\n');
        const std::string text(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
        const size_t start = text.find_first_not_of(' ');
        if (start != std::string::npos && (text.compare(start, 6, "data :") == 0 || text.compare(start, 6, "SSND :") == 0) &&
            text.find("(should be") != std::string::npos)
            return true;
        if (!end)
            break;
        line = end + 1;
    }
    return false;
}

bool readOpened(SNDFILE* handle, const SF_INFO& info, const std::string& name, ImpulseFile& out,
                std::string& error)
{
    if (info.channels < 1)
    {
        error = failure(name, "not an audio file");
        return false;
    }
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
    {
        error = failure(name, "sample rate " + std::to_string(info.samplerate) + " Hz is outside " +
                                  std::to_string(kMinSampleRate / 1000) + " to " +
                                  std::to_string(kMaxSampleRate / 1000) + " kHz");
        return false;
    }
    if (info.frames <= 0)
    {
        error = failure(name, "has no samples");
        return false;
    }

    const auto fileChannels = static_cast<size_t>(info.channels);
    const size_t kept = std::min<size_t>(fileChannels, 2);
    const auto maxFrames = static_cast<int64_t>(std::floor(kMaxSeconds * info.samplerate));

    ImpulseFile file;
    file.name = name;
    file.sampleRate = info.samplerate;
    file.fileChannels = info.channels;
    file.channels.assign(kept, {});
    for (auto& channel : file.channels)
        channel.reserve(static_cast<size_t>(std::min<int64_t>(info.frames, maxFrames)));

    // The length is where the last audible frame is: the last one at or
    // above -120 dB of the peak so far. Every frame after the true peak
    // compares with the true peak, and the last audible frame is never
    // before it, so the running peak gives the same answer as the final
    // one would, in a single pass that stores nothing past the limit.
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * fileChannels);
    double peak = 0.0;
    int64_t frames = 0;
    int64_t lastAudible = -1;
    for (;;)
    {
        const sf_count_t got = sf_readf_float(handle, block.data(), kBlockFrames);
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i, ++frames)
        {
            const float* frame = block.data() + static_cast<size_t>(i) * fileChannels;
            double level = 0.0;
            for (size_t c = 0; c < kept; ++c)
            {
                if (!std::isfinite(frame[c]))
                {
                    error = failure(name, "contains non-finite samples");
                    return false;
                }
                level = std::max(level, static_cast<double>(std::fabs(frame[c])));
            }
            peak = std::max(peak, level);
            if (level > 0.0 && level >= peak * kSilenceBelowPeak)
                lastAudible = frames;
            if (frames < maxFrames)
                for (size_t c = 0; c < kept; ++c)
                    file.channels[c].push_back(frame[c]);
        }
    }
    const bool readError = sf_error(handle) != SF_ERR_NO_ERROR;

    if (frames == 0)
    {
        error = failure(name, readError ? "not an audio file" : "has no samples");
        return false;
    }
    if (peak == 0.0)
    {
        error = failure(name, "silent");
        return false;
    }
    const int64_t length = lastAudible + 1;
    if (length > maxFrames)
    {
        char limit[16];
        std::snprintf(limit, sizeof limit, "%g", kMaxSeconds);
        error = failure(name, std::string("longer than ") + limit + " s (" +
                                  secondsText(static_cast<double>(length) / info.samplerate) + ")");
        return false;
    }
    for (auto& channel : file.channels)
    {
        channel.resize(static_cast<size_t>(length));
        channel.shrink_to_fit();
    }
    file.trimmedFrames = frames - length;

    if (fileChannels > kept)
        file.notes.push_back("used the first " + std::to_string(kept) + " of " + std::to_string(fileChannels) +
                             " channels");
    // A file cut short loads what it holds: what came before is the
    // response's beginning, which is the part that counts. libsndfile then
    // either stops with a decoder error or plays the data that is there
    // and logs the data chunk's size it corrected.
    if (readError || frames < info.frames || dataChunkCutShort(handle))
    {
        char held[32];
        std::snprintf(held, sizeof held, "%.2f s", static_cast<double>(frames) / info.samplerate);
        file.notes.push_back(std::string("the file is shorter than its header says (cut short?): loaded the ") +
                             held + " it holds");
    }
    out = std::move(file);
    return true;
}

} // namespace

bool readImpulseFile(const std::string& path, ImpulseFile& out, std::string& error)
{
    out = ImpulseFile{};
    const fs::path file = fs::u8path(path);
    const std::string name = baseName(file);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
    {
        error = failure(name, "no such file");
        return false;
    }
    if (fs::is_directory(status))
    {
        error = failure(name, "is a folder");
        return false;
    }
    // A pipe or a device would block or never end.
    if (!fs::is_regular_file(status))
    {
        error = failure(name, "not an audio file");
        return false;
    }

    SF_INFO info{};
    SoundFile sound;
    sound.handle = openSoundFile(file, info);
    if (!sound.handle)
    {
        // libsndfile's own reason is kept in a global; look at the file
        // instead, which is safe on any thread.
        std::FILE* plain = openPlainFile(file);
        if (!plain)
        {
            error = failure(name, "cannot be opened: " + std::generic_category().message(errno));
            return false;
        }
        unsigned char head[4] = {};
        const size_t got = std::fread(head, 1, sizeof head, plain);
        std::fclose(plain);
        error = failure(name, refusalReason(head, got));
        return false;
    }
    if (!readOpened(sound.handle, info, name, out, error))
        return false;
    const fs::path absolute = fs::absolute(file, ec);
    out.path = (ec ? file : absolute).lexically_normal().u8string();
    return true;
}

bool readImpulseMemory(const void* data, size_t size, const std::string& name, ImpulseFile& out,
                       std::string& error)
{
    out = ImpulseFile{};
    const std::string shownName = baseName(fs::u8path(name));
    MemoryFile memory;
    memory.data = static_cast<const unsigned char*>(data);
    memory.size = data ? static_cast<sf_count_t>(size) : 0;

    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SoundFile sound;
    {
        std::lock_guard<std::mutex> inTurn(openingTurn());
        sound.handle = sf_open_virtual(&io, SFM_READ, &info, &memory);
    }
    if (!sound.handle)
    {
        error = failure(shownName, refusalReason(memory.data, static_cast<size_t>(memory.size)));
        return false;
    }
    return readOpened(sound.handle, info, shownName, out, error);
}

} // namespace zelvar::userir
