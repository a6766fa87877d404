// Measures a bank against the stored characteristics (levels, peak
// positions, lengths, distinctness) and prints what it finds; used by the
// `check` command and after `import`, for whoever prepares replacement tables.
#pragma once

#include <vector>

namespace irbank {

// Prints the characteristics; returns false when one is out of range.
bool checkBank(const std::vector<double>& bank, bool verbose);

} // namespace irbank
