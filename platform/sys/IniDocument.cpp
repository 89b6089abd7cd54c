/*
 * Splits a file's bytes into lines grouped by section, answers lookups on the decoded text and
 * joins the lines again for writing. Parse fills a preamble and a list of sections, each holding
 * its header as the first line, a rule that inserting entries relies on. Repeated headers stay
 * separate items in that list, so entry lookups pass through all items of the name in file order
 * and stop at the first match. Set leaves the lines it touches marked as modified, and Bytes
 * encodes only modified lines, copying the others from the bytes they came from.
 */
#include "platform/sys/IniDocument.h"

#include "platform/core/StringUtils.h"

#include <algorithm>
#include <unordered_set>

namespace platform::sys_detail {

namespace {

bool IsBlankLine(const String& raw) {
    return TrimBlanksAndControls(raw).empty();
}

} // namespace

IniDocument IniDocument::Parse(std::string_view bytes, LineCodec decode) {
    IniDocument document;
    // One "\r\n" anywhere is enough: the document has a single ending, which Bytes puts after each
    // line.
    document.crlf_ = bytes.find("\r\n") != std::string_view::npos;
    // The folded names of the sections read so far, so that a file of many sections reads in
    // linear time.
    std::unordered_set<String> sectionNames;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view original = bytes.substr(start, end - start);
        // Without a final "\n" this moves start past the end and stops the loop. With one, start
        // equals the size, so "a\nb\n" gives two lines and no empty third.
        start = end + 1;
        if (!original.empty() && original.back() == '\r')
            original.remove_suffix(1);

        // Made returns a line marked as modified, as new lines need it. A line that was read gets
        // its bytes and the cleared mark here, or Bytes would encode it again.
        Line line = Line::Made(decode(original));
        line.Original = String(original);
        line.Modified = false;
        const std::string_view content = TrimBlanksAndControls(line.Raw);
        if (!content.empty() && content.front() == '[') {
            auto name = content.substr(1);
            // Without a "]" find returns npos and substr keeps the whole rest: "[Main] x" and
            // "[Main" both give "Main".
            name = name.substr(0, name.find(']'));
            // The name is copied out before line is moved below, because name and content are
            // views into line.Raw.
            String sectionName(TrimBlanksAndControls(name));
            // A repeated header continues the first section of its name where it stands, so
            // that its entries count there and a rewrite leaves its lines in place.
            const bool continues = !sectionNames.insert(LowerCase(sectionName)).second;
            document.sections_.push_back({std::move(sectionName), {std::move(line)}, continues});
            continue;
        }
        if (!content.empty() && content.front() != ';') {
            // The first "=" splits the line: "Path=a=b" becomes the name "Path" with the value
            // "a=b".
            const auto equals = content.find('=');
            if (equals != std::string_view::npos) {
                line.Name = String(TrimBlanksAndControls(content.substr(0, equals)));
                line.Value = String(TrimBlanksAndControls(content.substr(equals + 1)));
                // A line such as "=5", or one ahead of the first header, stays as plain text, so
                // lookups pass it by while Bytes still writes it.
                line.IsEntry = !line.Name.empty() && !document.sections_.empty();
                if (!line.IsEntry) {
                    line.Name.clear();
                    line.Value.clear();
                }
            }
        }
        (document.sections_.empty() ? document.preamble_ : document.sections_.back().Lines)
            .push_back(std::move(line));
    }
    return document;
}

AnsiBytes IniDocument::Bytes(LineCodec encode) const {
    const char* eol = crlf_ ? "\r\n" : "\n";
    AnsiBytes bytes;
    const auto append = [&](const Line& line) {
        bytes.append(line.Modified ? encode(line.Raw) : line.Original).append(eol);
    };
    for (const auto& line : preamble_)
        append(line);
    for (const auto& section : sections_)
        for (const auto& line : section.Lines)
            append(line);
    return bytes;
}

// Continuations come later in the list than the section they continue, so the first match is the
// section that introduced the name.
IniDocument::Section* IniDocument::FindSection(std::string_view section) {
    for (auto& candidate : sections_)
        if (SameText(candidate.Name, section))
            return &candidate;
    return nullptr;
}

const IniDocument::Section* IniDocument::FindSection(std::string_view section) const {
    // Casting const away changes nothing here, since the other overload only reads.
    return const_cast<IniDocument*>(this)->FindSection(section);
}

bool IniDocument::HasSection(std::string_view section) const {
    return FindSection(section);
}

std::vector<String> IniDocument::SectionNames() const {
    std::vector<String> names;
    names.reserve(sections_.size());
    for (const auto& section : sections_)
        if (!section.Continues)
            names.push_back(section.Name);
    return names;
}

// Entries of continuations are included. A name that appears again in other letter case is left
// out, and the spelling of its first appearance is returned.
std::vector<String> IniDocument::EntryNames(std::string_view section) const {
    std::vector<String> names;
    for (const auto& part : sections_)
        if (SameText(part.Name, section))
            for (const auto& line : part.Lines)
                if (line.IsEntry &&
                    std::none_of(names.begin(), names.end(),
                                 [&](const String& known) { return SameText(known, line.Name); }))
                    names.push_back(line.Name);
    return names;
}

IniDocument::Line* IniDocument::FindEntry(std::string_view section, std::string_view name) {
    for (auto& part : sections_)
        if (SameText(part.Name, section))
            for (auto& line : part.Lines)
                if (line.IsEntry && SameText(line.Name, name))
                    return &line;
    return nullptr;
}

// The pointer leads into the document's own line, so it must not be kept across a change of the
// document.
const String* IniDocument::Find(std::string_view section, std::string_view name) const {
    const Line* found = const_cast<IniDocument*>(this)->FindEntry(section, name);
    return found ? &found->Value : nullptr;
}

void IniDocument::AddSection(std::string_view section) {
    if (FindSection(section))
        return;
    // Keep one blank line between sections, as people write these files.
    auto& lastLines = sections_.empty() ? preamble_ : sections_.back().Lines;
    // The blank line goes to the end of the preceding section or preamble, because a section
    // starts with its header. An empty document gets none, so its first header stands on the first
    // line.
    if (!lastLines.empty() && !IsBlankLine(lastLines.back().Raw))
        lastLines.push_back(Line::Made({}));
    sections_.push_back({String(section), {Line::Made("[" + String(section) + "]")}});
}

void IniDocument::Set(std::string_view section, std::string_view name, std::string_view rawValue) {
    // Ensures that FindSection below finds something. It must come before any pointer or reference
    // into sections_ is taken, as adding a section can move the others in memory.
    AddSection(section);
    const String raw = String(name) + "=" + String(rawValue);
    if (Line* line = FindEntry(section, name)) {
        // The line keeps its place but is rebuilt whole, so blanks around the "=" disappear.
        line->Raw = raw;
        line->Value = String(rawValue);
        line->Modified = true;
        return;
    }
    // New entries go to the first section of the name even when continuations follow it.
    Section& target = *FindSection(section);
    // New entries go after the section's last non-blank line, so that the blank line that
    // separates it from the next section stays where it is.
    auto position = target.Lines.end();
    // Stopping at begin() + 1 keeps the header first. With the lines "[A]", "x=1" and a blank one,
    // position moves from 3 to 2, and the new entry lands between "x=1" and the blank line.
    while (position != target.Lines.begin() + 1 && IsBlankLine(std::prev(position)->Raw))
        --position;
    target.Lines.insert(position, Line::Made(raw, String(name), String(rawValue), true));
}

// Continuations go too, together with the comments and blank lines they hold; otherwise the
// section would still be found under a later header.
bool IniDocument::EraseSection(std::string_view section) {
    return 0 !=
           std::erase_if(sections_, [&](const Section& s) { return SameText(s.Name, section); });
}

bool IniDocument::DeleteEntry(std::string_view section, std::string_view name) {
    bool erased = false;
    // Every entry of the name is removed, since a duplicate left behind would take effect once the
    // first is gone. The erase stands left of the "||" so that it also runs when an earlier part
    // has already set erased.
    for (auto& part : sections_)
        if (SameText(part.Name, section))
            erased = 0 != std::erase_if(part.Lines,
                                        [&](const Line& line) {
                                            return line.IsEntry && SameText(line.Name, name);
                                        }) ||
                     erased;
    return erased;
}

bool IniDocument::IsSingleLine(std::string_view value) noexcept {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

// Accepts only names that read back as written: a "]" would cut the name short, and outer blanks
// would be trimmed. The empty name passes, as "[]" reads back as empty.
bool IniDocument::IsValidSectionName(std::string_view section) noexcept {
    return IsSingleLine(section) && section.find(']') == std::string_view::npos &&
           TrimBlanksAndControls(section).size() == section.size();
}

// An "=" would split the line too early, a leading "[" would make it a header and a leading ";" a
// comment.
bool IniDocument::IsValidName(std::string_view name) noexcept {
    return !name.empty() && IsSingleLine(name) && name.find('=') == std::string_view::npos &&
           name.front() != '[' && name.front() != ';' &&
           TrimBlanksAndControls(name).size() == name.size();
}

} // namespace platform::sys_detail
