/*
 * Turns a text/uri-list into local file paths. localPathsOfUriList splits the text into lines,
 * trims blanks and the CR of CR LF, and skips empty and '#' lines. Each remaining line goes to
 * localPathOf, which checks the file: scheme and the host, percent-decodes the path and requires
 * valid UTF-8. Rejected lines are dropped, so the result may be shorter than the list, or empty;
 * localHostName supplies the name a caller passes as hostName.
 */
#include "UriList.h"

#include "../lib/Utf8.h"

#include <unistd.h>

namespace VSTGUI {

namespace {

// Case is folded for ASCII A-Z only; every other byte, UTF-8 bytes included, must match exactly.
bool equalsIgnoringCase (const std::string& a, const std::string& b)
{
	if (a.size () != b.size ())
		return false;
	for (size_t i = 0; i < a.size (); ++i)
	{
		char x = a[i], y = b[i];
		if (x >= 'A' && x <= 'Z')
			x = static_cast<char> (x - 'A' + 'a');
		if (y >= 'A' && y <= 'Z')
			y = static_cast<char> (y - 'A' + 'a');
		if (x != y)
			return false;
	}
	return true;
}

int hexValue (char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// Decodes %XX escapes; false when one is malformed or decodes to a NUL.
bool percentDecode (const std::string& in, std::string& out)
{
	out.clear ();
	for (size_t i = 0; i < in.size (); ++i)
	{
		if (in[i] != '%')
		{
			out += in[i];
			continue;
		}
		// A '%' needs two more characters: for "a%4" (size 3, i 1), i + 2 is 3, which is not below
		// the size, so the whole path is refused.
		if (i + 2 >= in.size ())
			return false;
		const int high = hexValue (in[i + 1]);
		const int low = hexValue (in[i + 2]);
		if (high < 0 || low < 0 || (high == 0 && low == 0))
			return false;
		// For example, "%20" gives 2 * 16 + 0 = 32, a space.
		out += static_cast<char> (high * 16 + low);
		i += 2;
	}
	return true;
}

bool isValidUtf8 (const std::string& text)
{
	const auto bytes = reinterpret_cast<const unsigned char*> (text.data ());
	for (size_t i = 0; i < text.size ();)
	{
		// A length of 0 means a bad or truncated sequence and ends the check; otherwise i skips
		// the whole sequence.
		const size_t length = utf8SequenceLength (bytes, i, text.size ());
		if (length == 0)
			return false;
		i += length;
	}
	return true;
}

// The path of one URI, or empty when it names no local file.
std::string localPathOf (const std::string& uri, const std::string& hostName)
{
	static const std::string scheme = "file:";
	// The scheme matches in any case; "file:" alone, no longer than the scheme, is refused.
	if (uri.size () <= scheme.size () || !equalsIgnoringCase (uri.substr (0, scheme.size ()), scheme))
		return {};
	std::string rest = uri.substr (scheme.size ());
	if (rest.compare (0, 2, "//") == 0)
	{
		const size_t slash = rest.find ('/', 2);
		if (slash == std::string::npos)
			return {};
		const std::string host = rest.substr (2, slash - 2);
		if (!host.empty () && !equalsIgnoringCase (host, "localhost") &&
		    (hostName.empty () || !equalsIgnoringCase (host, hostName)))
			return {};
		rest = rest.substr (slash);
	}
	// This admits "file:/path" and refuses relative forms such as "file:x".
	if (rest.empty () || rest[0] != '/')
		return {};
	std::string path;
	if (!percentDecode (rest, path) || !isValidUtf8 (path))
		return {};
	return path;
}

} // namespace

std::vector<std::string> localPathsOfUriList (const std::string& list, const std::string& hostName)
{
	std::vector<std::string> paths;
	size_t start = 0;
	while (start < list.size ())
	{
		size_t end = list.find ('\n', start);
		if (end == std::string::npos)
			end = list.size ();
		size_t first = start, last = end;
		while (first < last && (list[first] == ' ' || list[first] == '\t'))
			++first;
		while (last > first && (list[last - 1] == '\r' || list[last - 1] == ' ' || list[last - 1] == '\t'))
			--last;
		start = end + 1;
		if (first == last || list[first] == '#')
			continue;
		std::string path = localPathOf (list.substr (first, last - first), hostName);
		if (!path.empty ())
			paths.push_back (std::move (path));
	}
	return paths;
}

std::string localHostName ()
{
	char name[256] = {};
	// One byte is held back and the buffer starts zeroed, so the name stays NUL-terminated even
	// when gethostname truncates it.
	if (gethostname (name, sizeof (name) - 1) != 0)
		return {};
	return name;
}

} // namespace VSTGUI
