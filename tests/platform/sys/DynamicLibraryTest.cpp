/*
 * Loads a small sample plugin through TDynamicLibrary and checks which file names are accepted and
 * how the others are refused. The paths come from the running process: the address of FileExists
 * leads to the module that holds it, and the plugin is expected in the same folder. MessageOf
 * turns a load into plain text, so one table can compare refusals by a part of their message.
 */
#include "platform/sys/DynamicLibrary.h"

#include "TemporaryFolder.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SystemInfo.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;
using platform::testing::TemporaryFolder;

namespace {

String PlatformLibrary() {
    return ModuleFileName(reinterpret_cast<const void*>(&FileExists));
}
// A small shared object built beside the test program, in the installation's folder.
String SamplePlugin() {
    return ExtractFilePath(PlatformLibrary()) + KOVI_SAMPLE_PLUGIN_NAME;
}

String MessageOf(const String& fileName) {
    try {
        TDynamicLibrary library(fileName);
    } catch (const ELibraryLoadError& e) {
        return e.Message;
    }
    return "loaded";
}

} // namespace

TEST(DynamicLibrary, LoadsByAbsolutePathFromTheInstallation) {
    const String platformLibrary = PlatformLibrary();
    ASSERT_TRUE(platformLibrary.ends_with("/libkplatform.so")) << platformLibrary;
    EXPECT_EQ(AllowedLibraryFolders().front(), ExtractFilePath(platformLibrary));

    TDynamicLibrary library(SamplePlugin());
    EXPECT_EQ(library.FileName(), SamplePlugin());
    const auto answer = library.FunctionNamed<int (*)()>("KoviSamplePluginAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
    EXPECT_EQ(library.Symbol(""), nullptr);

    // After the move, look-ups go through the new object, which must still reach the loaded
    // plugin.
    TDynamicLibrary moved(std::move(library));
    EXPECT_NE(moved.Symbol("KoviSamplePluginAnswer"), nullptr);
}

TEST(DynamicLibrary, RefusesNamesThatALoaderWouldSearchFor) {
    // Holds the plugin's path, so the copy and the link made from it have loadable content and
    // their refusal is about location.
    const String platformLibrary = SamplePlugin();
    const TemporaryFolder outside;
    std::filesystem::copy_file(platformLibrary, outside / "libcopy.so");
    const String link = ExtractFilePath(platformLibrary) + "liblink-test.so";
    // create_symlink throws when the name exists, so a link left by an interrupted run has to go
    // first.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(outside / "libcopy.so", link);

    const std::pair<String, const char*> cases[] = {
        {"libkplatform.so", "absolute path only"},
        {"./libkplatform.so", "absolute path only"},
        {"bin/libkplatform.so", "absolute path only"},
        {"", "absolute path only"},
        {ExtractFilePath(platformLibrary) + "missing.so", "No such file"},
        {ExtractFilePath(platformLibrary), "No such file"},
        {outside / "libcopy.so", "outside the folders of the installation"},
        {link, "outside the folders of the installation"},
        {ExtractFilePath(platformLibrary) + "../bin/../../" + "x.so", "No such file"},
    };
    for (const auto& [fileName, reason] : cases)
        EXPECT_NE(MessageOf(fileName).find(reason), String::npos)
            << fileName << ": " << MessageOf(fileName);
    std::filesystem::remove(link);

    {
        // The override replaces the default folders instead of adding to them: the plugin itself
        // now counts as outside, until the block ends.
        const TAllowedLibraryFoldersOverride allowed({outside.Path()});
        EXPECT_EQ(MessageOf(outside / "libcopy.so"), "loaded");
        EXPECT_NE(MessageOf(platformLibrary).find("outside"), String::npos);
        // Lies in an allowed folder, so it gets past the location check and fails in the loader
        // with another message.
        const String notALibrary = outside.Write("fake.so", "not an object");
        EXPECT_NE(MessageOf(notALibrary).find("Load Library"), String::npos);
    }
    EXPECT_EQ(MessageOf(platformLibrary), "loaded");
}
