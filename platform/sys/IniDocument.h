// The text of a file of sections and name=value lines, as ini files and the registry file share
// it. Lines that are not entries (comments, blank lines, anything unrecognised) are kept as they
// are, so rewriting a file changes only the lines that changed. Internal to platform/sys: the ini
// classes and the registry give the values their meaning.
//
// Reading rules:
// - "[Name]" starts a section; the name is trimmed, text after "]" is ignored, and a header
//   without "]" names the section by the rest of the line.
// - "Name=Value" is an entry of the current section; name and value are trimmed; the first "="
//   splits them, so values may hold "=".
// - Lines whose first non-blank character is ";" are comments; lines without "=", entries with an
//   empty name and entries before the first section are kept but are not entries.
// - Section names and entry names compare ignoring letter case. A section that appears twice is
//   merged into the first; of two entries with the same name the first counts.
// - Lines end with "\n" or "\r\n"; the file keeps the ending it was read with (new files "\n").
// - Each line is decoded on its own; a line that is not changed is written back with exactly the
//   bytes it was read with, so text the decoder could not convert is never lost by a rewrite.
#pragma once

#include "platform/core/Types.h"

#include <string_view>
#include <vector>

namespace platform::sys_detail {

class IniDocument {
public:
    // Turns the bytes of one line (without its ending) into UTF-8 text, or back.
    using LineCodec = String (*)(std::string_view);
    static String Unchanged(std::string_view line) { return String(line); }

    IniDocument() = default;
    static IniDocument Parse(std::string_view bytes, LineCodec decode = &Unchanged);
    AnsiBytes Bytes(LineCodec encode = &Unchanged) const;

    bool HasSection(std::string_view section) const;
    std::vector<String> SectionNames() const;
    // Entry names of the section, each once, in file order.
    std::vector<String> EntryNames(std::string_view section) const;
    // The raw (trimmed) value of the first entry of that name, or nullptr.
    const String* Find(std::string_view section, std::string_view name) const;

    // Sets the first entry of that name, or appends one to the section, creating the section at
    // the end of the file when it is missing. Names must satisfy IsValidName/IsValidSectionName
    // and the value must be one line (callers check and raise their own errors).
    void Set(std::string_view section, std::string_view name, std::string_view rawValue);
    // Adds the section when it is missing.
    void AddSection(std::string_view section);
    // Both tell whether anything was removed.
    bool EraseSection(std::string_view section);
    bool DeleteEntry(std::string_view section, std::string_view name);

    static bool IsValidSectionName(std::string_view section) noexcept;
    static bool IsValidName(std::string_view name) noexcept;
    static bool IsSingleLine(std::string_view value) noexcept;

private:
    struct Line {
        String Raw;           // the line's text (UTF-8), without its line ending
        AnsiBytes Original;   // the bytes it was read with
        bool Modified = true; // false while Original still holds the line
        String Name;          // for entries: the trimmed name; empty for other lines
        String Value;         // for entries: the trimmed raw value
        bool IsEntry = false;

        static Line Made(String raw, String name = {}, String value = {}, bool isEntry = false) {
            Line line;
            line.Raw = std::move(raw);
            line.Name = std::move(name);
            line.Value = std::move(value);
            line.IsEntry = isEntry;
            return line;
        }
    };
    struct Section {
        String Name;
        std::vector<Line> Lines; // the header line first
        // A repeated header: its entries belong to the first section of the name.
        bool Continues = false;
    };

    // The first section of that name.
    Section* FindSection(std::string_view section);
    const Section* FindSection(std::string_view section) const;
    // The first entry of that name in the section or its continuations.
    Line* FindEntry(std::string_view section, std::string_view name);

    std::vector<Line> preamble_; // lines before the first section
    std::vector<Section> sections_;
    bool crlf_ = false;
};

} // namespace platform::sys_detail
