#pragma once
// UTF-8 to UTF-16 for the wide GDI text calls. Bytes that are not valid
// UTF-8 (bad sequences, overlong forms, surrogates, NUL) become '?', as
// the cairo back end shows them, so any text draws and measures safely.

#include <string>

namespace VSTGUI {

void utf8ToUtf16 (const std::string& in, std::wstring& out);

} // namespace VSTGUI
