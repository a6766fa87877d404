// Text conversion between the framework's UTF-8 texts and the host's
// 16-bit strings.
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <string>

namespace Sock2VST3 {

// Converts UTF-8 into a terminated 16-bit string of at most capacity - 1
// units; malformed bytes become U+FFFD. Characters beyond the basic plane
// are written as surrogate pairs.
void utf8ToUtf16(const char* text, Steinberg::char16* out, int32_t capacity);
std::u16string utf8ToUtf16(const char* text);

// The reverse, for parsing host text; stops at the terminator or at maxUnits.
std::string utf16ToUtf8(const Steinberg::char16* text, int32_t maxUnits = 4096);

} // namespace Sock2VST3
