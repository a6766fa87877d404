// Text conversions at the dialog's edges: outside text (file names, titles
// from the caller) made into valid UTF-8 before it reaches D-Bus, which
// refuses anything else, and UTF-8 to and from the UTF-16 of Windows.
// Malformed sequences and unpaired surrogates become U+FFFD.
#pragma once

#include <string>

namespace zelvar::filedialog {

std::string validUtf8(const std::string& text);
std::u16string utf16FromUtf8(const std::string& text);
std::string utf8FromUtf16(const std::u16string& text);

} // namespace zelvar::filedialog
