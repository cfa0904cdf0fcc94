/*
 * Looks up a symbol through dlsym; a null library gives null.
 */
#include "platform/library_symbol.h"

#include <dlfcn.h>

namespace platform {

void* LibrarySymbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

} // namespace platform
