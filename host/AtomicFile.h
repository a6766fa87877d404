#pragma once

// Writing a file so that a reader (or the next start after a crash) finds
// either the old contents or the new ones, never a mix: the bytes go to a
// temporary file beside the target, reach the disk, and replace the target
// by a rename.

#include <cstdint>
#include <string>
#include <vector>

namespace zelvar::host {

// False with `error` set when the file could not be written; the target is
// then untouched and no temporary file is left behind.
bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace zelvar::host
