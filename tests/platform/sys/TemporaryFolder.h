// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include "platform/core/Types.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace platform::testing {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("kovi-sys-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }

    // The folder with a trailing "/".
    String Path() const { return path_.string() + "/"; }
    String operator/(const String& relative) const { return Path() + relative; }

    // Writes a file (creating its folders) and returns its full name.
    String Write(const String& relative, const String& bytes) const {
        const auto target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
        return target.string();
    }

    String Read(const String& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return String(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};

} // namespace platform::testing
