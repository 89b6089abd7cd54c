/*
 * Record tables, deltas and apply results are encoded to bytes and decoded again, and damaged
 * bytes are fed to the decoders. The round trips compare individual values and, for data packets,
 * the re-encoded bytes, so anything lost or reordered shows up. The delta tests first build a
 * change log through Modify, Insert and Remove, then check which rows travel, in what order, and
 * how the list of sources leads from a row number back to the record it came from. Bad input has
 * to end in an EDatabaseError, and a data set being loaded must keep its old contents.
 */
#include "platform/data/Packet.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;
using namespace platform::testing;

namespace {

// Puts one record in each changed state: H1 deleted, H2 modified and H3 inserted. Deleted records
// stay in Records() while their change is logged, which is why three are expected back and H1 is
// still at index 0.
TEST(Packet, DataPacketRoundTripKeepsValuesNestedRowsAndTheChangeLog) {
    const auto schema = HeadBodySchema();
    TRecordTable table(schema);
    table.AddFetched(HeadRow("H1", "头一", {{1, "螺丝"}, {2, "bolt"}}, schema));
    TStoredRecord& second = table.AddFetched(HeadRow("H2", "", {}, schema));
    TRow changed = second.Values;
    // Changes are made to a copy of the row and handed to Modify, so the table still has the old
    // values to keep as Original. Here Original keeps the empty text while Values gets "changed".
    changed[1] = String("changed");
    table.Modify(second, changed, true);
    TRow inserted = table.NewRow();
    inserted[0] = String("H3");
    inserted[2] = Int64{-1};
    table.Insert(inserted, true);
    table.Remove(*table.Records()[0], true);

    const AnsiBytes packet = EncodeDataPacket(table);
    const auto decoded = DecodeDataPacket(packet);
    ASSERT_EQ(decoded->Records().size(), 3u);
    EXPECT_EQ(decoded->ChangeCount(), table.ChangeCount());
    const TStoredRecord& deleted = *decoded->Records()[0];
    EXPECT_EQ(deleted.Status, TUpdateStatus::usDeleted);
    EXPECT_EQ(std::get<String>((*deleted.Original)[0]), "H1");
    const TStoredRecord& modified = *decoded->Records()[1];
    EXPECT_EQ(modified.Status, TUpdateStatus::usModified);
    EXPECT_EQ(std::get<String>((*modified.Original)[1]), "");
    EXPECT_EQ(std::get<String>(modified.Values[1]), "changed");
    const TStoredRecord& added = *decoded->Records()[2];
    EXPECT_EQ(added.Status, TUpdateStatus::usInserted);
    EXPECT_EQ(std::get<Int64>(added.Values[2]), -1);
    // Encoding the decoded table must give the same bytes, which also covers the nested rows and
    // values not checked one by one above.
    EXPECT_EQ(EncodeDataPacket(*decoded), packet);
}

// Outside packets of many rows with empty data-set columns must not cost a table per column:
// decoding leaves those unmade until a detail adds rows.
TEST(Packet, EmptyNestedColumnsAreMadeOnFirstUse) {
    const auto schema = HeadBodySchema();
    TRecordTable table(schema);
    constexpr int kHeads = 1000;
    for (int i = 0; i < kHeads; ++i) {
        table.AddFetched(HeadRow("H" + std::to_string(i), "", {}, schema));
    }
    table.AddFetched(HeadRow("full", "", {{1, "a"}}, schema));
    // A modified record holds two rows, Values and Original, and either could carry a needless
    // nested table. The count below therefore looks at both.
    TStoredRecord& modified = *table.Records()[0];
    TRow changed = modified.Values;
    changed[1] = String("changed");
    table.Modify(modified, changed, true);
    const AnsiBytes packet = EncodeDataPacket(table);

    const auto decoded = DecodeDataPacket(packet);
    ASSERT_EQ(decoded->Records().size(), static_cast<size_t>(kHeads + 1));
    int tables = 0;
    for (const auto& record : decoded->Records()) {
        tables += static_cast<int>(NestedTablesOf(*schema, record->Values).size());
        if (record->Original) {
            tables += static_cast<int>(NestedTablesOf(*schema, *record->Original).size());
        }
    }
    // Of the 1001 heads only "full" has a body row, so one nested table exists in total. A table
    // made for each empty column would give 1001 or more.
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(EncodeDataPacket(*decoded), packet);
    EXPECT_EQ(decoded->ChangeCount(), 1);

    // Made on first use, shared by the current and the original values, kept afterwards.
    TStoredRecord& head = *decoded->Records()[0];
    // Asking for column 3 makes the missing table and stores it in both rows of the record; a
    // second call returns the same one. Column 1 holds text, so the same call gives nothing for
    // it.
    const TNestedTable body = decoded->NestedTableOf(head, 3);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Schema(), decoded->Schema()->Columns[3].Nested);
    EXPECT_EQ(std::get<TNestedTable>(head.Values[3]), body);
    EXPECT_EQ(std::get<TNestedTable>((*head.Original)[3]), body);
    EXPECT_EQ(decoded->NestedTableOf(head, 3), body);
    EXPECT_FALSE(decoded->NestedTableOf(head, 1));
    // The head now has an empty table where it had none, yet the bytes are unchanged: both states
    // are encoded alike, so looking at a body does not alter the packet.
    EXPECT_EQ(EncodeDataPacket(*decoded), packet);
}

// The body line is changed before H2, but H2 comes first in the delta because only H2 is in the
// head table's own log. H1 follows as an unmodified carrier, sent just to hold its changed body
// line.
TEST(Packet, DeltaCarriesChangedRowsAndNestedChangesWithRowNumbers) {
    const auto schema = HeadBodySchema();
    TRecordTable table(schema);
    table.AddFetched(HeadRow("H1", "a", {{1, "x"}, {2, "y"}}, schema));
    table.AddFetched(HeadRow("H2", "b", {}, schema));
    // A body change under an unchanged head, then a head change.
    TRecordTable& body = *std::get<TNestedTable>(table.Records()[0]->Values[3]);
    TRow line = body.Records()[1]->Values;
    line[2] = String("y2");
    body.Modify(*body.Records()[1], line, true);
    TRow head = table.Records()[1]->Values;
    head[1] = String("b2");
    table.Modify(*table.Records()[1], head, true);

    std::vector<TDeltaSource> sources;
    const TDeltaPacket delta = DecodeDeltaPacket(EncodeDeltaPacket(table, &sources));
    ASSERT_EQ(delta.Rows.size(), 2u);
    // Rows are numbered from zero across both levels, and the number is the index into sources: H2
    // is 0, the carrier H1 is 1 and the body line is 2. The line's ParentRow of 1 and ParentColumn
    // of 3 lead back to H1's nested column.
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(delta.Rows[0].Status, TUpdateStatus::usModified); // H2, in log order
    EXPECT_EQ(std::get<String>(delta.Rows[0].Original[1]), "b");
    EXPECT_EQ(std::get<String>(delta.Rows[0].Values[1]), "b2");
    // The values a change kept travel once and come back in both rows.
    EXPECT_EQ(std::get<String>(delta.Rows[0].Values[0]), "H2");
    EXPECT_EQ(delta.Rows[0].Values[2], delta.Rows[0].Original[2]);
    // Columns 0 and 2 are equal before and after the change and count as kept. Column 1 differs,
    // and the data-set column is not marked as kept even though H2 has no body rows.
    EXPECT_EQ(delta.Rows[0].Kept, (std::vector<bool>{true, false, true, false}));
    const TDeltaRow& carrier = delta.Rows[1];
    EXPECT_EQ(carrier.Status, TUpdateStatus::usUnmodified);
    ASSERT_EQ(carrier.Nested[3].size(), 1u);
    EXPECT_EQ(carrier.Nested[3][0].RowNumber, 2);
    EXPECT_EQ(std::get<String>(carrier.Nested[3][0].Values[2]), "y2");
    EXPECT_EQ(sources[2].ParentRow, 1);
    EXPECT_EQ(sources[2].ParentColumn, 3);
    EXPECT_EQ(sources[2].Table, &body);
}

// A table without nested rows sends only the records it logged, in the order of their first
// changes, however the log was made and partly undone.
TEST(Packet, DeltaOfAFlatTableFollowsTheChangeLog) {
    const auto schema = HeadBodySchema()->Columns[3].Nested;
    TRecordTable lines(schema);
    for (int i = 1; i <= 6; ++i)
        lines.AddFetched({String("R1"), Int64{i}, String("line ") + std::to_string(i), Int64{1}});
    // Finds a record by its line number instead of its index, since the insert below can shift
    // positions. A deleted line is still found while its deletion is logged; a missing one throws
    // and so fails the test.
    const auto record = [&lines](int line) -> TStoredRecord& {
        for (const auto& stored : lines.Records())
            if (std::get<Int64>(stored->Values[1]) == line)
                return *stored;
        throw std::logic_error("no such line");
    };
    const auto changeText = [&](int line, const String& text) {
        TRow values = record(line).Values;
        values[2] = text;
        lines.Modify(record(line), values, true);
    };
    // The changes are first logged in the order 5, 2, 1, 7, 4. Reverting 4, merging 1 and removing
    // the new 7 take those three out again, which leaves 5 and then 2.
    changeText(5, "five");
    lines.Remove(record(2), true);
    changeText(1, "one");
    lines.Insert({String("R1"), Int64{7}, String("seven"), Int64{1}}, true, record(3).Id);
    changeText(4, "four");
    changeText(5, "five again"); // still first in the log
    lines.RevertRecord(record(4));
    lines.MergeRecord(record(1));
    lines.Remove(record(7), true); // an insert taken back leaves nothing to send

    std::vector<TDeltaSource> sources;
    const TDeltaPacket delta = DecodeDeltaPacket(EncodeDeltaPacket(lines, &sources));
    ASSERT_EQ(delta.Rows.size(), 2u);
    EXPECT_EQ(lines.ChangeCount(), 2);
    EXPECT_EQ(delta.Rows[0].Status, TUpdateStatus::usModified);
    EXPECT_EQ(std::get<String>(delta.Rows[0].Values[2]), "five again");
    EXPECT_EQ(std::get<String>(delta.Rows[0].Original[2]), "line 5");
    EXPECT_EQ(delta.Rows[1].Status, TUpdateStatus::usDeleted);
    EXPECT_EQ(std::get<Int64>(delta.Rows[1].Original[1]), 2);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].RecordId, record(5).Id);
    EXPECT_EQ(sources[1].RecordId, record(2).Id);

    lines.MergeChangeLog();
    EXPECT_EQ(lines.ChangeCount(), 0);
    EXPECT_EQ(lines.Records().size(), 5u);
    EXPECT_TRUE(DecodeDeltaPacket(EncodeDeltaPacket(lines, nullptr)).Rows.empty());
}

// Covers an error without a current row and one with it. The absent row must come back absent, and
// the present one must compare equal as a whole, including its null value.
TEST(Packet, ApplyResultRoundTrip) {
    TApplyResult result;
    result.Committed = false;
    result.Errors.push_back({3, "唯一约束", "INSERT INTO X", -7, 2627, {}});
    result.Errors.push_back({4, "已修改", "", 0, 0, TRow{Int64{7}, String("他人"), FieldValue{}}});
    const TApplyResult back = DecodeApplyResult(EncodeApplyResult(result));
    EXPECT_FALSE(back.Committed);
    ASSERT_EQ(back.Errors.size(), 2u);
    EXPECT_EQ(back.Errors[0].RowNumber, 3);
    EXPECT_EQ(back.Errors[0].Message, "唯一约束");
    EXPECT_EQ(back.Errors[0].Context, "INSERT INTO X");
    EXPECT_EQ(back.Errors[0].ErrorCode, -7);
    EXPECT_EQ(back.Errors[0].PreviousError, 2627);
    EXPECT_FALSE(back.Errors[0].Current);
    EXPECT_EQ(back.Errors[1].Current, result.Errors[1].Current);
}

// The smallest useful packet, one row with an integer and a text column. The malformed cases edit
// it at fixed offsets, so a change to its schema, its row or the encoding moves those offsets.
AnsiBytes SmallPacket() {
    auto schema = std::make_shared<TTableSchema>();
    schema->Columns = {{"ID", TFieldType::ftInteger, 0, false, nullptr},
                       {"NAME", TFieldType::ftString, 10, false, nullptr}};
    return EncodeRowsPacket(*schema, {{Int64{1}, String("ab")}});
}

TEST(Packet, MalformedPacketsAreRefusedWithADatabaseError) {
    const AnsiBytes good = SmallPacket();
    // The layout of the small packet: "KDP" 'D' 1 | 2 | 2 "ID" 5 0 0 | 4 "NAME" 1 20 0 | 1 |
    // 0 | 3 2 | 5 2 "ab".
    ASSERT_EQ(good.size(), 28u);
    // Works on its own copy of the packet, so each case differs from the good one by a single
    // byte.
    auto with = [&](size_t at, char byte) {
        AnsiBytes p = good;
        p[at] = byte;
        return p;
    };
    AnsiBytes duplicate = good;
    // Offset 12 is the length byte of "NAME". Replacing it and the four letters with a length of 2
    // and "ID" keeps the rest of the packet well formed, so the repeated name is the only fault.
    duplicate.replace(12, 5, "\x02ID");
    AnsiBytes caseless = good;
    caseless.replace(12, 5, "\x02id");
    // A type one past the last, on a column whose value is null (a null fits every type).
    AnsiBytes typePastTheLast = good;
    typePastTheLast[9] = static_cast<char>(static_cast<int>(TFieldType::ftDataSet) + 1);
    // The integer at offset 22, a tag and its value, becomes a lone null tag. With the old value
    // left in, the packet could be refused for a type mismatch and the column type would go
    // untested.
    typePastTheLast.replace(22, 2, AnsiBytes(1, '\0'));
    AnsiBytes overlong = good;
    overlong.replace(26, 2, "\xC0\xAF"); // "/" in two bytes
    struct Case {
        const char* Name;
        AnsiBytes Packet;
    };
    // Offsets 5 to 19 describe the columns, 20 is the row count, 21 the row's status, 22 and 23
    // the integer's tag and value, and 24 to 27 the text's tag, length and bytes. A text length of
    // 3 is therefore one more than the two bytes left.
    const Case cases[] = {
        {"empty", ""},
        {"wrong magic", with(0, 'X')},
        {"wrong kind", with(3, 'E')},
        {"future version", with(4, 2)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "x"},
        {"column count beyond the packet", with(5, 100)},
        {"unknown column type", with(9, 99)},
        {"column type one past the last", typePastTheLast},
        {"duplicate column", duplicate},
        {"column names equal ignoring case", caseless},
        {"integer where text belongs", with(24, 3)},
        {"text where integer belongs", with(22, 5)},
        {"unknown tag", with(22, 9)},
        {"same-as-original mark outside a modified row", with(22, 7)},
        {"bad update status", with(21, 7)},
        {"row count beyond the packet", with(20, 120)},
        {"text longer than the packet", with(25, 60)},
        {"text one byte past the end", with(25, 3)},
        {"text not UTF-8", with(26, static_cast<char>(0xC3))},
        {"overlong UTF-8", overlong},
        {"nested rows in a plain column", with(22, 6)},
        {"overlong integer",
         good.substr(0, 22) + "\x03\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F" + good.substr(24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(DecodeDataPacket(c.Packet), EDatabaseError);
        if (c.Packet.size() > 3 && c.Packet[3] == 'D') {
            AnsiBytes delta = c.Packet;
            // Turns the same damaged bytes into a delta packet, so that both decoders have to
            // refuse them. Packets that are too short or have another kind byte are left out.
            delta[3] = 'U';
            EXPECT_THROW(DecodeDeltaPacket(delta), EDatabaseError);
        }
    }
    // The unedited packet must decode; otherwise every case above could be refused for a reason
    // unrelated to its edit.
    EXPECT_NO_THROW(DecodeDataPacket(good));
}

TEST(Packet, DeeplyNestedSchemasAreRefused) {
    // Each level: one data-set column holding the next level.
    AnsiBytes p = "KDPD\x01";
    for (int i = 0; i < 20; ++i) {
        p += "\x01\x01N\x14\x00\x00";
    }
    p[p.size() - 1] = 0;
    EXPECT_THROW(DecodeDataPacket(p), EDatabaseError);
}

// One input is a real packet cut in half and the other is text that is no packet at all. Both have
// to fail before SetData gives up the current rows, so the data set stays open with its four
// records.
TEST(Packet, ALoadedFileWithBadBytesLeavesTheDataSetAsItWas) {
    TClientDataSet ds;
    CreatePeople(ds);
    AnsiBytes broken = PacketFromVariant(ds.Data());
    broken.resize(broken.size() / 2);
    EXPECT_THROW(ds.SetData(PacketToVariant(broken)), EDatabaseError);
    EXPECT_THROW(ds.SetData(Variant("not a packet")), EDatabaseError);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 4);
}

} // namespace
