/*
 * Tests a registry kept in an ini-like text file, where each section header is a root key plus a
 * path and each line is a value. TRegistry needs an open key before values can be read or written,
 * and a later open either goes down from that key or starts at the root when the name begins with
 * a backslash. The fixture points the registry at a file in a temporary folder, so tests can
 * prepare its text and compare what was written. The last test works without the fixture, because
 * its override would hide the environment variable.
 */
#include "platform/sys/Registry.h"

#include "TemporaryFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;
using platform::testing::TemporaryFolder;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    String Write(const String& text) { return folder_.Write("registry.ini", text); }
    String Content() const { return folder_.Read("registry.ini"); }

    TemporaryFolder folder_;
    // Declared after folder_, which its initialiser uses. Members are destroyed in reverse order,
    // so the override ends before the folder object does.
    TRegistryLocationOverride location_{folder_ / "registry.ini"};
};

// Plain texts are trimmed, quoted ones keep their spaces and use backslash escapes, and integers
// carry the prefix "int:". Some values are malformed on purpose: they fail when read themselves
// and do not stop the key from being opened.
const char* const Configuration = "; machine configuration\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\n"
                                  "ClientPath = /opt/kovi/client/ \n"
                                  "ProfileType=\n"
                                  "Quoted=\"  a \\\"b\\\"\\n\\\\c\\x41 \"\n"
                                  "Port=int:211\n"
                                  "Mask=int:0x7FFFFFFF\n"
                                  "TooBig=int:0xFFFFFFFF\n"
                                  "Broken=\"no closing quote\n"
                                  "BadNumber=int:12x\n"
                                  "\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix\\Deep\\Below]\n"
                                  "[HKEY_CURRENT_USER\\Software\\QMC\\Tarvix]\n"
                                  "ClientPath=/home/user/kovi/\n";

} // namespace

TEST_F(RegistryTest, KeyThatCannotBeOpenedIsToldApartFromMissingValue) {
    Write(Configuration);
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);

    EXPECT_FALSE(registry.OpenKeyReadOnly("Software\\QMC\\Missing"));
    // The doubled backslash makes an empty component, which is refused and not skipped.
    EXPECT_FALSE(registry.OpenKeyReadOnly("Software\\\\QMC"));
    EXPECT_THROW(registry.ReadString("ClientPath"), ERegistryException) << "no key is open";

    ASSERT_TRUE(registry.OpenKeyReadOnly("software\\qmc\\TARVIX"));
    // The path keeps the spelling passed to OpenKeyReadOnly, not that of the file.
    EXPECT_EQ(registry.CurrentPath(), "software\\qmc\\TARVIX");
    EXPECT_EQ(registry.ReadString("clientpath"), "/opt/kovi/client/");
    EXPECT_TRUE(registry.ValueExists("ProfileType"));
    EXPECT_EQ(registry.ReadString("ProfileType"), "");
    EXPECT_FALSE(registry.ValueExists("ServerPath"));
    // A missing text reads as empty, just like ProfileType, so ValueExists is needed to tell them
    // apart. A missing integer throws, as no number could stand for it.
    EXPECT_EQ(registry.ReadString("ServerPath"), "");
    EXPECT_THROW(registry.ReadInteger("ServerPath"), ERegistryException);
    EXPECT_EQ(registry.ReadString("Quoted"), "  a \"b\"\n\\cA ");
    EXPECT_EQ(registry.ReadInteger("Port"), 211);
    // 0x7FFFFFFF is 2147483647, the largest int. 0xFFFFFFFF is 4294967295 and is refused; it does
    // not wrap to -1.
    EXPECT_EQ(registry.ReadInteger("Mask"), 2147483647);
    EXPECT_THROW(registry.ReadInteger("TooBig"), ERegistryException);
    EXPECT_THROW(registry.ReadString("Port"), ERegistryException) << "wrong type";
    EXPECT_THROW(registry.ReadInteger("ClientPath"), ERegistryException) << "wrong type";
    EXPECT_THROW(registry.ReadString("Broken"), ERegistryException);
    EXPECT_THROW(registry.ReadInteger("BadNumber"), ERegistryException);
    EXPECT_THROW(registry.WriteString("ClientPath", "x"), ERegistryException) << "read-only";

    // Keys below the open key, and keys that exist only through a key below them.
    EXPECT_TRUE(registry.OpenKeyReadOnly("Deep"));
    EXPECT_EQ(registry.CurrentPath(), "software\\qmc\\TARVIX\\Deep");
    EXPECT_TRUE(registry.KeyExists("\\Software\\QMC\\Tarvix\\Deep"));
    // No header names this key itself. It exists because longer paths pass through it, and it has
    // no values of its own.
    EXPECT_TRUE(registry.OpenKeyReadOnly("\\Software\\QMC"));
    EXPECT_FALSE(registry.ValueExists("ClientPath"));

    // The other root holds its own keys.
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Changing the root closes the open key, so the next name is resolved from the new root.
    EXPECT_TRUE(registry.CurrentPath().empty());
    ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\QMC\\Tarvix"));
    EXPECT_EQ(registry.ReadString("ClientPath"), "/home/user/kovi/");
    EXPECT_FALSE(registry.OpenKeyReadOnly("\\Software\\QMC\\Tarvix\\Deep"));
}

TEST_F(RegistryTest, MissingFileHasNoKeysAndTheFirstWriteCreatesIt) {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.OpenKeyReadOnly("Software\\QMC\\Tarvix"));
    // With false as the second argument a missing key is not created and the call fails; with true
    // it is made.
    EXPECT_FALSE(registry.OpenKey("Software\\QMC\\Tarvix", false));
    ASSERT_TRUE(registry.OpenKey("Software\\QMC\\Tarvix", true));
    registry.WriteString("ClientPath", "/opt/kovi/");
    registry.WriteInteger("Count", -7);
    EXPECT_EQ(Content(), "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\n"
                         "ClientPath=/opt/kovi/\n"
                         "Count=int:-7\n");
    TRegistry other;
    other.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(other.OpenKeyReadOnly("Software\\QMC\\Tarvix"));
    EXPECT_EQ(other.ReadInteger("Count"), -7);
}

TEST_F(RegistryTest, WritesKeepCommentsAndReadBackAsWritten) {
    Write(Configuration);
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey("Software\\QMC\\Tarvix", false));
    // Texts that need care when stored: outer spaces, quotes, control characters, and "int:5",
    // which written plainly would read back as an integer and throw in ReadString.
    const String values[] = {"",      " lead",       "trail ",    "\"q\"",
                             "int:5", "a\nb\tc\x01", "C:\\App\\", "会计科目"};
    for (std::size_t i = 0; i < std::size(values); ++i)
        registry.WriteString("V" + std::to_string(i), values[i]);
    registry.WriteString("ProfileType", "1");

    TRegistry reader;
    reader.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\QMC\\Tarvix"));
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(reader.ReadString("V" + std::to_string(i)), values[i]);
    EXPECT_EQ(reader.ReadString("ProfileType"), "1");
    const String content = Content();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the comment is still the first line.
    EXPECT_EQ(content.rfind("; machine configuration\n", 0), 0u);
    EXPECT_NE(content.find("V6=C:\\App\\\n"), String::npos)
        << "plain texts are written as they are";
    EXPECT_THROW(registry.WriteString("a=b", "x"), ERegistryException);
}

TEST_F(RegistryTest, WritersDoNotLoseEachOthersChanges) {
    TRegistry first;
    TRegistry second;
    // Opened before first writes its value, so the write through second must take in what the file
    // holds by then.
    ASSERT_TRUE(first.OpenKey("Software\\A", true));
    ASSERT_TRUE(second.OpenKey("Software\\A", true));
    first.WriteString("One", "1");
    second.WriteString("Two", "2");
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\A"));
    EXPECT_EQ(reader.ReadString("One"), "1");
    EXPECT_EQ(reader.ReadString("Two"), "2");
}

TEST(RegistryLocation, OverrideNestsAndEnvironmentIsTheDefault) {
    const char* configured = std::getenv("KOVI_REGISTRY");
    // Copied at once, because the text behind the getenv pointer may change with the next setenv.
    const String saved = configured ? configured : "";
    ::setenv("KOVI_REGISTRY", "/from/environment.ini", 1);
    EXPECT_EQ(RegistryFileName(), "/from/environment.ini");
    {
        const TRegistryLocationOverride outer("/outer.ini");
        {
            const TRegistryLocationOverride inner("/inner.ini");
            EXPECT_EQ(RegistryFileName(), "/inner.ini");
        }
        // The end of the inner override brings back the outer one, not the environment's value.
        EXPECT_EQ(RegistryFileName(), "/outer.ini");
    }
    EXPECT_EQ(RegistryFileName(), "/from/environment.ini");
    ::unsetenv("KOVI_REGISTRY");
    // Without override or variable a default location is used, of which just the ending is
    // checked, as the folder in front depends on the machine.
    EXPECT_TRUE(RegistryFileName().ends_with("/kovi/registry.ini")) << RegistryFileName();
    // Puts the variable back for later tests; one that was set but empty is left unset.
    if (!saved.empty())
        ::setenv("KOVI_REGISTRY", saved.c_str(), 1);
}
