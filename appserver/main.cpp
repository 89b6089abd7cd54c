// The appserver executable.
//
//   appserver --init-db FILE [--seed DIR]   create FILE with the schema and the demo company
//
// Serving the automation object over the socket transport comes with the call protocol of the
// remote layer; until then the executable only prepares databases.
#include "appserver/Seed.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

using kovi::appserver::String;

void PrintUsage(std::ostream& out) {
    out << "usage: appserver --init-db FILE [--seed DIR]\n"
           "  --init-db FILE  create the database FILE and load the demo company\n"
           "  --seed DIR      folder of the seed's CSV files (default: "
        << kovi::appserver::DefaultSeedDirectory() << ")\n";
}

String TodayText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    String databaseFile;
    kovi::appserver::SeedOptions seed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--init-db" && hasValue) {
            databaseFile = argv[++i];
        } else if (argument == "--seed" && hasValue) {
            seed.Directory = argv[++i];
        } else if (argument == "--help" || argument == "-h") {
            PrintUsage(std::cout);
            return 0;
        } else {
            std::cerr << "appserver: unknown or incomplete option \"" << argument << "\"\n";
            PrintUsage(std::cerr);
            return 2;
        }
    }
    if (databaseFile.empty()) {
        PrintUsage(std::cerr);
        return 2;
    }
    if (std::filesystem::exists(databaseFile)) {
        std::cerr << "appserver: \"" << databaseFile << "\" exists already; it is left as it is\n";
        return 1;
    }
    seed.Today = TodayText();
    try {
        kovi::appserver::CreateSeededDatabase(databaseFile, seed);
    } catch (const platform::Exception& e) {
        std::error_code ignored;
        std::filesystem::remove(databaseFile, ignored);
        std::cerr << "appserver: " << e.Message << "\n";
        return 1;
    }
    std::cout << "created " << databaseFile << "\n";
    return 0;
}
