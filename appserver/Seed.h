// Fills a new database with the demo company from the seed's CSV files (appserver/seed/).
#pragma once

#include "appserver/Database.h"

namespace kovi::appserver {

struct SeedOptions {
    // Folder of the CSV files.
    String Directory;
    // The user recorded as creator of the seeded rows; must be a user of users.csv.
    String Creator = "ADMIN";
    // Creation date stamped on the seeded rows, "YYYYMMDD".
    String Today;
};

// The seed folder of the source tree, where the executable and the tests find it unless told
// otherwise.
String DefaultSeedDirectory();

// Loads every seed file into the database in one transaction: companies, groups, users,
// programs and their definitions and rights, system parameters, form settings, departments,
// accounts, report formats and their lines. A bad file or row raises an error naming the file
// and the line, and leaves the database as it was.
void SeedDatabase(Database& db, const SeedOptions& options);

// Creates the schema in a new database file and seeds it.
void CreateSeededDatabase(const String& fileName, const SeedOptions& options);

} // namespace kovi::appserver
