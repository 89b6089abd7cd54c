/*
 * Turns CSV text into a CsvTable in one pass over the bytes, after the whole text has been checked
 * as UTF-8. ReadCsvFile loads the file and hands it to ParseCsv, which collects fields in one
 * record and closes it at each line end: the first record kept becomes the header, later ones
 * become rows. Parsing stops at the first error with an ECsvError, so a caller gets a complete
 * table or none.
 */
#include "appserver/CsvReader.h"

#include "platform/core/StringUtils.h"
#include "platform/core/UnicodeText.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace kovi::appserver {

namespace {

[[noreturn]] void Fail(const String& fileName, std::size_t line, const String& what) {
    throw ECsvError(fileName + ", line " + std::to_string(line) + ": " + what);
}

void CheckUtf8(std::string_view text, const String& fileName) {
    std::size_t line = 1;
    for (std::size_t at = 0; at < text.size();) {
        // A length of 0 marks an invalid sequence and stops the loop, so every pass that goes on
        // moves forward. Once this check has passed, ParseCsv may work byte by byte: in UTF-8 no
        // byte of a longer character equals a comma, a quote or a line break.
        const std::size_t length = platform::Utf8SequenceLength(text.substr(at));
        if (length == 0)
            Fail(fileName, line, "the text is not valid UTF-8");
        if (text[at] == '\n')
            ++line;
        at += length;
    }
}

bool IsBlank(const std::vector<String>& record) {
    return record.size() == 1 && record[0].empty();
}

} // namespace

std::optional<std::size_t> CsvTable::ColumnIndex(std::string_view name) const {
    // With duplicate header names the leftmost column wins.
    for (std::size_t i = 0; i < Header.size(); ++i) {
        if (platform::SameText(Header[i], name))
            return i;
    }
    return std::nullopt;
}

std::size_t CsvTable::RequireColumn(std::string_view name) const {
    if (const auto index = ColumnIndex(name))
        return *index;
    throw ECsvError(FileName + ": the header has no column \"" + String(name) + "\"");
}

CsvTable ParseCsv(std::string_view text, const String& fileName) {
    // The byte order mark must go first, or it would become part of the first header name and
    // lookups of that column would fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    CheckUtf8(text, fileName);

    CsvTable table;
    table.FileName = fileName;
    std::vector<String> record(1);
    std::size_t line = 1;
    std::size_t recordLine = 1;
    bool haveHeader = false;
    // A line holding only "" is a row with one empty field, not an empty line.
    bool recordQuoted = false;

    const auto finishRecord = [&] {
        if (!IsBlank(record) || recordQuoted) {
            if (!haveHeader) {
                table.Header = std::move(record);
                haveHeader = true;
            } else {
                // A trailing comma counts as one more field: "1,2," has three and fails under a
                // two-column header.
                if (record.size() != table.Header.size())
                    Fail(fileName, recordLine,
                         "the row has " + std::to_string(record.size()) + " fields, the header " +
                             std::to_string(table.Header.size()));
                table.Rows.push_back(std::move(record));
                table.RowLines.push_back(recordLine);
            }
        }
        // The record may have been moved from, so it is rebuilt as one empty field, the state that
        // IsBlank recognises.
        record.assign(1, String());
        recordQuoted = false;
        recordLine = line;
    };

    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            if (!record.back().empty())
                Fail(fileName, line, "a quote inside an unquoted field");
            const std::size_t quoteLine = line;
            recordQuoted = true;
            ++at;
            for (;;) {
                if (at >= text.size())
                    Fail(fileName, quoteLine, "a quoted field is not closed");
                if (text[at] == '"') {
                    // A doubled quote stands for one quote: "a""b" gives a"b.
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        record.back() += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                if (text[at] == '\n')
                    ++line;
                record.back() += text[at++];
            }
            // The delimiter is left unread for the main loop, which then ends the field or the
            // record.
            if (at < text.size() && text[at] != ',' && text[at] != '\n' && text[at] != '\r')
                Fail(fileName, line, "text after the closing quote of a field");
            continue;
        }
        if (c == ',') {
            record.emplace_back();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            ++line;
            finishRecord();
        } else {
            record.back() += c;
        }
        ++at;
    }
    // Closes a last line that has no line break; after a final break the record is blank and adds
    // nothing.
    finishRecord();
    if (!haveHeader)
        Fail(fileName, 1, "the file has no header line");
    return table;
}

CsvTable ReadCsvFile(const String& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw ECsvError(fileName + ": cannot open the file");
    const String text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw ECsvError(fileName + ": cannot read the file");
    return ParseCsv(text, fileName);
}

} // namespace kovi::appserver
