// A machine of its own for the log writers: a registry file, installation folders and the folder
// for temporary files in one temporary folder, the system code page 936 and a clock that stands
// at 5 March 2015 14:07:09.045.
#pragma once

#include "platform/core/DateTime.h"
#include "platform/sys/Registry.h"
#include "platform/text/CodePage.h"
#include "tests/platform/sys/ScopedEnvironment.h"
#include "tests/platform/sys/TemporaryFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace kovi::testing {

using platform::String;

using platform::testing::ScopedEnvironmentVariable;

class LogTest : public ::testing::Test {
protected:
    LogTest() { folder_.Write("tmp/.keep", ""); }

    // The key of the installation with the given values ("Name=value" lines).
    void Registry(const String& values) {
        folder_.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\n" + values);
    }
    String Path() const { return folder_.Path(); }
    String Read(const String& relative) const { return folder_.Read(relative); }
    static platform::TDateTime Clock() {
        return platform::EncodeDateTime(2015, 3, 5, 14, 7, 9, 45);
    }

    platform::testing::TemporaryFolder folder_;
    platform::TRegistryLocationOverride registry_{folder_ / "registry.ini"};
    ScopedEnvironmentVariable temp_{"TMPDIR", folder_ / "tmp"};
    platform::ScopedSystemCodePage codePage_{platform::CP_GBK};
    platform::ScopedClock clock_{std::make_shared<platform::TFixedClock>(Clock())};
};

} // namespace kovi::testing
