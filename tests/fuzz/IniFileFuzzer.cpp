// Ini files as users and installers leave them. Any file reads; every value read can be
// written back, and the file then reads the same everywhere.
#include "FuzzSupport.h"
#include "platform/sys/IniFiles.h"

#include <map>

using namespace platform;
using kovi::fuzz::Check;

namespace {

// By section and name as the file compares them (ignoring ASCII case): the value and the
// name as written.
using Key = std::pair<String, String>;
struct Entry {
    String Section;
    String Name;
    String Value;
};
using Values = std::map<Key, Entry>;

String Upper(String text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

Key KeyOf(const String& section, const String& name) {
    return {Upper(section), Upper(name)};
}

Values ReadAll(const TCustomIniFile& ini) {
    Values values;
    for (const String& section : ini.ReadSections()) {
        (void)ini.ReadSectionValues(section);
        for (const String& name : ini.ReadSection(section)) {
            values.emplace(KeyOf(section, name),
                           Entry{section, name, ini.ReadString(section, name, "?")});
            (void)ini.ReadInteger(section, name, -1);
            (void)ini.ReadBool(section, name, false);
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kovi::fuzz::ScratchFile file(".ini");
    file.Write(std::string_view(reinterpret_cast<const char*>(data), size));

    Values before;
    {
        TMemIniFile ini(file.Path());
        before = ReadAll(ini);
        // Writing back what was read changes nothing a reader sees.
        for (const auto& [key, entry] : before) {
            try {
                ini.WriteString(entry.Section, entry.Name, entry.Value);
            } catch (const EIniFileError&) {
                // a name the format cannot write again (a control character, ...)
            }
        }
        ini.WriteString("Fuzz", "Added", " a value ");
        ini.UpdateFile();
    }
    TMemIniFile reread(file.Path());
    Values after = ReadAll(reread);
    const Key added = KeyOf("Fuzz", "Added");
    Check(after.count(added) == 1 && after[added].Value == " a value ",
          "a written value is missing");
    before.erase(added);
    for (const auto& [key, entry] : before) {
        const String where = "the entry [" + entry.Section + "] " + entry.Name;
        const auto found = after.find(key);
        Check(found != after.end(), where + " was lost");
        Check(found->second.Value == entry.Value,
              where + " changed from \"" + entry.Value + "\" to \"" + found->second.Value + "\"");
    }
    return 0;
}
