// What Zelvar remembers for its user across projects and hosts: for now the
// folder the last impulse response was loaded from, where the file dialog
// opens next time. Kept as a small text file in the user's configuration
// folder: $XDG_CONFIG_HOME/zelvar/ (or ~/.config/zelvar/) on Linux,
// %APPDATA%\Zelvar\ on Windows. Not for the audio thread.
#pragma once

#include <string>

namespace zelvar::userir {

// The folder, UTF-8; "" when no place to keep settings is known.
std::string settingsFolder();

// The folder remembered, or "" when none is (or it is gone).
std::string lastImpulseFolder();
// Remembers `folder`; false when it could not be written.
bool rememberImpulseFolder(const std::string& folder);

} // namespace zelvar::userir
