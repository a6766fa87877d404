#pragma once
// Shared by the value displays that append units: white space trimming and
// the "text units" join.

#include <string>

namespace UnitsText {

// The text without leading and trailing spaces, tabs and line feeds.
inline std::string trim (const std::string& text)
{
	const char* ws = " \t\n";
	size_t first = text.find_first_not_of (ws);
	if (first == std::string::npos)
		return {};
	size_t last = text.find_last_not_of (ws);
	return text.substr (first, last - first + 1);
}

// The text followed by one space and the units; the text alone without units.
inline std::string join (const std::string& text, const std::string& units)
{
	return units.empty () ? text : text + " " + units;
}

} // namespace UnitsText
