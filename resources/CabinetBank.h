// The cabinet impulse bank: 1173 constant tables of 1024 doubles compiled
// into the library, and the rule that picks three of them for a cabinet
// index and a sample rate.
//
// Layout (table numbers):
//   0            all zeros, for component slots a cabinet does not use
//   1 .. 20      components of the composed cabinets "Cab1".."Cab8", in
//                pairs: odd = low-rate version, next even = high-rate version
//   21 .. 1172   576 recorded pairs: pair k at 21 + 2k (low rate) and
//                22 + 2k (high rate), k = 288*session + 72*cabinet
//                + 24*position + 8*distance + 4*environment + microphone
// Low rate means a sample rate below 50 000 Hz, high rate 50 000 Hz and up.
//
// The blob is stored as little-endian IEEE doubles in a read-only section,
// aligned to 16 bytes, so on x86-64 the tables are read in place: no copy,
// no start-up work, and slots may keep pointers into it for the life of the
// process.
#pragma once

struct CCabinetSlots
{
    int lo;
    int width;
    int hi;
};

constexpr int kCabinetTableCount = 1173;
constexpr int kCabinetTableLength = 1024;
constexpr int kCabinetIndexCount = 584;
constexpr int kCabinetComposedCount = 8;
constexpr int kCabinetFirstRecordedTable = 21;
constexpr int kCabinetHighRateFrom = 50000;

// Recorded-set dimensions, in the order of the names below.
constexpr int kCabinetSessions = 2;
constexpr int kCabinetCabinets = 4;
constexpr int kCabinetPositions = 3;
constexpr int kCabinetDistances = 3;
constexpr int kCabinetEnvironments = 2;
constexpr int kCabinetMicrophones = 4;

extern const char* const kCabinetSessionNames[kCabinetSessions];         // "Session1", "Session2"
extern const char* const kCabinetCabinetNames[kCabinetCabinets];         // "A1x12", "C1x10", "O1x10", "S1x8"
extern const char* const kCabinetPositionNames[kCabinetPositions];       // "Axis", "OffL", "OffR"
extern const char* const kCabinetDistanceNames[kCabinetDistances];       // "Dist0", "Dist1", "Dist2"
extern const char* const kCabinetEnvironmentNames[kCabinetEnvironments]; // "Stand", "GRF"
extern const char* const kCabinetMicrophoneNames[kCabinetMicrophones];   // "AKGP420", "SM57", "SM58", "R122MKII"

// Recorded pair number k (0..575) of one recording.
constexpr int recordedCabinetPair(int session, int cabinet, int position, int distance, int environment,
                                  int microphone)
{
    return 288 * session + 72 * cabinet + 24 * position + 8 * distance + 4 * environment + microphone;
}

// Table number of recorded pair k at the low (highRate false) or high rate.
constexpr int recordedCabinetTable(int pair, bool highRate)
{
    return kCabinetFirstRecordedTable + 2 * pair + (highRate ? 1 : 0);
}

// Table 0..1172 of the bank; an out-of-range number gives the zero table.
const double* cabinetTable(int table);

// The three tables (Lo, Width, Hi slot) for a cabinet index 0..583 at a
// sample rate. An index outside 0..583 selects index 0 ("Cab1").
CCabinetSlots selectCabinetTables(int index, int sampleRate);
