// The root data module's connection and login against the stand-in application server.
#include "DataModuleFixture.h"
#include "platform/core/DateTime.h"
#include "platform/core/RegionalSettings.h"

using namespace kovi;
using namespace kovi::test;

namespace {

using LoginTest = DataModuleTest;

TEST_F(LoginTest, AcceptedInProcessKeepsTheServerDataAndOpensTheDocument) {
    brokers->SetServerData("STALE", "left from before");
    ASSERT_TRUE(module->Login());
    EXPECT_TRUE(module->LoginAccepted());
    // The local address creates the server in process: no socket is opened.
    EXPECT_TRUE(module->MIDAS->InProcess());
    EXPECT_TRUE(module->scLookUpData->InProcess());
    const appserver::LoginRequest& request = Session().Login();
    EXPECT_EQ(request.ProgramID, "KOVI27");
    EXPECT_EQ(request.UserID, "ADMIN");
    EXPECT_EQ(request.CompanyID, "DEMO");
    EXPECT_EQ(request.DataBase, "DEMO");
    EXPECT_EQ(request.LoginFlag, "True");
    EXPECT_EQ(request.SignOffFlag, "False");

    EXPECT_EQ(brokers->GetServerData("STALE"), "");
    EXPECT_EQ(brokers->GetServerData("M11_TABLE"), "ACTTE");
    EXPECT_EQ(brokers->GetServerData("USER_GROUP"), "G01");
    EXPECT_NE(brokers->GetServerData("POWER_DATA"), "");

    EXPECT_EQ(module->cdsMain->RecordCount(), 3);
    // The nested body was opened by the login and follows the head.
    ASSERT_TRUE(module->cdsBody1->Active());
    Head("IS01");
    EXPECT_GT(module->cdsBody1->RecordCount(), 0);
    EXPECT_EQ(Text(module->cdsBody1, "TF001"), "IS01");
    // The saved-scheme set is no nested set and stays closed.
    EXPECT_FALSE(module->cdsSaveCondition->Active());
}

struct RefusedLogin {
    const char* name;
    const char* user;
    const char* company;
    const char* database;
    int answer;
};

class RefusedLoginTest : public DataModuleTest,
                         public ::testing::WithParamInterface<RefusedLogin> {};

// The server's refusal still loads the (empty) server data and opens the data sets; the caller
// is told by the result, and the form's no-rights state follows from the empty POWER_DATA.
TEST_P(RefusedLoginTest, ReturnsFalseWithEmptyServerDataAndEmptyDataSets) {
    brokers->UserID = GetParam().user;
    brokers->CompanyID = GetParam().company;
    brokers->DataBase = GetParam().database;
    brokers->SetServerData("POWER_DATA", "left from an earlier login");
    EXPECT_FALSE(module->Login());
    EXPECT_FALSE(module->LoginAccepted());
    EXPECT_EQ(static_cast<int>(Session().Connect(Session().Login())), GetParam().answer);
    EXPECT_EQ(brokers->ServerData().Count(), 0);
    EXPECT_EQ(brokers->GetServerData("POWER_DATA"), "");
    ASSERT_TRUE(module->cdsMain->Active());
    EXPECT_TRUE(module->cdsMain->IsEmpty());
    EXPECT_TRUE(module->cdsBody1->Active());
    EXPECT_TRUE(module->scLookUpData->Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedLoginTest,
    ::testing::Values(RefusedLogin{"UnknownUser", "NOBODY", "DEMO", "DEMO", 1},
                      RefusedLogin{"UnknownCompany", "ADMIN", "NONE", "DEMO", 2},
                      RefusedLogin{"WrongDatabase", "ADMIN", "DEMO", "OTHER", 3}),
    [](const auto& info) { return String(info.param.name); });

TEST_F(LoginTest, AConfigurationWithoutServersFailsToConnect) {
    folder_.Write("registry.ini", ""); // no key: the configuration reader reports an error
    EXPECT_THROW(module->Login(), platform::ESocketError);
    EXPECT_FALSE(module->LoginAccepted());
    EXPECT_EQ(module->MIDAS->Address(), "");
    EXPECT_FALSE(module->MIDAS->Connected());
}

TEST_F(LoginTest, OnlyTheFirstServerIsTried) {
    ASSERT_TRUE(module->Login());
    // Nothing listens on the first address; the local second one is never used, and the
    // server object of the earlier login is let go with its connection.
    Servers("127.0.0.9;127.0.0.1", 1);
    EXPECT_THROW(module->Login(), platform::ESocketError);
    EXPECT_EQ(module->MIDAS->Address(), "127.0.0.9");
    EXPECT_FALSE(module->MIDAS->Connected());
    EXPECT_FALSE(platform::IsOleObject(module->AppServer));
}

TEST_F(LoginTest, LoginWithoutBrokersIsRefusedBeforeAnyCall) {
    module->SetBrokers(nullptr);
    EXPECT_THROW(module->Login(), platform::EInvalidOperation);
    EXPECT_FALSE(module->MIDAS->Connected());
    // Brokers freed before the module are forgotten.
    module->SetBrokers(brokers);
    delete brokers;
    brokers = nullptr;
    EXPECT_EQ(module->Brokers(), nullptr);
}

TEST_F(LoginTest, OverTheSocketOnLoopback) {
    ServeOnLoopback();
    LogIn();
    EXPECT_TRUE(module->MIDAS->Connected());
    EXPECT_FALSE(module->MIDAS->InProcess());
    EXPECT_TRUE(module->scLookUpData->Connected());
    EXPECT_FALSE(module->scLookUpData->InProcess());
    EXPECT_EQ(module->scLookUpData->Port(), module->MIDAS->Port());
    EXPECT_EQ(brokers->GetServerData("USER_GROUP"), "G01");
    EXPECT_EQ(module->Today, ServerToday);
    ASSERT_TRUE(module->cdsBody1->Active());

    // A new document with a line is stamped and saved across the socket.
    module->cdsMain->Append();
    EXPECT_EQ(Text(module->cdsMain, "FLAG"), "-1");
    module->cdsMain->FieldByName("TE001")->SetAsString("NET1");
    module->cdsMain->FieldByName("TE003")->SetAsString("1");
    module->cdsMain->Post();
    module->cdsBody1->Append();
    module->cdsBody1->FieldByName("TF001")->SetAsString("NET1");
    module->cdsBody1->FieldByName("TF002")->SetAsString("0010");
    module->cdsBody1->Post();
    ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
    EXPECT_EQ(StoredHeadFlag("NET1"), "1");
    EXPECT_EQ(Stored("SELECT CAST(FLAG AS INTEGER) FROM ACTTF WHERE TF001 = ?1", "NET1"), "1");
    EXPECT_EQ(Stored("SELECT CREATE_DATE FROM ACTTE WHERE TE001 = ?1", "NET1"), ServerToday);
}

TEST_F(LoginTest, TodayComesFromTheServerAndFallsBackToTheLocalDate) {
    module->LoadServerToday();
    EXPECT_EQ(module->Today, "") << "without a server the date is left as it was";
    LogIn();
    EXPECT_EQ(module->Today, ServerToday);

    const auto failing = std::make_shared<TRecordingService>();
    failing->Fails("Whatis");
    module->AppServer = AsVariant(failing);
    const platform::ScopedClock clock(std::make_shared<platform::TFixedClock>(
        platform::EncodeDate(2025, 7, 1) + platform::EncodeTime(9, 0, 0, 0)));
    module->LoadServerToday();
    EXPECT_EQ(module->Today, "20250701");
}

// ---- Key conditions -----------------------------------------------------------------------

class KeyConditionTest : public ::testing::Test {
protected:
    KeyConditionTest() {
        dataSet.FieldDefs().Add("TE001", platform::TFieldType::ftString, 10);
        dataSet.FieldDefs().Add("TE005", platform::TFieldType::ftInteger);
        dataSet.FieldDefs().Add("AMOUNT", platform::TFieldType::ftFloat);
        dataSet.FieldDefs().Add("DAY", platform::TFieldType::ftDate);
        dataSet.FieldDefs().Add("NOTE", platform::TFieldType::ftString, 20);
        dataSet.FieldDefs().Add("EMPTY", platform::TFieldType::ftString, 20);
        dataSet.FieldDefs().Add("NONE", platform::TFieldType::ftInteger);
        dataSet.CreateDataSet();
        dataSet.Append();
        dataSet.FieldByName("TE001")->SetAsString("X");
        dataSet.FieldByName("TE005")->SetAsInteger(5);
        dataSet.FieldByName("AMOUNT")->SetAsFloat(1.5);
        dataSet.FieldByName("DAY")->SetAsDateTime(platform::EncodeDate(2024, 1, 5));
        dataSet.FieldByName("NOTE")->SetAsString("O'Neil");
        dataSet.Post();
    }

    TClientDataSet dataSet;
};

struct KeyConditionCase {
    const char* fields;
    const char* alias;
    const char* names;
    const char* condition;
};

TEST_F(KeyConditionTest, NamesAliasesAndLiterals) {
    // Numbers keep a decimal point whatever the regional settings say.
    platform::TFormatSettings settings = platform::RegionalSettings();
    settings.DecimalSeparator = ',';
    settings.DateSeparator = '.';
    const platform::ScopedRegionalSettings regional(settings);
    const KeyConditionCase cases[] = {
        {"TE001,TE005", "A", "", "A.TE001='X' and A.TE005=5"},
        {"TE001,TE005", "A", "B.KEY1,KEY2", "B.KEY1='X' and A.KEY2=5"},
        // The entry names its alias; with the default names it carries it into the name.
        {"H.TE001", "", "", "H.TE001='X'"},
        {"H.TE001", "", "KEY", "KEY='X'"},
        // A missing field takes no name: the next field takes the next name entry.
        {"TE001,MISSING,TE005", "", "", "TE001='X' and TE005=5"},
        {"TE001,MISSING,TE005", "", "K1,K2,K3", "K1='X' and K2=5"},
        {"MISSING,TE005", "A", "K1", "A.K1=5"},
        {"TE001,TE005", "", "K1", "K1='X' and TE005=5"},
        {"NOTE", "", "", "NOTE='O''Neil'"},
        // A null text is the empty text, a null number NULL: the condition stays valid SQL.
        {"EMPTY", "A", "", "A.EMPTY=''"},
        {"NONE", "", "", "NONE=NULL"},
        {"AMOUNT", "", "", "AMOUNT=1.5"},
        {"DAY", "T", "", "T.DAY='2024-01-05'"},
        {"", "A", "", ""},
    };
    for (const KeyConditionCase& c : cases) {
        String condition = "old";
        TdmRadical::BuildKeyCondition(&dataSet, c.fields, condition, c.alias, c.names);
        EXPECT_EQ(condition, c.condition) << c.fields << " / " << c.names;
    }
}

TEST_F(KeyConditionTest, NamesThatAreNoPlainIdentifiersAreRefused) {
    String condition;
    for (const char* names : {"K1 OR 1=1", "X.Y;DROP", "A B.K1", "K1)--"})
        EXPECT_THROW(TdmRadical::BuildKeyCondition(&dataSet, "TE001", condition, "", names),
                     platform::EDatabaseError)
            << names;
    EXPECT_THROW(TdmRadical::BuildKeyCondition(&dataSet, "TE001", condition, "A--", ""),
                 platform::EDatabaseError);
}

} // namespace
