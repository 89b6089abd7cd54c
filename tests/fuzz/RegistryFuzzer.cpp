// The registry file. Any file reads: a value is read or refused with ERegistryException, and a
// string value written back reads as it was.
#include "FuzzSupport.h"
#include "platform/sys/IniDocument.h"
#include "platform/sys/Registry.h"

using namespace platform;
using kovi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kovi::fuzz::ScratchFile file(".reg");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    file.Write(bytes);
    const TRegistryLocationOverride location(file.Path());

    // The keys and names the file holds, as the registry's own text format lays them out.
    const auto document = sys_detail::IniDocument::Parse(bytes);
    int keys = 0;
    for (const String& section : document.SectionNames()) {
        if (++keys > 16)
            break;
        const std::size_t slash = section.find('\\');
        const String rootName = section.substr(0, slash);
        const String path = slash == String::npos ? String() : section.substr(slash + 1);
        TRegistry registry;
        registry.SetRootKey(rootName == "HKEY_LOCAL_MACHINE" ? HKEY_LOCAL_MACHINE
                                                             : HKEY_CURRENT_USER);
        try {
            if (!registry.OpenKey("\\" + path, false))
                continue;
            (void)registry.KeyExists(path);
            for (const String& name : document.EntryNames(section)) {
                (void)registry.ValueExists(name);
                try {
                    (void)registry.ReadInteger(name);
                } catch (const ERegistryException&) {
                }
                String value;
                try {
                    value = registry.ReadString(name);
                } catch (const ERegistryException&) {
                    continue;
                }
                registry.WriteString(name, value);
                Check(registry.ReadString(name) == value,
                      "the value " + name + " does not read back as written");
            }
        } catch (const ERegistryException&) {
        } catch (const EInOutError&) {
        }
    }
    return 0;
}
