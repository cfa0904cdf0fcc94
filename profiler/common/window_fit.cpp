/*
 * Computes window places by plain arithmetic on boxes, without state or calls to the window
 * system. Sizes are cut first, because the allowed positions depend on the final size; centring
 * builds a box and sends it through the same fitting.
 */
#include "common/window_fit.h"

#include <algorithm>

namespace common {

Box FitOnScreen(Box client, Box area, FrameMargins frame, int minWidth, int minHeight)
{
    const int roomWidth = std::max(1, area.Width - frame.Left - frame.Right);
    const int roomHeight = std::max(1, area.Height - frame.Top - frame.Bottom);
    // The minimum is itself cut to the room, so the room wins: width 100 with minimum 300 and room
    // 200 gives 200.
    client.Width = std::min(std::max(client.Width, std::min(minWidth, roomWidth)), roomWidth);
    client.Height = std::min(std::max(client.Height, std::min(minHeight, roomHeight)), roomHeight);
    const int minLeft = area.Left + frame.Left;
    const int maxLeft = area.Left + area.Width - frame.Right - client.Width;
    const int minTop = area.Top + frame.Top;
    const int maxTop = area.Top + area.Height - frame.Bottom - client.Height;
    // In an area smaller than the frame maxLeft falls below minLeft. std::clamp needs ordered
    // bounds, so the upper one is raised and the left edge wins.
    client.Left = std::clamp(client.Left, minLeft, std::max(minLeft, maxLeft));
    client.Top = std::clamp(client.Top, minTop, std::max(minTop, maxTop));
    return client;
}

Box CentredOnScreen(int width, int height, Box area, FrameMargins frame)
{
    const int outerWidth = width + frame.Left + frame.Right;
    const int outerHeight = height + frame.Top + frame.Bottom;
    // Centres the outer box, then steps inside the frame: area width 1000, client 592 and borders
    // of 4 give outer 600 and Left 204.
    Box b{area.Left + (area.Width - outerWidth) / 2 + frame.Left,
          area.Top + (area.Height - outerHeight) / 2 + frame.Top, width, height};
    return FitOnScreen(b, area, frame);
}

} // namespace common
