// CSV files of the server's seed. A file either reads or raises ECsvError naming it; every
// row read has as many fields as the header.
#include "FuzzSupport.h"
#include "appserver/CsvReader.h"

using namespace kovi::appserver;
using kovi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const CsvTable table = ParseCsv(text, "input.csv");
        Check(table.Rows.size() == table.RowLines.size(), "rows without their lines");
        for (const auto& row : table.Rows)
            Check(row.size() == table.Header.size(), "a row of another width than the header");
        if (!table.Header.empty())
            (void)table.ColumnIndex(table.Header.back());
    } catch (const ECsvError&) {
    }
    return 0;
}
