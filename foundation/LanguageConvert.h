// Single texts between GBK (code page 936) and BIG5 (code page 950) through the code table file
// "Language" of the installation: each double-byte character is looked up by its position in
// its code page's table (platform/text/GbBig5CodeTable.h); what the table does not map goes
// through Unicode with the code-page conversions. The brokers use it for message texts and the
// captions of message-dialog buttons.
//
// The file: section heads ("[...]") and blank lines are skipped; every line beginning with "BIG5"
// is the next entry of the BIG5 table, every line beginning with "GB" the next entry of the GB
// table; the value is the text between the line's first and second "=", a marker character and
// four hexadecimal digits ("BIG5A140=$A1A1").
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Types.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kovi {

// The two tables of one code table file.
class TGbBig5CodeTable {
public:
    // Reads the file; on a damaged file the tables stay empty and the result says where.
    // EInOutError when the file cannot be read.
    static TGbBig5CodeTable Load(const String& fileName, std::optional<String>& damage);
    static TGbBig5CodeTable Parse(std::string_view text, std::optional<String>& damage);

    int BIG5Count() const { return static_cast<int>(big5ToGb_.size()); }
    int GBCount() const { return static_cast<int>(gbToBig5_.size()); }

    // Bytes of one code page to bytes of the other. GBK 0x80 and BIG5 A3 E1 (the euro sign)
    // always map to each other; a byte that starts no pair is copied.
    AnsiBytes GBToBIG5(std::string_view gbk) const;
    AnsiBytes BIG5ToGB(std::string_view big5) const;

private:
    std::vector<Word> big5ToGb_;
    std::vector<Word> gbToBig5_;
};

// The module's tables, loaded on first use from the client installation's "Language", else the
// one beside the running executable, and kept until UnloadLanguageTable. A missing or damaged
// file is reported once per process; the conversions then go through Unicode alone, and loading
// is tried again by the next conversion.
void LoadLanguageTable();
void UnloadLanguageTable();
// The folder the loaded file was found in; empty before loading.
String LanguageTableFolder();

// UTF-8 texts: encoded in the source code page, converted, decoded from the target code page.
String GBToBIG5(const String& text);
String BIG5ToGB(const String& text);
// The same on code-page bytes.
AnsiBytes GBToBIG5Bytes(std::string_view gbk);
AnsiBytes BIG5ToGBBytes(std::string_view big5);

} // namespace kovi
