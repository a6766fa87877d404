// Stepping through a folder of impulse-response files: its audio files
// (by their names' endings) in natural order, where "cab 2.wav" comes
// before "cab 10.wav" and case does not count, and the one after or before
// a file, wrapping around. Reads the folder each time, so that files added
// or removed meanwhile count. UTF-8 paths; not for the audio thread.
#pragma once

#include <string>
#include <vector>

namespace zelvar::userir {

// .wav, .wave, .aif, .aiff, .aifc, .flac, in any case.
bool isAudioFileName(const std::string& name);

// Names compared part by part, runs of digits by their value, letters
// without regard to case; equal ones by their bytes.
bool naturalLess(const std::string& a, const std::string& b);

// The audio files directly in `folder`, as full paths in natural order of
// their names; empty when the folder cannot be read.
std::vector<std::string> audioFilesIn(const std::string& folder);

// The audio file `steps` places after (or, negative, before) `path` in its
// folder, wrapping around; when `path` itself is no longer there, counted
// from where it would stand. "" when the folder holds no audio file.
std::string steppedFile(const std::string& path, int steps);

} // namespace zelvar::userir
