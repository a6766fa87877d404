/*
 * Moves tables in and out of the bank and draws them. importRecordings scans a directory for WAV
 * files whose names encode a recorded pair. It reads the first channel, resamples it to the low
 * and high table rates and cuts it to table length. After normalizeRecordedPair, it overwrites
 * that pair's two tables, and pairs without a file keep their existing tables. exportTables writes
 * every table as its own float WAV file. plotCabinets draws one panel per cabinet with each
 * microphone's low-rate magnitude response into a PNG.
 */
#include "BankIo.h"

#include <cairo.h>
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "CabinetModel.h"
#include "Fft.h"
#include "PngOutput.h"
#include "resources/CabinetBank.h"

namespace irbank {

namespace fs = std::filesystem;

namespace {

int findName(const std::string& token, const char* const* names, int count)
{
    // Exact, case-sensitive match; -1 when the token is none of the count names.
    for (int i = 0; i < count; ++i)
        if (token == names[i])
            return i;
    return -1;
}

// Recorded pair of a file name, or -1 when it does not follow the scheme.
int pairOfFileName(const std::string& stem)
{
    std::vector<std::string> t;
    std::stringstream in(stem);
    // Split on '_'; a trailing underscore adds no extra part.
    for (std::string part; std::getline(in, part, '_');)
        t.push_back(part);
    // A stem with five or seven parts is not a recording; the six parts are cabinet, microphone,
    // position, distance, environment and session, in that order.
    if (t.size() != 6)
        return -1;
    const int cab = findName(t[0], kCabinetCabinetNames, kCabinetCabinets);
    const int mic = findName(t[1], kCabinetMicrophoneNames, kCabinetMicrophones);
    const int pos = findName(t[2], kCabinetPositionNames, kCabinetPositions);
    const int dist = findName(t[3], kCabinetDistanceNames, kCabinetDistances);
    const int env = findName(t[4], kCabinetEnvironmentNames, kCabinetEnvironments);
    const int ses = findName(t[5], kCabinetSessionNames, kCabinetSessions);
    if (cab < 0 || mic < 0 || pos < 0 || dist < 0 || env < 0 || ses < 0)
        return -1;
    // recordedCabinetPair takes the session first and the microphone last, an order different from
    // the file name's.
    return recordedCabinetPair(ses, cab, pos, dist, env, mic);
}

std::string fileNameOfPair(int pair)
{
    const Recording r = recordingOfPair(pair);
    // Builds the name pairOfFileName parses, in the same part order, so a missing pair is reported
    // under the name that would import it.
    return std::string(kCabinetCabinetNames[r.cabinet]) + "_" + kCabinetMicrophoneNames[r.microphone] + "_" +
           kCabinetPositionNames[r.position] + "_" + kCabinetDistanceNames[r.distance] + "_" +
           kCabinetEnvironmentNames[r.environment] + "_" + kCabinetSessionNames[r.session] + ".wav";
}

bool readMono(const fs::path& path, std::vector<float>& samples, int& rate)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.string().c_str(), SFM_READ, &info);
    if (!f)
    {
        // There is no handle to ask, so sf_strerror(nullptr) reports libsndfile's most recent open
        // error.
        std::fprintf(stderr, "zelvar-irbank: cannot read %s: %s\n", path.string().c_str(), sf_strerror(nullptr));
        return false;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    // A stereo response is taken from its first channel (the usual layout
    // of two-mic captures is one mic per channel).
    samples.resize(static_cast<size_t>(info.frames));
    // Frames are interleaved, so the first channel of frame i sits at i * channels.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = frames[i * static_cast<size_t>(info.channels)];
    rate = info.samplerate;
    return true;
}

// One rate class of a recording: resampled, cut to the table length with
// a short fade (never reaching zero) when the recording is longer.
std::vector<double> toTable(const std::vector<float>& in, int inRate, double outRate)
{
    std::vector<float> out;
    if (static_cast<double>(inRate) == outRate)
        out = in;
    else
    {
        // Output over input rate: a 48000 Hz file resampled to 44100 Hz gives 0.91875.
        const double ratio = outRate / inRate;
        // The expected length plus 16 frames of headroom; the buffer is trimmed below to the
        // frames actually produced.
        out.resize(static_cast<size_t>(std::ceil(static_cast<double>(in.size()) * ratio)) + 16);
        SRC_DATA d{};
        d.data_in = in.data();
        d.input_frames = static_cast<long>(in.size());
        d.data_out = out.data();
        d.output_frames = static_cast<long>(out.size());
        d.src_ratio = ratio;
        const int err = src_simple(&d, SRC_SINC_BEST_QUALITY, 1);
        // A failed conversion is reported but not returned; the table is built from whatever
        // frames were generated.
        if (err)
            std::fprintf(stderr, "zelvar-irbank: resampling failed: %s\n", src_strerror(err));
        out.resize(static_cast<size_t>(d.output_frames_gen));
    }
    std::vector<double> t(kTableLength, 0.0);
    // A recording shorter than the table is followed by zeros.
    for (size_t i = 0; i < t.size() && i < out.size(); ++i)
        t[i] = out[i];
    if (out.size() > t.size())
    {
        const int fade = 64;
        // Half a raised cosine over the last 64 samples whose argument runs from pi/65 to 64pi/65,
        // never reaching pi. The first gain is about 0.9988 and the last about 0.0006, so the fade
        // itself forces no sample to exactly zero.
        for (int i = 0; i < fade; ++i)
            t[static_cast<size_t>(kTableLength - fade + i)] *= 0.5 * (1.0 + std::cos(3.14159265358979 * (i + 1) / (fade + 1)));
    }
    return t;
}

} // namespace

bool importRecordings(const std::string& dir, std::vector<double>& bank)
{
    std::map<int, fs::path> found;
    int ignored = 0;
    std::error_code ec;
    // Constructed with an error code, so an unlistable directory gives an empty loop and is
    // reported after it instead of throwing.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    {
        if (!e.is_regular_file())
            continue;
        std::string ext = e.path().extension().string();
        // The extension is compared case-insensitively, so .WAV is accepted too.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const int pair = ext == ".wav" ? pairOfFileName(e.path().stem().string()) : -1;
        if (pair < 0)
        {
            std::printf("ignored (name does not follow the scheme): %s\n", e.path().filename().string().c_str());
            ++ignored;
            continue;
        }
        // Two files naming the same pair leave only the one the iteration reaches last.
        found[pair] = e.path();
    }
    if (ec)
    {
        std::fprintf(stderr, "zelvar-irbank: cannot list %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }

    // Pairs go in ascending order. A read failure returns at once, with the earlier pairs already
    // written into bank.
    for (const auto& [pair, path] : found)
    {
        std::vector<float> samples;
        int rate = 0;
        if (!readMono(path, samples, rate))
            return false;
        // The same samples become both tables, one resampled to kLowRate and one to kHighRate.
        TablePair p{toTable(samples, rate, kLowRate), toTable(samples, rate, kHighRate)};
        normalizeRecordedPair(p, pair);
        // bank must already hold the full set of tables; recordedCabinetTable gives each pair's
        // slot.
        std::copy(p.low.begin(), p.low.end(), bank.begin() + static_cast<std::ptrdiff_t>(recordedCabinetTable(pair, false)) * kTableLength);
        std::copy(p.high.begin(), p.high.end(), bank.begin() + static_cast<std::ptrdiff_t>(recordedCabinetTable(pair, true)) * kTableLength);
    }
    int missing = 0;
    for (int k = 0; k < kRecordedPairs; ++k)
        if (!found.count(k))
        {
            // Names at most 20 missing pairs, then prints the total once there are more than 20.
            if (missing < 20)
                std::printf("missing, synthesized: %s\n", fileNameOfPair(k).c_str());
            ++missing;
        }
    if (missing > 20)
        std::printf("... %d missing in all\n", missing);
    std::printf("imported %zu of %d recordings, %d synthesized, %d files ignored\n", found.size(), kRecordedPairs, missing,
                ignored);
    return true;
}

bool exportTables(const std::vector<double>& bank, const std::string& dir)
{
    std::error_code ec;
    // A failure here is not checked; it shows up as the first sf_open failure below.
    fs::create_directories(dir, ec);
    for (int t = 0; t < kTableCount; ++t)
    {
        char name[32];
        // Four-digit zero-padded numbers, so names sort in table order, such as table-0007.wav.
        std::snprintf(name, sizeof name, "table-%04d.wav", t);
        const fs::path path = fs::path(dir) / name;
        SF_INFO info{};
        info.channels = 1;
        // Table 0 and odd tables get 44100 Hz, even tables from 2 up get 88200 Hz.
        info.samplerate = (t > 0 && t % 2 == 0) ? 88200 : 44100; // even tables are the high-rate twins
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(path.string().c_str(), SFM_WRITE, &info);
        if (!f)
        {
            std::fprintf(stderr, "zelvar-irbank: cannot write %s: %s\n", path.string().c_str(), sf_strerror(nullptr));
            return false;
        }
        // Doubles are written into a float WAV, so libsndfile converts each sample to single
        // precision.
        sf_writef_double(f, bank.data() + static_cast<size_t>(t) * kTableLength, kTableLength);
        sf_close(f);
    }
    return true;
}

bool plotCabinets(const std::vector<double>& bank, const std::string& png)
{
    constexpr int kCellW = 520, kCellH = 330, kHeader = 56, kLeft = 56, kBottom = 36, kTop = 30, kRight = 16;
    constexpr double kMinHz = 20.0, kMaxHz = 20000.0, kTopDb = 5.0, kBottomDb = -55.0;
    const auto& colours = kPlotColours;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2 * kCellW, kHeader + 2 * kCellH);
    cairo_t* cr = startPlot(surface, "Zelvar cabinet bank: magnitude responses at 44.1 kHz (Axis, Dist0, Stand, Session1)");
    for (int m = 0; m < kCabinetMicrophones; ++m)
    {
        // Legend: a colour swatch and the microphone name, one every 150 pixels along the header.
        const double x = 16 + 150 * m;
        cairo_set_source_rgb(cr, colours[m][0], colours[m][1], colours[m][2]);
        cairo_rectangle(cr, x, 36, 22, 4);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x + 28, 42);
        cairo_show_text(cr, kCabinetMicrophoneNames[m]);
    }

    const size_t n = 8192;
    for (int c = 0; c < kCabinetCabinets; ++c)
    {
        // Cabinet c goes to column c % 2 and row c / 2 below the header strip.
        const double x0 = (c % 2) * kCellW + kLeft, y0 = kHeader + (c / 2) * kCellH + kTop;
        const double w = kCellW - kLeft - kRight, h = kCellH - kTop - kBottom;
        // Logarithmic frequency axis: 20 Hz maps to x0, 20 kHz to x0 + w, and their geometric
        // mean, about 632 Hz, to the middle.
        auto px = [&](double hz) { return x0 + w * std::log(hz / kMinHz) / std::log(kMaxHz / kMinHz); };
        // Linear dB axis from 5 dB at the top to -55 dB at the bottom; -25 dB lies at mid-height.
        auto py = [&](double db) { return y0 + h * (kTopDb - db) / (kTopDb - kBottomDb); };

        // Grid and labels.
        cairo_set_line_width(cr, 1.0);
        for (double hz : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
        {
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            cairo_move_to(cr, px(hz), y0);
            cairo_line_to(cr, px(hz), y0 + h);
            cairo_stroke(cr);
            char label[16];
            std::snprintf(label, sizeof label, hz >= 1000 ? "%.0fk" : "%.0f", hz >= 1000 ? hz / 1000 : hz);
            cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
            cairo_move_to(cr, px(hz) - 10, y0 + h + 16);
            cairo_show_text(cr, label);
        }
        // Horizontal lines at -50, -40, ..., 0 dB.
        for (double db = kBottomDb + 5; db <= kTopDb; db += 10)
        {
            drawDbGridLine(cr, x0, w, py(db), db, 0.85);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, x0, y0, w, h);
        cairo_stroke(cr);
        cairo_move_to(cr, x0, y0 - 8);
        cairo_show_text(cr, (std::string(kCabinetCabinetNames[c]) + "   (dB, relative to the loudest curve)").c_str());

        // Curves, all four relative to the loudest point of the panel.
        std::vector<std::vector<double>> db(kCabinetMicrophones);
        double top = -1e9;
        for (int m = 0; m < kCabinetMicrophones; ++m)
        {
            // Low-rate table of session 0, position 0, distance 0 and environment 0 for this
            // cabinet and microphone. Only its first kTableLength points are filled; the rest of
            // the 8192-point transform is zero padding.
            const double* t = bank.data() + static_cast<size_t>(recordedCabinetTable(recordedCabinetPair(0, c, 0, 0, 0, m), false)) * kTableLength;
            std::vector<Complex> x(n);
            for (int i = 0; i < kTableLength; ++i)
                x[static_cast<size_t>(i)] = t[i];
            fft(x);
            db[static_cast<size_t>(m)].resize(n / 2 + 1);
            for (size_t k = 0; k <= n / 2; ++k)
            {
                // 20 log10 of the magnitude, with a 1e-12 floor so silent bins give -240 dB
                // instead of minus infinity.
                db[static_cast<size_t>(m)][k] = 20.0 * std::log10(std::abs(x[k]) + 1e-12);
                // Only bins at or above 20 Hz set the panel's loudest point, so a large DC or
                // sub-20 Hz level does not push the visible curves down.
                if (static_cast<double>(k) * kLowRate / n >= kMinHz)
                    top = std::max(top, db[static_cast<size_t>(m)][k]);
            }
        }
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, w, h);
        cairo_clip(cr);
        cairo_set_line_width(cr, 1.6);
        for (int m = 0; m < kCabinetMicrophones; ++m)
        {
            cairo_set_source_rgb(cr, colours[m][0], colours[m][1], colours[m][2]);
            bool first = true;
            for (size_t k = 1; k <= n / 2; ++k)
            {
                const double hz = static_cast<double>(k) * kLowRate / n;
                // Drawing starts at 18 Hz so the line reaches the left edge, and the clip set
                // above hides what falls outside the panel. Bin 0 is never drawn.
                if (hz < kMinHz * 0.9)
                    continue;
                // Shifted by the panel's loudest value, so the highest point of the four curves
                // sits at 0 dB.
                const double y = py(db[static_cast<size_t>(m)][k] - top);
                if (first)
                    cairo_move_to(cr, px(hz), y);
                else
                    cairo_line_to(cr, px(hz), y);
                first = false;
            }
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }

    return writePngAndRelease(surface, cr, png);
}

} // namespace irbank
