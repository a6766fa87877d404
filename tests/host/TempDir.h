/*
 * Creates a unique directory under the system temp path with mkdtemp and removes it recursively on
 * destruction. If mkdtemp fails, path_ stays empty and nothing is removed. Copying is disabled so
 * only one object deletes it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zelvar::host::test {

// A fresh directory under the system temp folder, removed with its contents.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvar-host-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path makeDirs(const std::string& relative) const
    {
        const auto p = path_ / relative;
        std::filesystem::create_directories(p);
        return p;
    }
    std::filesystem::path writeFile(const std::string& relative, const std::string& contents) const
    {
        const auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // return.
        std::ofstream(p, std::ios::binary) << contents;
        return p;
    }

private:
    std::filesystem::path path_;
};

} // namespace zelvar::host::test
