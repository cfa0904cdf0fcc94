// Message boxes: through the hook a window shell installed, else the platform's own way
// (message_output.h).
#include "platform/message_sink.h"

#include "message_output.h"

namespace platform {
namespace {

// Plain zero-initialised globals: no constructor runs when the runtime library is loaded.
MessageHook g_hook = nullptr;
void* g_context = nullptr;

} // namespace

void SetMessageHook(MessageHook hook, void* context)
{
    g_hook = hook;
    g_context = context;
}

void ShowMessage(const char* text)
{
    if (!text)
        text = "";
    if (g_hook) {
        g_hook(text, g_context);
        return;
    }
    ShowMessageWithoutWindow(text);
}

} // namespace platform
