#pragma once
// A frame's drawing as a list of commands over the frame buffer. The screen
// runs every command as it is drawn; on request it also keeps the list, so a
// frame can be composed again (by bands, or through another renderer for
// comparison) from exactly what the game drew.

#include <cstdint>
#include <vector>

#include "platform/compositor.hpp"

namespace ombrast::platform {

struct DrawCommand {
    enum class Kind : std::uint8_t { fill, points, copy, blend, turned, text };
    Kind kind = Kind::fill;
    Texels src;                  // copy, blend, turned, text
    // blend of a whole small sprite at its own size: the sprite made ready for
    // this alpha (make_weights), or nullptr
    const std::uint16_t* weights = nullptr;
    std::uint64_t version = 0;   // changes whenever the source pixels change
    Rect part;                   // the source part
    Rect dst;                    // fill: the box; others: where the part lands (unturned)
    int degrees = 0;             // turned: clockwise
    int alpha = 255;             // blend, turned
    Pixel colour = opaque_black; // fill, points
    int first_point = 0;         // points: the slice of DrawList::points
    int point_count = 0;
};

struct DrawList {
    std::vector<DrawCommand> commands;
    std::vector<Point> points;

    void clear() {
        commands.clear();
        points.clear();
    }
};

// Composes one command into the target.
void run_command(const Target& target, const DrawCommand& command, const Point* points);
// Composes every command of the list in order.
void replay(const Target& target, const DrawList& list);

}  // namespace ombrast::platform
