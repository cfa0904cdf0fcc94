/*
 * Looks up an exported symbol through GetProcAddress; a null library gives null.
 */
#include "platform/library_symbol.h"

#include <windows.h>

namespace platform {

void* LibrarySymbol(void* library, const char* name)
{
    return library ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name)) : nullptr;
}

} // namespace platform
