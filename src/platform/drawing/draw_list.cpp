/*
 * Records a frame's drawing as a list of commands and composes it into a target later. Appending
 * copies the points or cells a command uses into the list's shared arrays, and the command keeps
 * an offset into them. Replaying walks the commands in order, handing runs of weighted blends to a
 * batch routine and the rest to a dispatch by kind. Two lists can also be compared, and a list's
 * first command tells whether it covers the frame.
 */
#include "platform/drawing/draw_list.hpp"

namespace ombrast::platform {

namespace {

// Each run of set bits in a row of cells is one box.
void fill_cells(const Target& target, const std::uint64_t* cells, Pixel colour) {
    // Rounded outwards to whole cells: target rows 12 to 20 give cell rows 1 and 2, so boxes may
    // reach past the target's rows.
    const int first = target.first_row / cell_height;
    const int last = (target.last_row + cell_height - 1) / cell_height;
    for (int row = first; row < last && row < cell_rows; ++row) {
        std::uint64_t bits = cells[row];
        while (bits != 0) {
            const int begin = __builtin_ctzll(bits);
            const std::uint64_t from_begin = bits >> begin;
            // For bits 0x6e, begin is 1 and length 3: a box at x 16, 48 wide, leaving 0x60. A full
            // word has no zero to find, and counting in 0 is undefined, hence the separate 64.
            const int length = from_begin == ~0ull ? 64 - begin : __builtin_ctzll(~from_begin);
            fill_rect(target, {begin * cell_width, row * cell_height, length * cell_width, cell_height}, colour);
            // A run ending at bit 63 is the last, and shifting by 64 below would be undefined.
            if (begin + length >= 64) break;
            bits &= ~0ull << (begin + length);
        }
    }
}

}  // namespace

void DrawList::append(const DrawCommand& command, const Point* from_points, const std::uint64_t* from_cells) {
    commands.push_back(command);
    // The stored copy gets the new offset; the caller's is ignored, so from_points must be the
    // first point itself. It must not point into this list's own points, which the insert may
    // move.
    DrawCommand& c = commands.back();
    if (c.kind == DrawCommand::Kind::points) {
        c.first_point = static_cast<int>(points.size());
        points.insert(points.end(), from_points, from_points + command.point_count);
    } else if (c.kind == DrawCommand::Kind::clear_cells) {
        c.first_cell_row = static_cast<int>(cells.size());
        cells.insert(cells.end(), from_cells, from_cells + cell_rows);
    }
}

namespace {

bool same_command(const DrawCommand& a, const DrawCommand& b) {
    // Every field counts, even one the kind doesn't use. Pixels are compared by address and
    // version, not content.
    return a.kind == b.kind && a.src.pixels == b.src.pixels && a.src.width == b.src.width &&
           a.src.height == b.src.height && a.weights == b.weights && a.version == b.version && a.part.x == b.part.x &&
           a.part.y == b.part.y && a.part.w == b.part.w && a.part.h == b.part.h && a.dst.x == b.dst.x &&
           a.dst.y == b.dst.y && a.dst.w == b.dst.w && a.dst.h == b.dst.h && a.degrees == b.degrees &&
           a.alpha == b.alpha && a.colour == b.colour && a.first_point == b.first_point &&
           a.point_count == b.point_count && a.first_cell_row == b.first_cell_row;
}

}  // namespace

bool same_draws(const DrawList& a, const DrawList& b) {
    if (a.commands.size() != b.commands.size() || a.points.size() != b.points.size() || a.cells != b.cells) {
        return false;
    }
    // The sizes matched above, so a's count is also safe for indexing b.
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    }
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        if (!same_command(a.commands[i], b.commands[i])) return false;
    }
    return true;
}

bool covers_frame(const DrawList& list, int width, int height) {
    // Only the first command is examined; a whole fill later in the list still gives false.
    if (list.commands.empty()) return false;
    const DrawCommand& c = list.commands.front();
    if (c.kind == DrawCommand::Kind::clear_cells) return true;
    return c.kind == DrawCommand::Kind::fill && c.dst.x <= 0 && c.dst.y <= 0 && c.dst.x + c.dst.w >= width &&
           c.dst.y + c.dst.h >= height;
}

void run_command(const Target& target, const DrawCommand& c, const Point* points, const std::uint64_t* cells,
                 TurnedCache& turned) {
    switch (c.kind) {
        case DrawCommand::Kind::fill: fill_rect(target, c.dst, c.colour); break;
        case DrawCommand::Kind::clear_cells: fill_cells(target, cells + c.first_cell_row, c.colour); break;
        case DrawCommand::Kind::points: plot_points(target, points + c.first_point, c.point_count, c.colour); break;
        case DrawCommand::Kind::copy: copy_opaque(target, c.src, c.part, c.dst.x, c.dst.y); break;
        case DrawCommand::Kind::blend:
            // Alpha isn't passed here because the weights were already made for it.
            if (c.weights != nullptr) {
                blend_weighted_part(target, c.weights, c.src.width, c.src.height, c.part, c.dst.x, c.dst.y);
            } else {
                blend_scaled(target, c.src, c.part, c.dst, c.alpha);
            }
            break;
        case DrawCommand::Kind::text: blend_scaled(target, c.src, c.part, c.dst, c.alpha); break;
        case DrawCommand::Kind::turned: turned.blend(target, c.src, c.version, c.part, c.dst, c.degrees, c.alpha); break;
    }
}

void replay(const Target& target, const DrawList& list, TurnedCache& turned) {
    const DrawCommand* const commands = list.commands.data();
    const std::size_t n = list.commands.size();
    for (std::size_t i = 0; i < n;) {
        // With a fill, three weighted blends and a text, i goes 0, 1, 4, 5. A run of 0 falls to
        // run_command, which takes one command, so the loop always advances.
        const std::size_t run = blend_weighted_commands(target, commands + i, n - i);
        if (run > 0) {
            i += run;
        } else {
            run_command(target, commands[i], list.points.data(), list.cells.data(), turned);
            ++i;
        }
    }
}

}  // namespace ombrast::platform
