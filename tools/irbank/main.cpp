// zelvar-irbank: the cabinet impulse bank's generator and tool.
//
//   zelvar-irbank generate OUT.bin         synthesize the bank (what the build runs)
//   zelvar-irbank import DIR OUT.bin       bank from recorded WAV responses in DIR
//   zelvar-irbank export BANK.bin DIR      every table as a 32-bit float WAV
//   zelvar-irbank plot BANK.bin OUT.png    magnitude responses per cabinet
//   zelvar-irbank check BANK.bin           measure a bank against the stored characteristics
//   zelvar-irbank measure BANK.bin         third-octave comparison with real cabinet responses
//   zelvar-irbank measure-model            the same for the bank synthesized in memory
//   zelvar-irbank plot-realism BANK.bin OUT.png   that comparison as a plot
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BankCheck.h"
#include "CabinetModel.h"
#include "Realism.h"
#include "resources/CabinetBank.h"
#ifdef ZELVAR_IRBANK_IO
#include "BankIo.h"
#include "RealismPlot.h"
#endif

namespace {

// Printed to stdout for help, and to stderr with exit status 2 when no command matches; the byte
// count it states is 1173 × 1024 × 8.
const char* const kUsage = R"(usage:
  zelvar-irbank generate OUT.bin
      Synthesizes the cabinet impulse bank: 1173 tables x 1024 samples,
      written as raw little-endian doubles (9609216 bytes). The build runs
      this; the result is always the same.
  zelvar-irbank import DIR OUT.bin
      Builds a bank from recorded impulse responses: every WAV file in DIR
      named
          CABINET_MICROPHONE_POSITION_DISTANCE_ENVIRONMENT_SESSION.wav
      for example A1x12_SM57_Axis_Dist0_Stand_Session1.wav, with
          CABINET      A1x12 C1x10 O1x10 S1x8
          MICROPHONE   AKGP420 SM57 SM58 R122MKII
          POSITION     Axis OffL OffR
          DISTANCE     Dist0 Dist1 Dist2
          ENVIRONMENT  Stand GRF
          SESSION      Session1 Session2
      (names are case-sensitive; the first channel of a multi-channel file
      is used) is resampled to 44.1 kHz and 88.2 kHz (libsamplerate), cut to
      1024 samples and normalized: low-rate peak 0.268..0.292, the high-rate
      table by about the same gain within 0.011..0.129. Recordings that are
      missing are reported and synthesized; the composed components
      (tables 1..20) are always synthesized. Build with it through
      cmake -DZELVAR_CABINET_BANK_FILE=OUT.bin.
  zelvar-irbank export BANK.bin DIR
      Writes table-0000.wav .. table-1172.wav into DIR: 32-bit float mono,
      44100 Hz for the low-rate tables (odd numbers and table 0), 88200 Hz
      for the high-rate tables (even numbers), to load in other convolvers.
  zelvar-irbank plot BANK.bin OUT.png
      Magnitude responses of the four recorded cabinets, one curve per
      microphone, at Axis, Dist0, Stand, Session1 (docs/cabinets.png).
  zelvar-irbank check BANK.bin
      Prints the bank's levels, peak positions and lengths, and whether they
      lie in the stored ranges (exit status 1 if not).
  zelvar-irbank measure BANK.bin [--reference FILE]
  zelvar-irbank measure-model [--reference FILE]
      Compares the 576 low-rate recorded tables with real guitar-cabinet
      responses in third-octave band levels (63 Hz .. 12.5 kHz, each curve
      at 0 dB mean over 200 Hz .. 4 kHz): the bank's mean curve next to the
      real mean, band by band; the distance D (RMS dB over 80 Hz .. 8 kHz)
      of each table to the real mean, overall, by cabinet and by
      microphone; the share of band values inside the real range; and how
      far apart the cabinets' and the microphones' mean curves lie.
      measure-model synthesizes the bank in memory first (no file).
      FILE defaults to the reference data kept with this tool
      (real-cabinet-bands.csv).
  zelvar-irbank plot-realism BANK.bin OUT.png [--reference FILE]
      The bank's mean band levels and each cabinet's against the real
      average, with the real lowest..highest range shaded.
)";

// Doubles in a whole bank; readBank accepts a file of exactly this many, kBankValues × 8 bytes.
constexpr size_t kBankValues = static_cast<size_t>(kCabinetTableCount) * kCabinetTableLength;

// Writes the whole vector in one fwrite; on any failure the partial file is removed, so no
// truncated bank remains at path.
bool writeBank(const std::vector<double>& bank, const std::string& path)
{
    // Raw little-endian doubles: on the little-endian machines we build on,
    // the in-memory representation.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bank.data(), sizeof(double), bank.size(), f) != bank.size())
    {
        std::fprintf(stderr, "zelvar-irbank: cannot write %s\n", path.c_str());
        if (f)
            std::fclose(f);
        std::remove(path.c_str());
        return false;
    }
    // fclose can fail when buffered data cannot be flushed, so its result counts as a write
    // failure too.
    if (std::fclose(f) != 0)
    {
        std::fprintf(stderr, "zelvar-irbank: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// Accepts only files of exactly kBankValues doubles: fread catches a short file and the extra
// fgetc catches a longer one. On failure, bank holds whatever was read.
bool readBank(const std::string& path, std::vector<double>& bank)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        std::fprintf(stderr, "zelvar-irbank: cannot read %s\n", path.c_str());
        return false;
    }
    bank.assign(kBankValues, 0.0);
    const size_t got = std::fread(bank.data(), sizeof(double), bank.size(), f);
    const bool longer = std::fgetc(f) != EOF;
    std::fclose(f);
    if (got != kBankValues || longer)
    {
        std::fprintf(stderr, "zelvar-irbank: %s is not a cabinet bank (1173 x 1024 doubles, 9609216 bytes)\n",
                     path.c_str());
        return false;
    }
    return true;
}

// hardware_concurrency may return 0, so at least one thread is used.
unsigned threads() { return std::max(1u, std::thread::hardware_concurrency()); }

// Takes "--reference FILE" out of args and reads that file, or the
// reference data kept beside the sources.
bool readReference(std::vector<std::string>& args, irbank::ReferenceBands& reference)
{
    // The default path comes from a build-time macro.
    std::string path = ZELVAR_IRBANK_REFERENCE_BANDS;
    // Only the first --reference is taken out, with its file, wherever it stands; for `measure
    // --reference r.csv b.bin` args ends as {b.bin}, so the positional counts checked in main
    // exclude it.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--reference")
        {
            // A trailing --reference with no file fails here rather than being read as a bank
            // path.
            if (i + 1 == args.size())
            {
                std::fprintf(stderr, "zelvar-irbank: --reference needs a file\n");
                return false;
            }
            path = args[i + 1];
            const auto at = args.begin() + static_cast<std::ptrdiff_t>(i);
            args.erase(at, at + 2);
            break;
        }
    std::string error;
    if (!irbank::readReferenceBands(path, reference, error))
    {
        std::fprintf(stderr, "zelvar-irbank: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Tables lie back to back in bank, so table t starts t·kCabinetTableLength values in; the function
// always returns 0 because measuring has no pass or fail.
int measure(const std::vector<double>& bank, const irbank::ReferenceBands& reference)
{
    const irbank::RealismFigures figures = irbank::measureRealism(
        [&bank](int t) { return bank.data() + static_cast<size_t>(t) * kCabinetTableLength; }, reference);
    irbank::printRealism(figures, reference);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // No command gives an empty string, which matches nothing and ends with the usage on stderr.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Exit status is 0 on success, 1 on failure and 2 for unrecognized usage.
    if (command == "generate" && argc == 3)
        return writeBank(irbank::synthesizeBank(threads()), argv[2]) ? 0 : 1;
    if (command == "check" && argc == 3)
    {
        std::vector<double> bank;
        if (!readBank(argv[2], bank))
            return 1;
        return irbank::checkBank(bank, false) ? 0 : 1;
    }
    if (command == "measure" || command == "measure-model" || command == "plot-realism")
    {
        // The arguments after the command; readReference removes --reference and its file before
        // the counts below are checked.
        std::vector<std::string> args(argv + 2, argv + argc);
        irbank::ReferenceBands reference;
        // The reference is read before the argument counts are checked, so a bad reference file
        // fails with 1 even when the other arguments would not match.
        if (!readReference(args, reference))
            return 1;
        std::vector<double> bank;
        // Any count that fits none of the three forms falls out of this block to the usage
        // message.
        if (command == "measure-model" && args.empty())
            return measure(irbank::synthesizeBank(threads()), reference);
        if (command == "measure" && args.size() == 1)
            return readBank(args[0], bank) ? measure(bank, reference) : 1;
        if (command == "plot-realism" && args.size() == 2)
        {
#ifdef ZELVAR_IRBANK_IO
            if (!readBank(args[0], bank))
                return 1;
            // The same figures as measure, fed to the plot instead of the printed report.
            const irbank::RealismFigures figures = irbank::measureRealism(
                [&bank](int t) { return bank.data() + static_cast<size_t>(t) * kCabinetTableLength; }, reference);
            return irbank::plotRealism(figures, reference, args[1]) ? 0 : 1;
#else
            std::fprintf(stderr, "zelvar-irbank: plot-realism needs cairo, which this build lacks\n");
            return 1;
#endif
        }
    }
    if ((command == "import" || command == "export" || command == "plot") && argc == 4)
    {
#ifdef ZELVAR_IRBANK_IO
        if (command == "import")
        {
            // Starts from the synthesized bank, so tables without a recording keep their
            // synthesized values; importRecordings replaces the rest.
            std::vector<double> bank = irbank::synthesizeBank(threads());
            if (!irbank::importRecordings(argv[2], bank))
                return 1;
            // Checked before writing, but the bank is written even when a value is out of range;
            // that case then exits with 1.
            const bool inRange = irbank::checkBank(bank, false);
            if (!writeBank(bank, argv[3]))
                return 1;
            return inRange ? 0 : 1;
        }
        // export and plot both work on an existing bank file.
        std::vector<double> bank;
        if (!readBank(argv[2], bank))
            return 1;
        if (command == "export")
            return irbank::exportTables(bank, argv[3]) ? 0 : 1;
        return irbank::plotCabinets(bank, argv[3]) ? 0 : 1;
#else
        std::fprintf(stderr, "zelvar-irbank: %s needs libsamplerate, libsndfile and cairo, which this build lacks\n",
                     command.c_str());
        return 1;
#endif
    }
    std::fputs(kUsage, stderr);
    return 2;
}
