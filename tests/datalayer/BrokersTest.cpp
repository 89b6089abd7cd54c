#include "HostFakes.h"
#include "platform/core/Component.h"
#include "platform/data/ClientDataSet.h"
#include "platform/sys/Registry.h"
#include "tests/platform/sys/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>

namespace kovi::test {
namespace {

using platform::VarArrayOf;
using ::testing::ElementsAre;
using Arguments = platform::TAutomationObject::Arguments;

// ---- Identity and lists --------------------------------------------------------------------

TEST_F(BrokersFixture, ListsReadAbsentAndEmptyNamesAsEmpty) {
    brokers->SetSysParam("SYS001", "1");
    // A value written under the empty name is dropped: reading that name back below still gives
    // empty text.
    brokers->SetSysParam("", "ignored");
    EXPECT_EQ(brokers->GetSysParam("SYS001"), "1");
    EXPECT_EQ(brokers->GetSysParam("SYS002"), "");
    EXPECT_EQ(brokers->GetSysParam(""), "");
    // Server data is checked apart from the system parameters; a name that was not stored reads as
    // empty text and raises nothing.
    brokers->SetServerData("M11_TABLE", "ACTTE");
    EXPECT_EQ(brokers->GetServerData("M11_TABLE"), "ACTTE");
    EXPECT_EQ(brokers->GetServerData("D11_TABLE"), "");
}

// The stored text is read as a number and held to 40, so 100 gives 40 while 25 and 40 pass
// unchanged. An absent or non-numeric entry gives 0 and not the cap.
TEST_F(BrokersFixture, MaxRecordIsCappedAtForty) {
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{nullptr, 0}, {"25", 25}, {"40", 40}, {"100", 40}, {"many", 0}};
    for (const auto& c : cases) {
        // The absent case must stay first in the table: nothing removes MAX_RECORD between cases,
        // so the name is missing only until the first write.
        if (c.stored != nullptr)
            brokers->SetServerData("MAX_RECORD", c.stored);
        EXPECT_EQ(brokers->MaxRecord(), c.expected) << (c.stored ? c.stored : "absent");
    }
}

TEST(BrokersOwnerTest, AnOwnerThatIsNoFormGivesTheDefaults) {
    // A bare component as owner offers none of the form's answers, yet OwnerForm() must still
    // return something usable, because broker calls take the code page, product code and window
    // handle from it.
    platform::TComponent root(nullptr);
    TBrokers* brokers = platform::NewComponent<TBrokers>(&root);
    EXPECT_EQ(brokers->OwnerForm().GetUICodePage(), "936");
    EXPECT_EQ(brokers->OwnerForm().GetHostProductCode(), 3);
    EXPECT_EQ(brokers->OwnerForm().OwnerWindowHandle(), 0u);
    EXPECT_EQ(static_cast<int>(brokers->ComList), 15);
    EXPECT_FALSE(brokers->SignOffEnabled());
    EXPECT_EQ(static_cast<int>(brokers->BodyRequiredMode()), 0);
}

// ---- Attaching the services and the program entry -----------------------------------------

TEST_F(BrokersFixture, AttachServicesWithoutManagerFails) {
    // Beeps are compared as a difference, so beeps from earlier tests do not count.
    const std::size_t beeps = platform::MessageBeepCount();
    EXPECT_FALSE(brokers->AttachServices());
    // A WorkManager that holds text is treated like an unset one: attaching answers false without
    // a beep. The beeps belong to a manager that is present but fails a request.
    brokers->WorkManager = "not an object";
    EXPECT_FALSE(brokers->AttachServices());
    EXPECT_TRUE(manager->Calls().empty());
    EXPECT_EQ(platform::MessageBeepCount(), beeps);
}

TEST_F(BrokersFixture, AttachServicesObtainsTheFlaggedServicesAndReadsTheProgramEntry) {
    // The validator hands the row back through its fifth argument, and the returned true only says
    // that it was found. Items 0 and 1 become the caption and print format, 2 and 3 are joined
    // with a semicolon, 4 to 6 fill the Quarvel members, 7 and 8 are flags, and 9 is the
    // alternative caption.
    validator->On("CheckValue", [](Arguments& args) {
        args[4] = VarArrayOf({"报表格式设定", "PF01", "TS1", "TS2", "QDB", "Site§", "10.0.0.9", "Y",
                              "E", "Report formats"});
        return Variant(true);
    });
    // Must be set before attaching, since the value is passed to the validator during the attach.
    brokers->SetServerData("BaseLimited", "N");
    brokers->WorkManager = AsVariant(manager);
    // Narrowed to two flags so that the lookup-window service is left out of the requests checked
    // below.
    brokers->ComList = bsValidator | bsCounter;

    ASSERT_TRUE(brokers->AttachServices());

    EXPECT_THAT(manager->MemberNames(), ElementsAre("Com_Validator", "Com_Counter"));
    // The last argument is recorded as Empty although the handler fills it, so the record shows
    // what was sent and not what came back. The keys are the program identifier and the database
    // name.
    EXPECT_EQ(Shape(VarArrayOf(validator->Calls().back().Args)),
              R"(["ADMMB", "06", "KOVIDB", ["KOVI27", "KOVIDB"], Empty])");
    // The order matters: both properties are written before the first check, so that check already
    // runs with them in place.
    EXPECT_THAT(validator->MemberNames(), ElementsAre("ProductID", "BaseLimited", "CheckValue"));
    EXPECT_EQ(Shape(validator->CallsOf("ProductID")[0].Args[0]), "7");
    EXPECT_EQ(Shape(validator->CallsOf("BaseLimited")[0].Args[0]), "\"N\"");
    EXPECT_EQ(brokers->GetProgramCaption(), "报表格式设定");
    EXPECT_EQ(brokers->GetPrintFormatID(), "PF01");
    EXPECT_EQ(brokers->GetTransServer(), "TS1;TS2");
    EXPECT_EQ(brokers->QuarvelDataBase, "QDB");
    EXPECT_EQ(brokers->QuarvelSite, "Site§");
    EXPECT_EQ(brokers->QuarvelIP, "10.0.0.9");
    EXPECT_TRUE(brokers->SignOffEnabled());
    EXPECT_EQ(brokers->BodyRequiredMode(), 2);

    // With code page 437 the caption comes from the tenth item instead of the first. The entry is
    // read again after the change, without a new attach.
    form.UICodePage = "437";
    brokers->LoadProgramInfo();
    EXPECT_EQ(brokers->GetProgramCaption(), "Report formats");
}

// Sign-off needs a capital Y: the lower-case y in the second row leaves it off. The ninth item
// selects the body mode, with W giving 1, Z giving 3 and X giving 0; the E of the test above gives
// 2.
TEST_F(BrokersFixture, ProgramEntryFlagsAndShortRows) {
    const struct {
        Variant row;
        platform::Byte bodyMode;
        bool signOff;
        const char* transServer;
    } cases[] = {
        {VarArrayOf({"A", "", "", "", "", "", "", "N", "W"}), 1, false, ";"},
        {VarArrayOf({"A", "", "", "", "", "", "", "y", "Z"}), 3, false, ";"},
        {VarArrayOf({"A", "", "", "", "", "", "", "Y", "X"}), 0, true, ";"},
        {VarArrayOf({"A", "", "T"}), 0, false, "T;"}, // items past the end read as empty
    };
    brokers->WorkManager = AsVariant(manager);
    // One broker serves all the rows, which works because each AttachServices reads the program
    // entry again even when the services are already held.
    for (const auto& c : cases) {
        // The row is captured by value, so the handler keeps its own copy when the loop moves on.
        validator->On("CheckValue", [row = c.row](Arguments& args) {
            args[4] = row;
            return Variant(true);
        });
        ASSERT_TRUE(brokers->AttachServices());
        EXPECT_EQ(brokers->BodyRequiredMode(), c.bodyMode) << Shape(c.row);
        EXPECT_EQ(brokers->SignOffEnabled(), c.signOff) << Shape(c.row);
        // The separator stays even when a part is missing: "T" alone gives "T;", and two empty
        // items give ";".
        EXPECT_EQ(brokers->GetTransServer(), c.transServer) << Shape(c.row);
    }
}

TEST_F(BrokersFixture, ProgramEntryNotFoundClearsOnlyTheCaption) {
    Attach();
    validator->On("CheckValue", [](Arguments& args) {
        args[4] = VarArrayOf({"Caption", "PF01"});
        return Variant(true);
    });
    brokers->LoadProgramInfo();
    // The entry is found once before this, so there are old values to lose. A later miss empties
    // the caption but leaves PF01 in the print format, so callers cannot take a filled print
    // format as proof that the last read succeeded.
    validator->Returns("CheckValue", false);
    brokers->LoadProgramInfo();
    EXPECT_EQ(brokers->GetProgramCaption(), "");
    EXPECT_EQ(brokers->GetPrintFormatID(), "PF01");
}

TEST_F(BrokersFixture, AttachFailureBeepsThreeTimesAndKeepsWhatItGot) {
    // The failing service is the second one requested, which leaves one service obtained before it
    // and one still to ask for.
    manager->Fails("Com_F2Window");
    brokers->WorkManager = AsVariant(manager);
    const std::size_t beeps = platform::MessageBeepCount();

    EXPECT_FALSE(brokers->AttachServices());
    EXPECT_EQ(platform::MessageBeepCount() - beeps, 3u);
    // Attaching stops at the first failure, so the counter service is not requested in this round.
    EXPECT_THAT(manager->MemberNames(), ElementsAre("Com_Validator", "Com_F2Window"));

    // The validator obtained before the failure stays; a later attach asks only for the rest.
    manager->ClearCalls();
    manager->Returns("Com_F2Window", AsVariant(f2Window));
    // A program entry that is not found does not make the attach fail; the result tells whether
    // the services were obtained.
    validator->Returns("CheckValue", false);
    EXPECT_TRUE(brokers->AttachServices());
    EXPECT_THAT(manager->MemberNames(), ElementsAre("Com_F2Window", "Com_Counter"));
}

TEST_F(BrokersFixture, HostProductIDRaisesWithoutManagerOrOnFailure) {
    // Unlike the calls that answer false or empty text without their service, this one raises, so
    // callers have to be ready for an exception both with no manager and with a failing one.
    EXPECT_THROW(brokers->HostProductID(), platform::Exception);
    brokers->WorkManager = AsVariant(manager);
    EXPECT_EQ(brokers->HostProductID(), 7);
    manager->Fails("ProductID");
    EXPECT_THROW(brokers->HostProductID(), platform::EOleError);
}

TEST_F(BrokersFixture, LoadSysParamsStoresNameValueColumns) {
    EXPECT_FALSE(brokers->LoadSysParams()); // no counter service yet
    Attach();
    // The bounds are low and high for each dimension: rows 0 to 1 and columns 0 to 2. Row 0 holds
    // names and row 1 values, so column 1 reads as SYS002 = "/".
    Variant info = platform::VarArrayCreate({0, 1, 0, 2}, platform::varVariant);
    const char* names[] = {"SYS001", "SYS002", "QMC002"};
    const char* values[] = {"1", "/", "Y"};
    for (int column = 0; column < 3; ++column) {
        info.SetElement({0, column}, names[column]);
        info.SetElement({1, column}, values[column]);
    }
    counter->Returns("GetSysInfo", info);
    EXPECT_TRUE(brokers->LoadSysParams());
    EXPECT_EQ(Shape(VarArrayOf(counter->CallsOf("GetSysInfo")[0].Args)), R"(["KOVI"])");
    EXPECT_EQ(brokers->GetSysParam("SYS002"), "/");
    EXPECT_EQ(brokers->GetSysParam("QMC002"), "Y");

    // An empty answer keeps the parameters.
    counter->Returns("GetSysInfo", Variant());
    // False here means that nothing was loaded, not that the list was emptied.
    EXPECT_FALSE(brokers->LoadSysParams());
    EXPECT_EQ(brokers->GetSysParam("SYS001"), "1");
}

TEST_F(BrokersFixture, AMalformedSysInfoAnswerIsLoggedAndKeepsTheParameters) {
    const platform::testing::TemporaryFolder folder;
    // Points the client path at the temporary folder, so that the log lands there and can be
    // counted.
    folder.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\nClientPath=" +
                                     folder.Path() + "client\n");
    // The override has to be in place before the bad answers arrive. It is declared after the
    // folder, so it is destroyed first and does not outlast the file it reads.
    const platform::TRegistryLocationOverride registry(folder / "registry.ini");
    Attach();
    brokers->SetSysParam("SYS001", "1");
    // The first two rows look like a valid name and value. The extra row alone makes the answer
    // malformed, and SYS001 must not become "2".
    Variant threeRows = platform::VarArrayCreate({0, 2, 0, 0}, platform::varVariant);
    threeRows.SetElement({0, 0}, "SYS001");
    threeRows.SetElement({1, 0}, "2");
    const struct {
        const char* name;
        Variant answer;
    } cases[] = {
        {"one row", VarArrayOf({"SYS001", "2"})},
        {"three rows", threeRows},
        {"a row of one", platform::VarArrayCreate({0, 0, 0, 0}, platform::varVariant)},
        {"a text", Variant("SYS001=2")},
    };
    for (const auto& c : cases) {
        counter->Returns("GetSysInfo", c.answer);
        // Each answer must be rejected before anything is stored, so the "1" set above survives
        // all four cases.
        EXPECT_FALSE(brokers->LoadSysParams()) << c.name;
        EXPECT_EQ(brokers->GetSysParam("SYS001"), "1") << c.name;
    }
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "client/Log"))
        logs.push_back(entry.path().filename());
    // Stops the test here if there is no log, since front() on an empty vector is undefined.
    ASSERT_EQ(logs.size(), 1u);
    const String log = folder.Read("client/Log/" + logs.front().string());
    // One line for each of the four malformed answers, all in the same file.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    EXPECT_NE(log.find("GetSysInfo"), String::npos) << log;
}

// ---- Validation service ---------------------------------------------------------------------

TEST_F(BrokersFixture, CheckAndQueryRecordPassTheKeysAndReturnTheRow) {
    Attach();
    // Both methods take the same five arguments and fill the same slot, so one handler body serves
    // them.
    for (const char* method : {"CheckValue", "QueryData"}) {
        validator->On(method, [](Arguments& args) {
            args[4] = VarArrayOf({"row"});
            return Variant(true);
        });
    }
    Variant row;
    const Variant keys = VarArrayOf({"1001"});
    EXPECT_TRUE(brokers->CheckRecord("ACTMA", "01", row, keys));
    EXPECT_EQ(Shape(row), R"(["row"])");
    // Cleared so that the second check cannot pass on the row left by the first call.
    row.Clear();
    EXPECT_TRUE(brokers->QueryRecord("DOCUS", "16", row, keys));
    EXPECT_EQ(Shape(row), R"(["row"])");
    EXPECT_EQ(Shape(VarArrayOf(validator->CallsOf("QueryData")[0].Args)),
              R"(["DOCUS", "16", "KOVIDB", ["1001"], Empty])");
}

TEST_F(BrokersFixture, ValidationFailuresAnswerFalse) {
    Variant row;
    EXPECT_FALSE(brokers->CheckRecord("ACTMA", "01", row, Variant())); // no service
    Attach();
    // An error raised by the service is caught in the broker and becomes a plain false.
    validator->Fails("CheckValue");
    EXPECT_FALSE(brokers->CheckRecord("ACTMA", "01", row, Variant()));

    // Property writes the service refuses do not stop the check.
    auto strict = std::make_shared<TRecordingService>();
    // CheckValue is the sole member given an answer, so this service refuses the ProductID and
    // BaseLimited writes made while attaching.
    strict->Returns("CheckValue", true);
    manager->Returns("Com_Validator", AsVariant(strict));
    // A second broker is needed: the first keeps the validator it already holds and would not ask
    // the manager for the strict one.
    TBrokers* other = platform::NewComponent<TBrokers>(&form);
    other->WorkManager = AsVariant(manager);
    ASSERT_TRUE(other->AttachServices());
    EXPECT_TRUE(other->CheckRecord("ACTMA", "01", row, Variant()));
}

// A head data set with one record: TE001 "FMT", TE002 7, TE003 empty.
platform::TClientDataSet* MakeHead(platform::TComponent* owner) {
    auto* head = platform::NewComponent<platform::TClientDataSet>(owner);
    head->FieldDefs().Add("TE001", platform::TFieldType::ftString, 10);
    head->FieldDefs().Add("TE002", platform::TFieldType::ftInteger);
    head->FieldDefs().Add("TE003", platform::TFieldType::ftString, 20);
    // The field definitions must be complete before this call, which builds the data set from
    // them.
    head->CreateDataSet();
    head->Append();
    head->FieldByName("TE001")->SetAsString("FMT");
    head->FieldByName("TE002")->SetAsString("7");
    head->Post();
    return head;
}

TEST_F(BrokersFixture, QueryNextNoSendsAllKeysButTheLast) {
    Attach();
    // The new number comes back in the seventh argument, after the table, key fields, key values,
    // prefix, program and database.
    validator->On("QueryMaxSeq", [](Arguments& args) {
        args[6] = "20261218001";
        return Variant(true);
    });
    const platform::TClientDataSet* head = MakeHead(&form);
    // The values list has one item for each key field, and the empty last key is still sent as
    // empty text. For TE001,TE002,TE003 that gives "FMT", "7" and "", with the integer field sent
    // as text.
    const struct {
        const char* keyFields;
        const char* values;
    } cases[] = {
        {"TE003", R"([""])"},
        {"TE001,TE003", R"(["FMT", ""])"},
        {"TE001,TE002,TE003", R"(["FMT", "7", ""])"},
    };
    for (const auto& c : cases) {
        // Cleared so that index 0 below is the call of the current case.
        validator->ClearCalls();
        String number;
        EXPECT_TRUE(brokers->QueryNextNo(*head, "ACTTE", number, "20261218", c.keyFields));
        EXPECT_EQ(number, "20261218001");
        EXPECT_EQ(Shape(VarArrayOf(validator->CallsOf("QueryMaxSeq")[0].Args)),
                  String(R"(["ACTTE", ")") + c.keyFields + R"(", )" + c.values +
                      R"(, "20261218", "KOVI27", "KOVIDB", Empty])");
    }
}

TEST_F(BrokersFixture, QueryNextNoFailuresGiveThePlaceholderAndFalse) {
    const platform::TClientDataSet* head = MakeHead(&form);
    // Starts with a text of its own to show that a failure overwrites the caller's variable and
    // does not leave the old number standing.
    String number = "old";
    EXPECT_FALSE(brokers->QueryNextNo(*head, "ACTTE", number, "20261218", "TE001")); // no service
    EXPECT_EQ(number, "unKnow");
    Attach();
    validator->Returns("QueryMaxSeq", false);
    number = "old";
    EXPECT_FALSE(brokers->QueryNextNo(*head, "ACTTE", number, "20261218", "TE001"));
    EXPECT_EQ(number, "unKnow");
    validator->Fails("QueryMaxSeq");
    EXPECT_FALSE(brokers->QueryNextNo(*head, "ACTTE", number, "20261218", "TE001"));
    EXPECT_EQ(number, "unKnow");
    // A key field the head does not have.
    validator->Returns("QueryMaxSeq", true);
    // Key values are collected from the head before the service is called, so an unknown field
    // ends the attempt early even though the service would now answer true.
    EXPECT_FALSE(brokers->QueryNextNo(*head, "ACTTE", number, "20261218", "TE009,TE003"));
    EXPECT_EQ(number, "unKnow");
    // The two calls are the refused one and the raising one; a call that raises is recorded too.
    EXPECT_EQ(validator->CallsOf("QueryMaxSeq").size(), 2u); // the unknown field stopped the call
}

// ---- Lookup-window service ------------------------------------------------------------------

TEST_F(BrokersFixture, LookupDataSendsTheNineteenItemRequest) {
    Attach();
    brokers->SetServerData("BaseLimited", "Y");
    // With rights 35 and 32 the sixteenth and seventeenth request items are both true; the next
    // test holds 33 alone, and there the seventeenth turns false.
    form.Rights = {35, 32};
    f2Window->Returns("F2GetData", VarArrayOf({VarArrayOf({"1001", "Cash"})}));
    Variant rows;
    // The 0 passed as window handle is replaced by the owner form's 4242 in the request.
    brokers->LookupData("ACTMA", "01", rows, VarArrayOf({"10", 1}), "10", 0, true, "Ref", "F2ID",
                        "F2F");
    EXPECT_EQ(Shape(rows), R"([["1001", "Cash"]])");
    // The service reads the request by position, so an item added or moved here changes the
    // meaning of those after it.
    EXPECT_EQ(Shape(f2Window->CallsOf("F2GetData")[0].Args[0]),
              R"(["ACTMA", "01", ["10", 1], false, "10", "KOVI", "KOVIDB", 4242, 1, true, 7, )"
              R"("Ref", "F2ID", "F2F", "Y", true, true, <object>, "DS"])");
    const Variant request = f2Window->CallsOf("F2GetData")[0].Args[0];
    // Shape shows any object as the same text, so identity is checked separately: the request
    // carries the manager itself.
    EXPECT_EQ(request[17].AsDispatch(), brokers->WorkManager.AsDispatch());
}

TEST_F(BrokersFixture, LookupDataRequestEdges) {
    Attach();
    f2Window->Returns("F2GetData", Variant());
    // The lookup goes on when the manager cannot give its product number; the request then carries
    // 3 in that place instead of 7.
    manager->Fails("ProductID");
    form.Rights = {33};
    Variant rows;
    // A handle other than 0 is sent as given, so 777 appears where the form's 4242 stood before.
    brokers->LookupData("CMSME", "02", rows, Variant(), "", 777);
    EXPECT_EQ(Shape(f2Window->CallsOf("F2GetData")[0].Args[0]),
              R"(["CMSME", "02", Empty, false, "", "KOVI", "KOVIDB", 777, 1, false, 3, )"
              R"("", "", "", "", true, false, <object>, "DS"])");
}

TEST_F(BrokersFixture, LookupDataWhileCapturingGoesToTheForm) {
    Attach();
    // While the form captures, the request goes to it and its answer fills the caller's rows. The
    // lookup-window service is not called, although it is attached.
    form.Capturing = true;
    form.CaptureAnswer = VarArrayOf({"chosen"});
    Variant rows;
    brokers->LookupData("ACTMA", "01", rows, VarArrayOf({"x"}), "typed", 0, false, "Ref");
    EXPECT_EQ(Shape(rows), R"(["chosen"])");
    ASSERT_EQ(form.Captured.size(), 1u);
    EXPECT_EQ(form.Captured[0].Table, "ACTMA");
    EXPECT_EQ(form.Captured[0].CurrentText, "typed");
    EXPECT_EQ(form.Captured[0].RefFieldID, "Ref");
    EXPECT_TRUE(f2Window->Calls().empty());
}

TEST_F(BrokersFixture, LookupWindowCallsWithoutServiceGiveEmptyResults) {
    // Starts filled to show that the output is emptied, so a caller cannot mistake an earlier
    // result for a new one.
    Variant result = "stale";
    brokers->LookupData("ACTMA", "01", result, Variant());
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(brokers->InputDay(false, "20261218"), "");
    EXPECT_EQ(brokers->GetPhrase("text"), "");
    EXPECT_EQ(brokers->Calculator("1+1"), "");
    result = "stale";
    brokers->ShowCharWindow(2, false, result);
    EXPECT_TRUE(result.IsEmpty());
    // A missing service is silent: the caller sees empty results and the user gets no message.
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(BrokersFixture, SmallLookupWindowsPassTheirArguments) {
    Attach();
    f2Window->Returns("ShowInputDay", "20261225");
    EXPECT_EQ(brokers->InputDay(true, "20261218"), "20261225");
    // All three values travel inside one array argument, unlike the other small windows, which
    // take separate arguments.
    EXPECT_EQ(Shape(VarArrayOf(f2Window->CallsOf("ShowInputDay")[0].Args)),
              R"([[true, "20261218", "KOVIDB"]])");

    // The fourth argument carries the text in and the phrase out. The return value decides whether
    // it is used: 0 accepts it and -1 gives empty text.
    f2Window->On("GetPhrase2", [](Arguments& args) {
        args[3] = args[3].AsString() + " phrase";
        return Variant(0);
    });
    EXPECT_EQ(brokers->GetPhrase("a"), "a phrase");
    EXPECT_EQ(Shape(VarArrayOf(f2Window->CallsOf("GetPhrase2")[0].Args)),
              R"(["DS", "KOVI", 4242, "a"])");
    f2Window->Returns("GetPhrase2", -1);
    EXPECT_EQ(brokers->GetPhrase("a"), "");

    f2Window->Returns("ShowCharaters", 1);
    Variant result;
    // Without the optional arguments the form supplies user, company and window handle. The flag
    // is sent as 0 or -1 and the handle as text.
    brokers->ShowCharWindow(2, false, result);
    brokers->ShowCharWindow(3, true, result, 99, "CO", "ME");
    EXPECT_EQ(Shape(result), "1");
    EXPECT_EQ(Shape(VarArrayOf(f2Window->CallsOf("ShowCharaters")[0].Args)),
              R"(["DS", "KOVI", 2, 0, "4242"])");
    // The caller names the company before the user, but the service takes the user first, so "CO",
    // "ME" goes out as "ME", "CO".
    EXPECT_EQ(Shape(VarArrayOf(f2Window->CallsOf("ShowCharaters")[1].Args)),
              R"(["ME", "CO", 3, -1, "99"])");

    f2Window->Returns("GetCalcValue", 12.5);
    EXPECT_EQ(brokers->Calculator("10+2.5"), "12.5");
    EXPECT_EQ(Shape(VarArrayOf(f2Window->CallsOf("GetCalcValue")[0].Args)), R"(["10+2.5", 4242])");
}

TEST_F(BrokersFixture, CalculatorFailureNamesTheClientLibrary) {
    Attach();
    f2Window->Fails("GetCalcValue");
    HostMessage("%s");
    brokers->LookupClientLibrary = "F2Window.so";
    // The answer is queued before the call because the dialog opens inside it.
    dialogs.Answer(platform::mrOk);
    EXPECT_EQ(brokers->Calculator("1"), "");
    EXPECT_EQ(Shape(VarArrayOf(manager->CallsOf("GetMessage")[0].Args)), R"(["E", "000032"])");
    EXPECT_EQ(LastDialog().Message, "请更新F2Window.so ");
}

// ---- Counter service ------------------------------------------------------------------------

TEST_F(BrokersFixture, CallCounterPassesNameParamsAndCompany) {
    // Without the service the result is emptied, not left as "stale".
    Variant result = "stale";
    brokers->CallCounter("SimpleSQL", Variant(), result); // no service
    EXPECT_TRUE(result.IsEmpty());
    Attach();
    counter->Returns("GETCOUNTER", "done");
    // The requested name is an argument of the one GETCOUNTER member, followed by the parameters
    // and a pair of company and database.
    brokers->CallCounter("GetUserDefine", VarArrayOf({"KOVI", "DS"}), result);
    EXPECT_EQ(Shape(result), R"("done")");
    EXPECT_EQ(Shape(VarArrayOf(counter->CallsOf("GETCOUNTER")[0].Args)),
              R"(["GetUserDefine", ["KOVI", "DS"], ["KOVI", "KOVIDB"]])");
}

TEST_F(BrokersFixture, LookupProgramNameQuotesTheIdentifier) {
    Attach();
    counter->Returns("GETCOUNTER",
                     VarArrayOf({VarArrayOf({"报表格式", "Report formats", "", ""})}));
    // The quote in the identifier must be doubled, or it would end the SQL literal early: KO'VI27
    // is sent as 'KO''VI27'.
    EXPECT_EQ(brokers->LookupProgramName("KO'VI27"), "报表格式");
    EXPECT_EQ(Shape(counter->CallsOf("GETCOUNTER")[0].Args[1]),
              R"(["SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001='KO''VI27'", )"
              R"("MB002,MB011,MB012,MB013", "KOVIDB", "N"])");
    form.UICodePage = "437";
    EXPECT_EQ(brokers->LookupProgramName("KOVI27"), "Report formats");

    // None of these is a list of rows: an empty value, an empty list, a list holding plain text, a
    // two-dimensional array and raw bytes. Each falls back to the identifier, so the caller always
    // has a name to show.
    for (const Variant& answer : {Variant(), VarArrayOf({}), VarArrayOf({"not a row"}),
                                  platform::VarArrayCreate({0, 0, 0, 1}, platform::varVariant),
                                  Variant::FromBytes(std::vector<platform::Byte>{0x41, 0x42})}) {
        counter->Returns("GETCOUNTER", answer);
        EXPECT_EQ(brokers->LookupProgramName("KOVI27"), "KOVI27") << Shape(answer);
    }
}

// ---- Manager object -------------------------------------------------------------------------

TEST_F(BrokersFixture, StartProgramPassesWhoOptionsAndMode) {
    Variant result;
    // Without a manager the answer is -1, and no dialog appears although error display is
    // requested.
    EXPECT_EQ(brokers->StartProgram("ACTI01", "x", Variant(), result, true), -1); // no manager
    EXPECT_TRUE(dialogs.Shown().empty());
    Attach();
    manager->On("ExecWork", [](Arguments& args) {
        args[4] = "started";
        return Variant(0);
    });
    EXPECT_EQ(brokers->StartProgram("ACTI01", "TE001='1'", Variant(), result, true), 0);
    EXPECT_EQ(Shape(result), R"("started")");
    // Options given by the caller go through unchanged. An Empty value, as in the call above, is
    // replaced by [0, 4, Empty].
    brokers->StartProgram("ACTI01", Variant(), VarArrayOf({0, 0, Variant()}), result, true);
    const auto calls = manager->CallsOf("ExecWork");
    EXPECT_EQ(Shape(VarArrayOf(calls[0].Args)),
              R"([["DS", "KOVI", "ACTI01", 4242], "TE001='1'", [0, 4, Empty], 2, Empty])");
    EXPECT_EQ(Shape(calls[1].Args[2]), "[0, 0, Empty]");
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(BrokersFixture, StartProgramErrorsNameTheProgram) {
    Attach();
    HostMessage("%s");
    counter->Returns("GETCOUNTER", VarArrayOf({VarArrayOf({"总账"})}));
    Variant result;

    // With error display off, the code is returned to the caller and no dialog opens.
    manager->Returns("ExecWork", -5);
    EXPECT_EQ(brokers->StartProgram("ACTI01", "", Variant(), result, false), -5);
    EXPECT_TRUE(dialogs.Shown().empty());

    // The name in brackets is looked up through the counter service. A code without a text, here
    // -8, still opens the dialog, with nothing but the trailing space in it.
    const struct {
        int value;
        const char* message;
    } cases[] = {
        {-5, "[总账]作业程序无运行作业权限!"},
        {-1, "[总账]作业程序文档不存在!"},
        {-7, "[总账]作业程序发生不可预知的错误!"},
        {-8, ""},
    };
    for (const auto& c : cases) {
        manager->Returns("ExecWork", c.value);
        dialogs.Answer(platform::mrOk);
        EXPECT_EQ(brokers->StartProgram("ACTI01", "", Variant(), result, true), c.value);
        EXPECT_EQ(LastDialog().Message, String(c.message) + " ") << c.value;
        EXPECT_EQ(LastDialog().DialogType, platform::TMsgDlgType::mtError);
    }
    EXPECT_EQ(Shape(VarArrayOf(manager->CallsOf("GetMessage")[0].Args)), R"(["E", "000032"])");
}

TEST_F(BrokersFixture, StartProgramErrorTextIsConvertedForDisplay) {
    Attach();
    // Each <2> in the expected text marks one conversion. They are nested: the name is converted
    // before it enters the error text, and that text before it enters the host message.
    form.ConvertMode = cmGbToBig5;
    HostMessage("%s");
    counter->Returns("GETCOUNTER", VarArrayOf({VarArrayOf({"总账"})}));
    manager->Returns("ExecWork", -2);
    dialogs.Answer(platform::mrOk);
    Variant result;
    brokers->StartProgram("ACTI01", "", Variant(), result, true);
    // The host text, the error text and the program name each go through the display mode.
    EXPECT_EQ(LastDialog().Message, "<2><2>[<2>总账]作业程序文档装入失败! " + String(6, ' '));
}

TEST_F(BrokersFixture, ExecPrintAndMessageText) {
    // With no manager, printing answers false and the message text is empty; neither raises.
    EXPECT_FALSE(brokers->ExecPrint(VarArrayOf({"DS"}), true));
    EXPECT_EQ(brokers->MessageText("E", "000001"), "");
    Attach();
    manager->Returns("ExecWork", 0);
    HostMessage("Text");
    EXPECT_TRUE(brokers->ExecPrint(VarArrayOf({"DS", "KOVI", "PF01", 4242}),
                                   VarArrayOf({false, VarArrayOf({"1"})})));
    // Printing shares ExecWork with starting a program. The caller's options are wrapped as the
    // third item of [6, 0, ...], the mode is 0, and a return of 0 counts as success.
    EXPECT_EQ(Shape(VarArrayOf(manager->CallsOf("ExecWork")[0].Args)),
              R"([["DS", "KOVI", "PF01", 4242], Empty, [6, 0, [false, ["1"]]], 0, Empty])");
    EXPECT_EQ(brokers->MessageText("I", "100111"), "Text");
}

TEST(BrokersTextTest, CountTokensCountsFields) {
    // Empty text has no fields, not one empty field. Between separators an empty field does count,
    // so "a,,b" gives 3.
    EXPECT_EQ(CountTokens("", ","), 0);
    EXPECT_EQ(CountTokens("a", ","), 1);
    EXPECT_EQ(CountTokens("a,,b", ","), 3);
}

} // namespace
} // namespace kovi::test
