// Reads the seed's CSV files: UTF-8, one header line, fields separated by commas, a field in
// double quotes may hold commas, line breaks and doubled quotes. A malformed file is an error
// that names the file and the line.
#pragma once

#include "appserver/AppServerPrelude.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kovi::appserver {

KOVI_DECLARE_EXCEPTION(ECsvError, EInOutError);

struct CsvTable {
    String FileName;
    std::vector<String> Header;
    std::vector<std::vector<String>> Rows;
    // The line each row starts on (1 is the header), for error messages.
    std::vector<std::size_t> RowLines;

    std::optional<std::size_t> ColumnIndex(std::string_view name) const;
    // The index of a column that must be present; raises with the file name otherwise.
    std::size_t RequireColumn(std::string_view name) const;
};

// Parses CSV text; fileName only names the source in errors. Every row must have as many
// fields as the header; empty lines are skipped.
CsvTable ParseCsv(std::string_view text, const String& fileName);

CsvTable ReadCsvFile(const String& fileName);

} // namespace kovi::appserver
