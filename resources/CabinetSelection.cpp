// Names of the recorded set and the selection rule. Kept apart from the
// bank data so the generator (which produces that data) can share them.
#include "resources/CabinetBank.h"

const char* const kCabinetSessionNames[kCabinetSessions] = {"Session1", "Session2"};
const char* const kCabinetCabinetNames[kCabinetCabinets] = {"A1x12", "C1x10", "O1x10", "S1x8"};
const char* const kCabinetPositionNames[kCabinetPositions] = {"Axis", "OffL", "OffR"};
const char* const kCabinetDistanceNames[kCabinetDistances] = {"Dist0", "Dist1", "Dist2"};
const char* const kCabinetEnvironmentNames[kCabinetEnvironments] = {"Stand", "GRF"};
const char* const kCabinetMicrophoneNames[kCabinetMicrophones] = {"AKGP420", "SM57", "SM58", "R122MKII"};

namespace {

// Lo, Width and Hi tables of "Cab1".."Cab8", low-rate numbers. The high-rate
// twin of a component is the next table, except that "Cab1" takes its Lo
// slot from two different recordings: "C1x10" (table 165) at low rates and
// "A1x12" (table 22) at high rates, both "Session1", "Axis", "Dist0",
// "Stand", "AKGP420".
struct ComposedCabinet
{
    int lo, width, hi;
};
constexpr ComposedCabinet kComposed[kCabinetComposedCount] = {
    {165, 0, 17}, {1, 3, 5}, {7, 9, 5}, {11, 9, 5}, {13, 9, 5}, {15, 9, 5}, {7, 9, 17}, {7, 9, 19},
};

int highRateTwin(int lowTable) { return lowTable == 0 ? 0 : lowTable + 1; }

} // namespace

CCabinetSlots selectCabinetTables(int index, int sampleRate)
{
    if (index < 0 || index >= kCabinetIndexCount)
        index = 0;
    const bool high = sampleRate >= kCabinetHighRateFrom;
    if (index >= kCabinetComposedCount)
        return {recordedCabinetTable(index - kCabinetComposedCount, high), 0, 0};

    const ComposedCabinet& c = kComposed[index];
    if (!high)
        return {c.lo, c.width, c.hi};
    const int lo = index == 0 ? recordedCabinetTable(0, true) : highRateTwin(c.lo);
    return {lo, highRateTwin(c.width), highRateTwin(c.hi)};
}
