// Where a window goes on the screen: its client box moved and cut so that the whole frame, title
// bar included, lies on the screen's free area (a stored place from a larger screen, or a window
// larger than a laptop screen, would otherwise open with its title bar out of reach).
#pragma once

namespace common {

struct Box {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// The frame around the client: title bar on top, borders elsewhere.
struct FrameMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Used while a window has never been shown and its frame is not known yet: room for a title bar
// and thin borders.
inline constexpr FrameMargins kAssumedFrame{4, 32, 4, 4};

// `client` no larger than `area` less the frame (and no smaller than minWidth x minHeight where the
// area allows), moved the least so that its frame lies inside `area`.
Box FitOnScreen(Box client, Box area, FrameMargins frame, int minWidth = 0, int minHeight = 0);

// A client of width x height centred in `area` with its frame, then fitted as above.
Box CentredOnScreen(int width, int height, Box area, FrameMargins frame);

} // namespace common
