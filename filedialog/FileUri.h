// The local path a "file://" URI names, as the XDG desktop portal hands
// chosen files back: "file:///home/ana/IRs/cab%201.wav" is
// "/home/ana/IRs/cab 1.wav". The path's bytes are whatever the escapes
// say (file names on Linux are bytes; usually UTF-8).
#pragma once

#include <optional>
#include <string>

namespace zelvar::filedialog {

// nullopt for anything that does not name a local file: another scheme, a
// host other than "" or "localhost", a relative or empty path, a malformed
// or NUL escape, a fragment ('#').
std::optional<std::string> pathFromFileUri(const std::string& uri);

} // namespace zelvar::filedialog
