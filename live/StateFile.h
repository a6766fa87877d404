#pragma once

// Where zelvar-live keeps the plug-in's state between runs, and reading,
// replacing and setting aside that file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvar::live {

// $XDG_CONFIG_HOME/zelvar/live.state, or ~/.config/zelvar/live.state when
// XDG_CONFIG_HOME is unset or not an absolute path (as the XDG rules ask);
// empty when neither that nor HOME is known.
std::string defaultStatePath();

class StateFile
{
public:
    explicit StateFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The file's bytes; nullopt when it does not exist (error empty) or
    // cannot be read (error set).
    std::optional<std::vector<std::uint8_t>> read(std::string& error) const;
    // Creates the folder when needed and replaces the file atomically.
    bool write(const std::vector<std::uint8_t>& bytes, std::string& error) const;
    // Renames the file to <path>.corrupt (or .corrupt-2, -3, ... when taken)
    // and returns the new name; nullopt with error set when that fails.
    std::optional<std::string> moveAside(std::string& error) const;

private:
    std::string path_;
};

} // namespace zelvar::live
