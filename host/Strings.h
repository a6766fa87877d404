#pragma once

// Text helpers: conversions between the UTF-16 strings of the VST 3
// interfaces and the UTF-8 std::string the rest of the host works with, and
// readable result codes for error messages.

#include <cstddef>
#include <string>

#include "pluginterfaces/base/funknown.h"

namespace zelvar::host {

// Reads at most maxUnits code units, stopping at the first NUL. Unpaired
// surrogates become U+FFFD so a sloppy plug-in cannot produce invalid UTF-8.
std::string toUtf8(const Steinberg::char16* text, std::size_t maxUnits);

// Writes a NUL-terminated UTF-16 string into out[capacity] (capacity >= 1),
// truncating at a code-point boundary. Malformed UTF-8 becomes U+FFFD.
void toUtf16(const std::string& text, Steinberg::char16* out, std::size_t capacity);

// Fixed-size char8 fields (class infos) need not be NUL-terminated when full.
std::string fromFixed(const Steinberg::char8* text, std::size_t size);

// "kResultOk", "kNotImplemented", ... or the hex value.
std::string resultName(Steinberg::tresult result);

} // namespace zelvar::host
