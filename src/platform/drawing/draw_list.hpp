#pragma once
// A frame's drawing as a list of commands over the frame buffer. The screen
// runs every command as it is drawn; on request it also keeps the list, so a
// frame can be composed again (by bands, or through another renderer for
// comparison) from exactly what the game drew.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/turned_cache.hpp"

namespace ombrast::platform {

// The frame in cells of 16 x 8 pixels: one 64-bit word per row of cells,
// bit i for pixels 16 * i to 16 * i + 15 (the frame is 1024 pixels wide).
constexpr int cell_width = 16;
constexpr int cell_height = 8;
constexpr int cell_rows = 768 / cell_height;
using CellRows = std::array<std::uint64_t, cell_rows>;

struct DrawCommand {
    // clear_cells: the cells whose bits are set filled with colour (what a
    // clear leaves to do when the rest of the frame already holds its colour)
    enum class Kind : std::uint8_t { fill, points, copy, blend, turned, text, clear_cells };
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
    int first_cell_row = 0;      // clear_cells: cell_rows words of DrawList::cells from here
};

struct DrawList {
    std::vector<DrawCommand> commands;
    std::vector<Point> points;
    std::vector<std::uint64_t> cells;

    void clear() {
        commands.clear();
        points.clear();
        cells.clear();
    }
    // Appends the command with the points or cells it uses, which are copied.
    void append(const DrawCommand& command, const Point* points, const std::uint64_t* cells);
};

// The same commands over the same points and cells, from the same source
// pixels (by address and version): composed, they make the same pixels.
bool same_draws(const DrawList& a, const DrawList& b);
// Whether composing the list sets every pixel of the frame whatever it held:
// it starts with an opaque fill of the whole frame, or with the cells a
// clear left to refill (the others already hold the clear's colour).
bool covers_frame(const DrawList& list, int width, int height);

// Composes one command into the target; points and cells are the arrays the
// command's first_point and first_cell_row index. Turned draws keep their
// samples in turned, which only one thread may use at a time.
void run_command(const Target& target, const DrawCommand& command, const Point* points, const std::uint64_t* cells,
                 TurnedCache& turned);
// Composes the commands from the first on while they are blends from
// weights (DrawCommand::weights), as run_command would; returns how many.
std::size_t blend_weighted_commands(const Target& target, const DrawCommand* commands, std::size_t count);
// Composes every command of the list in order.
void replay(const Target& target, const DrawList& list, TurnedCache& turned);

}  // namespace ombrast::platform
