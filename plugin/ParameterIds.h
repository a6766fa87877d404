// Host parameter IDs beyond the control positions.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <cstdint>

namespace Sock2VST3 {

enum FixedParameterId : Steinberg::Vst::ParamID
{
    kPitchBendId = 0x800,
    kModWheelId = 0x801,
    kMidiVolumeId = 0x802,
    kMidiPanId = 0x803,
    kMidiExpressionId = 0x804,
    kSustainPedalId = 0x805,
    kChannelPressureId = 0x806,
    kAllNotesOffId = 0x807,
    kBypassId = 0x808,
    kQualityId = 0x809, // "Quality", for effects that name qualityItems
    kUserIrId = 0x80A,  // "User IR", for effects that accept a player's impulse response
    kButton1Id = 0x8000,
    kButton2Id = 0x8001,
    kButton3Id = 0x8002,
    kJoystickXId = 0x8005,
    kJoystickYId = 0x8006,
    kProgramChangeId = 0x70727374, // 'prst'
};

// The effect's controlId values reported for the three assignable buttons.
constexpr uint32_t kButtonControlIds[3] = {50, 51, 52};

} // namespace Sock2VST3
