// Process environment and identity.
#pragma once

#include <string>

namespace platform {

// The variable's value; "" when it is not set.
std::string GetEnv(const char* name);
// True when the variable is set (even to an empty value).
bool GetEnv(const char* name, std::string& value);
// The login name of the real user (passwd entry, else $USER, else $LOGNAME, else "").
std::string UserName();
// The running executable's path ("" when unknown).
std::string ExecutablePath();
// The directory of the running executable, without trailing '/' ("" when unknown).
std::string ExecutableDirectory();
// The directory of the file (program or shared library) that contains the given address, e.g.
// the runtime library's own folder; "" when unknown.
std::string ModuleDirectory(const void* addressInModule);
// The user's home directory ($HOME, else the passwd entry).
std::string HomeDirectory();

} // namespace platform
