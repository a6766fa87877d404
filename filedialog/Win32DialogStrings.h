// What the Windows common dialog is given and gives back, as plain string
// work (so that it can be checked apart from the dialog): the filter list
// of OPENFILENAMEW, the start folder, and the chosen path from the
// dialog's buffer, in UTF-16 on the dialog's side and UTF-8 on ours.
#pragma once

#include "filedialog/FileDialog.h"

#include <optional>
#include <string>

namespace zelvar::filedialog {

// Pairs of a shown text and its patterns joined by ';', each ending with a
// NUL, the whole list with one more:
// u"Audio files (*.wav;*.flac)\0*.wav;*.flac\0All files (*.*)\0*.*\0\0".
// Every filter with patterns is listed, then "All files". (NUL characters
// inside names or patterns, which would cut the list short, are dropped.)
std::u16string win32FilterList(const decltype(FileDialogRequest::filters)& filters);

// A folder as the dialog takes it: UTF-16 with backslashes.
std::u16string win32Path(const std::string& utf8Path);

// The chosen file from the dialog's buffer: the text up to the first NUL
// (at most `capacity` characters), as UTF-8; nullopt when empty.
std::optional<std::string> utf8PathFromDialog(const char16_t* buffer, size_t capacity);

} // namespace zelvar::filedialog
