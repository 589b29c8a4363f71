// Turns one frame of the video screen into the next on a real terminal: the
// escape sequences that change what differs, and nothing else.
#pragma once

#include <optional>
#include <string>

#include "platform/video_screen.h"

namespace platform {

struct RenderOptions {
  bool utf8 = true;  // CP437 as Unicode; false sends the CP437 bytes as they are
};

// The output that brings a terminal showing `last` (nothing known when empty:
// everything is drawn) to show `next`, cursor position and visibility included.
std::string RenderFrame(const std::optional<VideoScreen>& last,
                        const VideoScreen& next, const RenderOptions& options);

}  // namespace platform
