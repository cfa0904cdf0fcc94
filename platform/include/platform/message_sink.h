// Where message boxes go. Headless code and the runtime write one line on stderr,
// "Tempograf: " + text; a window shell installs a hook that shows a real message box instead.
// Plain function pointer and a single write(2): safe inside the runtime library.
#pragma once

namespace platform {

using MessageHook = void (*)(const char* text, void* context);

// Installs (or with nullptr removes) the hook; not thread-safe, call at start-up.
void SetMessageHook(MessageHook hook, void* context);
// Shows the text through the hook, else as one stderr line. Multi-line text stays one message.
void ShowMessage(const char* text);
// Whether stderr is a terminal, that is a person may be watching the messages as they come.
bool StderrIsTerminal();

} // namespace platform
