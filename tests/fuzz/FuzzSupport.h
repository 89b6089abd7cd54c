// Helpers shared by the fuzz targets.
#pragma once

#include "platform/core/Exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kovi::fuzz {

// Stops the run with a message: an input broke a property the code promises.
[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool holds, const std::string& what) {
    if (!holds)
        Broken(what);
}

// A file of this process for inputs that arrive as files; removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& suffix) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("kovi-fuzz-" + std::to_string(::getpid()) + suffix))
                    .string();
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    void Write(std::string_view bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

} // namespace kovi::fuzz
