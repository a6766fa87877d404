// What the panel description must declare, shared by the Linux panel tests
// and the Windows reader test so both builds hold the same description to
// the same list: the control-tag names in tag order (tag = position in the
// amplifier's control list), the shell's host parameters it shows, the
// framework's reserved tags, the bitmaps and the number of templates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PanelExpectations {

constexpr const char* kControlTagNames[58] = {
    "Gain",        "Push 1",     "Push 2",     "Push 3",        "Push 4",        "Push 5",      "Push 6",
    "Push 7",      "Push 8",     "Tubes",      "Filter Gain",   "LPFs Cutoff",   "Volume",      "TS Freq",
    "Q",           "Tilt",       "MHP Freq",   "MHP Q",         "ByPassLPF45",   "Pre Cutoff",  "Left Cab",
    "Right Cab",   "Bass",       "Treble",     "Trim",          "Cab",           "Width",       "Vol Lo",
    "Vol Hi",      "FMV Bass",   "FMV Treble", "FMV Mids",      "Mids",          "SlopeShift",  "Cab Vol L",
    "Cab Vol R",   "TSModel",    "GuitarType", "Cab Sw",        "OverDrive",     "StereoMono",  "LeftRight",
    "TSM2",        "GSModel",    "Microphone", "MicDistance",   "MicPosition",   "VintMod Sw",  "NG2 Attack",
    "NG2 Release", "NG2 Threshold", "PA Push", "MicEnvironment", "Session",      "InL",         "OutL",
    "InR",         "OutR",
};

struct ReservedTag
{
    const char* name;
    int32_t tag;
};

// The shell's own host parameters the panel shows, by their parameter IDs.
constexpr ReservedTag kHostParameterTags[] = {{"Quality", 2057}, {"User IR", 2058}};

// Besides these, "TAB_CTRL_0" to "TAB_CTRL_31" are 65536 to 65567.
constexpr ReservedTag kReservedTags[] = {
    {"ASSIGNBUTTON_1", 32768}, {"ASSIGNBUTTON_2", 32769}, {"ASSIGNBUTTON_3", 32770}, {"JOYSTICK_X", 32773},
    {"JOYSTICK_Y", 32774},     {"JOYSTICK", 32775},       {"TRACKPAD", 32776},
};
constexpr int32_t kFirstTabTag = 65536;
constexpr int kTabTags = 32;

struct Bitmap
{
    const char* name;
    const char* kind; // its "vexatype"
};

constexpr Bitmap kBitmaps[] = {
    {"container_brandek_amp", "backgnd"}, {"chickenhead2", "knob"},        {"chickenhead3", "knob"},
    {"blackplastic", "knob"},             {"fxknob", "knob"},              {"whitedust", "knob"},
    {"vsbackshort56", "vsliderback"},     {"vshandsmall56", "vsliderhand"}, {"medtoggleswitch", "onoffbtn"},
    {"vuledon", "vuon"},                  {"vuledoff", "vuoff"},
};

// "Editor", the main container and the 22 control groups.
constexpr size_t kTemplates = 24;

} // namespace PanelExpectations
