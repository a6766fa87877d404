#pragma once
// Text between the panel (UTF-8) and the host's edit controller (UTF-16
// String128). Malformed input never throws: bad bytes become U+FFFD and
// output always fits its buffer, terminated.

#include <pluginterfaces/vst/vsttypes.h>

#include <string>

namespace VSTGUI {
namespace HostText {

// A UTF-16 string of at most 127 units plus the terminator.
void toString128 (const std::string& utf8, Steinberg::Vst::String128 out);
// Reads up to the terminator or the end of the 128 units.
std::string fromString128 (const Steinberg::Vst::String128 text);

} // namespace HostText
} // namespace VSTGUI
