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

// The seed folder that ships with the running program: "<prefix>/share/kovi/seed" of an
// installed program, else "seed" beside it (the build's output folder).
String DefaultSeedDirectory();

// Loads every seed file into the database in one transaction: companies, groups, users,
// programs and their definitions and rights, system parameters, form settings, departments,
// accounts, report formats and their lines. A bad file or row raises an error naming the file
// and the line, and leaves the database as it was.
void SeedDatabase(Database& db, const SeedOptions& options);

// Creates a new database file with the schema and the seed. It is built under a temporary name
// beside the file and takes its name only when fully seeded, so that a failure leaves nothing
// behind; an existing file is refused.
void CreateSeededDatabase(const String& fileName, const SeedOptions& options);

} // namespace kovi::appserver
