// A seeded server database in a temporary folder, removed with the fixture.
#pragma once

#include "appserver/Seed.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace kovi::appserver::testing {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("kovi-appserver-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    String File(const String& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A client condition on the report heads whose cross join would run for minutes.
inline String SlowCondition() {
    String tables;
    for (int i = 1; i <= 20; ++i)
        tables += (i == 1 ? "ACTTE t" : ", ACTTE t") + std::to_string(i);
    return "(SELECT count(*) FROM " + tables + ") > 0";
}

// The seed date of every fixture.
inline constexpr const char* SeedDate = "20240105";

class SeededDatabaseTest : public ::testing::Test {
protected:
    SeededDatabaseTest() : file_(folder_.File("server.db")) {
        CreateSeededDatabase(file_, SeedOptions{DefaultSeedDirectory(), "ADMIN", SeedDate});
    }

    const String& DatabaseFile() const { return file_; }
    const TemporaryFolder& Folder() const { return folder_; }

private:
    TemporaryFolder folder_;
    String file_;
};

} // namespace kovi::appserver::testing
