// The host's message table: the texts of the messages the programs name by reference, a kind
// letter and a six-digit code ("E", "000038"). Loaded from a UTF-8 file of lines
//
//     E;000038=请从主菜单启动这个作业!
//
// with "#" starting a comment line. Texts may hold format specifiers for the caller's
// arguments; "\n" in a text stands for a line break.
#pragma once

#include "host/HostPrelude.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <map>
#include <utility>

namespace kovi::host {

KOVI_DECLARE_EXCEPTION(EMessageTableError, Exception);

class TMessageTable {
public:
    // Raises EMessageTableError naming the file and line of the first bad line, or when the file
    // cannot be read.
    static TMessageTable LoadFromFile(const String& fileName);
    static TMessageTable Parse(std::string_view text, const String& sourceName);

    // The text of the message, "" when the table has none. Kind letters ignore case.
    String Text(const String& kind, const String& code) const;
    std::size_t Count() const { return texts_.size(); }

private:
    std::map<std::pair<char, String>, String> texts_;
};

} // namespace kovi::host
