#pragma once
// The local files named by a "text/uri-list" (RFC 2483), the form in which
// X11 file managers hand over dragged files: one URI a line, lines ending in
// CR LF (a bare LF is taken too), "#" lines being comments.
//
// Only file URIs count, and of those only the ones on this machine:
// "file:///path", "file://localhost/path", "file://<this host>/path" (the
// XDND file-dragging convention names the host) and "file:/path". Their
// path is percent-decoded. A URI is left out, not guessed at, when it names
// another host or another scheme, when its escapes are malformed or decode
// to a NUL, or when the path is not valid UTF-8 (callers promise UTF-8).

#include <string>
#include <vector>

namespace VSTGUI {

std::vector<std::string> localPathsOfUriList (const std::string& list, const std::string& hostName);

// This machine's host name as file URIs name it (empty when unknown).
std::string localHostName ();

} // namespace VSTGUI
