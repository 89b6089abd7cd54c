// A seeded company database in a temporary folder, the host's services over it with dialogs
// that answer from the test, and a Qt application for the windows.
#pragma once

#include "appserver/Seed.h"
#include "host/HostServices.h"
#include "platform/com/OleObject.h"
#include "platform/ui/Application.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace kovi::host::testing {

// Opens no window: each chooser returns at once with the answer the test has set, and some record
// what they were given. An answer is not used up, so repeated calls get the same one until the
// test changes it.
class TFakeDialogs : public THostDialogs {
public:
    // An answer left unset is returned as nullopt, the same result the real account dialog gives
    // on Escape.
    std::optional<std::vector<std::size_t>> Rows;
    std::optional<TCalendarDay> Day;
    std::optional<String> Phrase;
    std::optional<String> Character;
    std::optional<String> Calculated;
    std::optional<String> Account;
    // What the row picker was shown.
    TLookupTable ShownTable;
    String ShownSearch;
    // Counts the calls, so a test can tell that the picker was not opened, or was opened twice,
    // which the last table shown cannot tell.
    int RowPickers = 0;
    // What the account tree was shown.
    std::vector<String> ShownAccounts;
    String ShownAccountText;
    // The day the date window opened on.
    std::optional<TCalendarDay> ShownDay;

    std::optional<std::vector<std::size_t>> ChooseRows(const TLookupTable& table,
                                                       const String& searchText) override {
        ++RowPickers;
        ShownTable = table;
        ShownSearch = searchText;
        return Rows;
    }
    std::optional<TCalendarDay> ChooseDate(const TCalendarDay& initial) override {
        ShownDay = initial;
        return Day;
    }
    std::optional<String> ChoosePhrase(const std::vector<String>&, const String&) override {
        return Phrase;
    }
    std::optional<String> ChooseCharacter(const std::vector<String>&) override { return Character; }
    std::optional<String> Calculate(const String&) override { return Calculated; }
    std::optional<String> ChooseAccount(const TAccountTree& tree, const String& text) override {
        // Only the last tree is kept, as account numbers in the order of its nodes.
        ShownAccounts.clear();
        for (const TAccountTree::TNode& node : tree.Nodes())
            ShownAccounts.push_back(node.Number);
        ShownAccountText = text;
        return Account;
    }
};

// Builds a new database, services and work manager for each test, so that changes to the data do
// not reach the next one.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application->Initialize();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kovi-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        databaseFile_ = (folder_ / "company.db").string();
        appserver::SeedOptions seed;
        seed.Directory = appserver::DefaultSeedDirectory();
        appserver::CreateSeededDatabase(databaseFile_, seed);
        THostServicesOptions options;
        options.DatabaseFile = databaseFile_;
        options.MessageTableFile = SourceFile("host/messages.txt");
        options.Phrases = {"合计", "期末余额"};
        auto dialogs = std::make_unique<TFakeDialogs>();
        // The plain pointer is taken before ownership moves into the options. It only borrows the
        // dialogs and must not be used after the services are released.
        dialogs_ = dialogs.get();
        options.Dialogs = std::move(dialogs);
        // Both callbacks capture the fixture, so the services must not outlive it; a test reads
        // what they collected from log_ and shell_.
        options.Log = [this](const String& text) {
            log_.push_back(text);
        };
        options.PostToShell = [this](const String& text) {
            shell_.push_back(text);
        };
        services_ = std::make_shared<THostServices>(std::move(options));
        manager_ = platform::OleObject(Variant(std::make_shared<TWorkManager>(services_)));
    }
    void TearDown() override {
        // The manager shares ownership of the services, so it is let go first; the folder is
        // removed last, after the fixture has given up its hold on the database file.
        manager_ = {};
        services_.reset();
        std::filesystem::remove_all(folder_);
    }

    static String SourceFile(const char* path) {
        const char* root = std::getenv("KOVI_SOURCE_ROOT");
        return (std::filesystem::path(root != nullptr ? root : ".") / path).string();
    }
    platform::OleObject Service(const char* name) const {
        return platform::OleObject(manager_.Call(name));
    }
    // GETCOUNTER for the demo company.
    Variant Counter(const char* operation, Variant params) const {
        std::vector<Variant> args{Variant(operation), std::move(params),
                                  platform::VarArrayOf({"DEMO", "DEMO"})};
        return Service("Com_Counter").Call("GETCOUNTER", args);
    }
    // Counts over the services' own connection, so it also sees their changes that are not yet
    // committed. The table name is put into the SQL as it stands and must be a plain identifier.
    platform::Int64 Count(const char* table) const {
        return appserver::ValueInt(
            services_->Database().Connection().QueryValue(String("SELECT COUNT(*) FROM ") + table));
    }

    std::filesystem::path folder_;
    String databaseFile_;
    TFakeDialogs* dialogs_ = nullptr;
    std::vector<String> log_;
    std::vector<String> shell_;
    std::shared_ptr<THostServices> services_;
    platform::OleObject manager_;
};

} // namespace kovi::host::testing
