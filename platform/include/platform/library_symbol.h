// An export of a loaded library, by the handle its loader got (dlopen's or LoadLibrary's).
#pragma once

namespace platform {

// nullptr when the library has no such export.
void* LibrarySymbol(void* library, const char* name);

} // namespace platform
