// What the system tells about the running program and the machine: file names of the executable
// and of loaded modules, the folder for temporary files, the user and the computer.
#pragma once

#include "platform/core/Types.h"

namespace platform {

// The absolute file name of the running executable.
String ExecutableFileName();
// The absolute file name of the executable or shared object that contains Address (any function
// or object of that module); empty when Address lies in no loaded module. A module passes the
// address of one of its own functions to learn its own file name.
String ModuleFileName(const void* address);
// The folder for temporary files, with a trailing "/": $TMPDIR when it names a folder, else the
// system's temporary folder. It never fails, so it is also the stand-in wherever a classic
// caller falls back to "C:\Temp".
String TempFolder();
// The folder of the suite's files below each of the user's folders and below "<prefix>/share".
inline constexpr const char* SuiteFolderName = "kovi";
// The folders of the user's own files, each with a trailing "/": configuration
// ($XDG_CONFIG_HOME, else $HOME/.config/), data ($XDG_DATA_HOME, else $HOME/.local/share/) and
// state such as logs ($XDG_STATE_HOME, else $HOME/.local/state/). A variable that holds no
// absolute path is ignored; without a home folder the temporary folder serves.
String UserConfigFolder();
String UserDataFolder();
String UserStateFolder();
// The name of the logged-on user: the account of the effective user, else $USER or $LOGNAME;
// empty when none is known.
String UserName();
// The host name of the machine; empty when the system does not tell it.
String ComputerName();

} // namespace platform
