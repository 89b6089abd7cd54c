/*
 * Runs memory, string and file streams through one sequence of writes, seeks and resizes, then
 * checks copying, file errors, line reading and string lists kept in files. Tests that touch the
 * disk work in a temporary folder made by their fixture. Most steps start from the position the
 * previous step left behind, so their order within a test matters.
 */
#include "platform/core/Streams.h"

#include "platform/core/Strings.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The test framework builds a new fixture object for each test, so tests never see one another's
// files.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kovi-streams-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and
        // folder can be set only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    String Path(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

// The same operations on every in-memory and file stream.
std::vector<std::unique_ptr<TStream>> EveryStream(const String& fileName) {
    std::vector<std::unique_ptr<TStream>> streams;
    streams.push_back(MakeObject<TMemoryStream>());
    streams.push_back(MakeObject<TStringStream>());
    streams.push_back(MakeObject<TFileStream>(fileName, fmCreate));
    return streams;
}

TEST_F(TempFolder, StreamsReadWriteAndSeekAlike) {
    for (auto& stream : EveryStream(Path("alike.bin"))) {
        SCOPED_TRACE(stream->ClassName());
        stream->WriteBuffer("hello world");
        EXPECT_EQ(stream->Size(), 11);
        EXPECT_EQ(stream->Position(), 11);
        // Five back from the end of 11 bytes is 6, where "world" starts.
        EXPECT_EQ(stream->Seek(-5, soEnd), 6);
        char word[5];
        stream->ReadBuffer(word, 5);
        EXPECT_EQ(std::string(word, 5), "world");
        // At the end Read reports 0 bytes, whereas ReadBuffer throws when it can't deliver the
        // full count.
        EXPECT_EQ(stream->Read(word, 5), 0);
        EXPECT_THROW(stream->ReadBuffer(word, 1), EReadError);

        // Writing past the end fills the gap with zeros.
        stream->Seek(2, soEnd);
        // Two past the end of 11 bytes is 13, so one byte written there makes the size 14.
        stream->WriteBuffer("!");
        EXPECT_EQ(stream->Size(), 14);
        stream->SetPosition(0);
        // The length is given because a plain literal would be cut at its first zero byte.
        EXPECT_EQ(stream->ReadRest(), std::string("hello world\0\0!", 14));

        stream->SetSize(5);
        // ReadRest left the position at 14; shrinking pulls it back to the new end. Two back from
        // there is 3, which leaves "lo".
        EXPECT_EQ(stream->Position(), 5);
        stream->Seek(-2, soCurrent);
        EXPECT_EQ(stream->ReadRest(), "lo");
        EXPECT_THROW(stream->Seek(-1, soBeginning), EStreamError);
    }
}

TEST_F(TempFolder, CopyFromTakesAllOrAPart) {
    TStringStream source("abcdef");
    TMemoryStream target;
    source.SetPosition(4);
    EXPECT_EQ(target.CopyFrom(source, 0), 6); // 0: all of it, from the start
    source.SetPosition(1);
    // Copies the source's bytes 1 and 2 to the target's position 6, giving "abcdef" and then "bc".
    EXPECT_EQ(target.CopyFrom(source, 2), 2);
    target.SetPosition(0);
    EXPECT_EQ(target.ReadRest(), "abcdefbc");
    source.SetPosition(5);
    // From position 5 only one byte is left, so a request for three fails.
    EXPECT_THROW(target.CopyFrom(source, 3), EReadError);

    target.SaveToFile(Path("copy.bin"));
    TStringStream loaded;
    loaded.LoadFromFile(Path("copy.bin"));
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_EQ(loaded.DataString(), "abcdefbc"); // the failed copy wrote nothing
    EXPECT_EQ(loaded.ReadString(3), "abc");
    // Unlike ReadBuffer, ReadString returns what is left when asked for more.
    EXPECT_EQ(loaded.ReadString(100), "defbc");
}

TEST_F(TempFolder, FileErrorsNameThePathAndTheReason) {
    struct Case {
        std::string path;
        Word mode;
        bool create;
        const char* reason;
    };
    const Case cases[] = {
        {Path("missing.txt"), fmOpenRead, false, "No such file or directory"},
        {Path("no/such/folder/new.txt"), fmCreate, true, "No such file or directory"},
        {folder.string(), fmOpenRead, false, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both error classes are caught as EFileStreamError, and ClassName then tells a failed
        // create from a failed open.
        try {
            TFileStream stream(c.path, c.mode);
            FAIL() << "opened";
        } catch (const EFileStreamError& e) {
            EXPECT_THAT(e.Message, HasSubstr("\"" + c.path + "\""));
            EXPECT_THAT(e.Message, HasSubstr(c.reason));
            EXPECT_STREQ(e.ClassName(), c.create ? "EFCreateError" : "EFOpenError");
        }
    }
    {
        // The inner scope closes this exclusive writer before the reader opens the same file.
        TFileStream writer(Path("ro.txt"), fmCreate | fmShareExclusive);
        writer.WriteBuffer("x");
    }
    TFileStream reader(Path("ro.txt"), fmOpenRead);
    try {
        reader.WriteBuffer("y");
        FAIL() << "wrote to a read-only stream";
    } catch (const EInOutError& e) {
        EXPECT_THAT(e.Message, HasSubstr(Path("ro.txt")));
    }
}

TEST(StreamReader, LinesEndAtEveryKindOfBreakAcrossBufferEdges) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\xEF\xBB\xBF"
         "bom\n",
         {"bom"}},
        {"\n\n", {"", ""}},
        {std::string(40, 'x') + "\r\n" + std::string(17, 'y'),
         {std::string(40, 'x'), std::string(17, 'y')}},
    };
    for (const Case& c : cases) {
        // With 16 bytes the run of 40 letters spans several buffer fills; with 4096 each input
        // fits in one.
        for (const std::size_t bufferSize : {16U, 4096U}) {
            SCOPED_TRACE(c.bytes + " / " + std::to_string(bufferSize));
            TStringStream stream(c.bytes);
            TStreamReader reader(stream, bufferSize);
            std::vector<std::string> lines;
            String line;
            while (reader.ReadLine(line))
                lines.push_back(line);
            EXPECT_EQ(lines, c.lines);
            EXPECT_TRUE(reader.EndOfStream());
        }
    }
    // A CR LF split by the buffer edge is still one break.
    TStringStream split(std::string(15, 'a') + "\r\nb");
    // Fifteen letters and the CR make up 16 bytes, so the LF falls into the next fill.
    TStreamReader reader(split, 16);
    String line;
    ASSERT_TRUE(reader.ReadLine(line));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST_F(TempFolder, StringListsGoThroughFiles) {
    TStringList lines;
    lines.SetText("第一行\r\nsecond\r\n");
    lines.SaveToFile(Path("lines.txt"));
    TStringList back;
    back.Add("old");
    back.LoadFromFile(Path("lines.txt"));
    EXPECT_THAT(back.ToVector(), ElementsAre("第一行", "second"));
    // Loading replaced "old", but a load that can't open its file leaves the present lines alone.
    EXPECT_THROW(back.LoadFromFile(Path("none.txt")), EFOpenError);
    EXPECT_EQ(back.Count(), 2);
}

} // namespace
