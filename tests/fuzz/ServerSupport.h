// The application server the server targets call: a seeded database made once, copied for
// every input, and the login every session starts with.
#pragma once

#include "FuzzSupport.h"
#include "appserver/Database.h"
#include "appserver/Seed.h"
#include "appserver/ServerSession.h"
#include "platform/core/Variant.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace kovi::fuzz {

inline platform::Variant ServerLogin() {
    std::vector<platform::Variant> items;
    for (const char* text : {"KOVI27", "ADMIN", "DEMO", "DEMO", "True", "False"})
        items.push_back(platform::Variant::FromOleStr(text));
    return platform::VarArrayOf(std::move(items));
}

// The server's options for one input: statements stop after a second, well within the fuzzer's
// time-out, so a slow text is the server's own error instead of a hung run.
inline appserver::ServerOptions FuzzServerOptions(const std::string& database) {
    appserver::ServerOptions options;
    options.DatabaseFile = database;
    options.Limits.TimeLimit = std::chrono::seconds(1);
    return options;
}

// A fresh copy of the seeded database for one input; its file name.
inline const std::string& FreshServerDatabase() {
    static const ScratchFile seeded("-template.db");
    static const bool made = [] {
        appserver::CreateSeededDatabase(
            seeded.Path(), appserver::SeedOptions{KOVI_SEED_DIRECTORY, "ADMIN", "20240105"});
        return true;
    }();
    (void)made;
    static const ScratchFile work("-work.db");
    std::filesystem::copy_file(seeded.Path(), work.Path(),
                               std::filesystem::copy_options::overwrite_existing);
    return work.Path();
}

// Raises unless the database file is sound.
inline void CheckServerDatabase(const std::string& fileName) {
    appserver::Database check(fileName);
    Check(appserver::ValueText(check.QueryValue("PRAGMA integrity_check")) == "ok",
          "the database is damaged");
    Check(check.Query("PRAGMA foreign_key_check").Rows.empty(),
          "the database breaks its foreign keys");
}

} // namespace kovi::fuzz
