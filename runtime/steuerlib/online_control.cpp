/*
 * Exports the C functions that tie the runtime, the control server and the online window together.
 * SteuerStart looks up the runtime's two control functions, keeps one in g_control for
 * SteuerCommand and starts the server. SteuerOpen and SteuerClose keep a count in g_open that
 * turns the hand-over to the window on and off. The macro has to be defined before
 * online_control.h is included, because it selects the exporting form of STEUERLIB_API.
 */
#define STEUERLIB_BUILDING
#include "steuerlib/online_control.h"

#include "steuerlib/control_server.h"
#include "steuerlib/window_settings.h"

#include "formats/result_files.h"
#include "platform/environment.h"
#include "platform/library_symbol.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<int32_t> g_open{0};
std::atomic<steuer::ControlFunction> g_control{nullptr};

std::string IniPath() { return platform::ExecutableDirectory() + "/" + formats::kProfileIniName; }

} // namespace

STEUERLIB_API int32_t SteuerStart(void* chronolibHandle)
{
    if (!chronolibHandle)
        return 0;
    auto control = reinterpret_cast<steuer::ControlFunction>(platform::LibrarySymbol(chronolibHandle, "ProfControl"));
    auto state = reinterpret_cast<steuer::StateFunction>(platform::LibrarySymbol(chronolibHandle, "ProfGetControlState"));
    if (!control || !state) {
        std::fprintf(stderr, "Tempograf: online control not available: the runtime library has no control export\n");
        return 0;
    }
    // Stored before serving starts, so SteuerCommand still reaches the runtime when the socket
    // can't be opened.
    g_control = control;
    std::string error;
    if (!steuer::StartServing(control, state, error)) {
        std::fprintf(stderr, "Tempograf: online control not available: %s\n", error.c_str());
        return 0;
    }
    return 1;
}

STEUERLIB_API void SteuerStop(void) { steuer::StopServing(); }

STEUERLIB_API int32_t SteuerOpen(void)
{
    const int32_t now = ++g_open;
    steuer::SetWindowOpen(true);
    return now;
}

STEUERLIB_API int32_t SteuerClose(void)
{
    int32_t now = g_open.load();
    // A failed exchange reloads now and tries again. The loop stops at 0, so a close without an
    // open can't make the count negative.
    while (now > 0 && !g_open.compare_exchange_weak(now, now - 1)) {
    }
    // After a successful exchange now still holds the old count: from 2, g_open becomes 1 and left
    // is 1, so the window stays open.
    const int32_t left = now > 0 ? now - 1 : 0;
    if (left == 0)
        steuer::SetWindowOpen(false);
    return left;
}

STEUERLIB_API int32_t SteuerCommand(int32_t command)
{
    const steuer::ControlFunction control = g_control;
    return control ? control(command) : -1;
}

STEUERLIB_API int32_t SteuerPendingCommand(void) { return steuer::TakePendingCommand(); }

STEUERLIB_API void SteuerCommandDone(int32_t result) { steuer::FinishCommand(result); }

STEUERLIB_API void SteuerGetWindowSettings(SteuerWindowSettings* settings)
{
    const steuer::WindowSettings s = steuer::ReadWindowSettings(IniPath());
    settings->x = s.x;
    settings->y = s.y;
    settings->onTop = s.onTop;
    settings->wanted = s.wanted;
}

STEUERLIB_API void SteuerSaveWindowPosition(int32_t x, int32_t y) { steuer::SaveWindowPosition(IniPath(), x, y); }

STEUERLIB_API const char* SteuerText(const char* key)
{
    return steuer::WindowText(steuer::ReadWindowSettings(IniPath()).language, key ? key : "");
}
