#include "platform/drawing/frame_damage.hpp"

#include <algorithm>
#include <array>

namespace ombrast::platform {

namespace {

bool whole_frame(const Rect& r) {
    return r.x <= 0 && r.y <= 0 && static_cast<long long>(r.x) + r.w >= FrameDamage::frame_width &&
           static_cast<long long>(r.y) + r.h >= FrameDamage::frame_height;
}

}  // namespace

void FrameDamage::note(DrawCommand& c, const Point* points) {
    const Rect& d = c.dst;
    switch (c.kind) {
        case DrawCommand::Kind::fill:
            if (!whole_frame(d) || d.w <= 0 || d.h <= 0) break;
            if (known_ && c.colour == colour_) {
                c.kind = DrawCommand::Kind::clear_cells;
                cleared_ = touched_;
                for (int row = 0; row < cell_rows; ++row) changed_[row] |= touched_[row];  // refilled
            } else {
                all_changed_ = true;
            }
            known_ = true;
            colour_ = c.colour;
            touched_.fill(0);
            return;
        case DrawCommand::Kind::clear_cells: return;
        case DrawCommand::Kind::points:
            for (int i = 0; i < c.point_count; ++i) {
                const Point p = points[c.first_point + i];
                touch(p.x, p.y, p.x + 1LL, p.y + 1LL);
            }
            return;
        case DrawCommand::Kind::copy: touch(d.x, d.y, d.x + static_cast<long long>(c.part.w), d.y + static_cast<long long>(c.part.h)); return;
        case DrawCommand::Kind::blend:
            if (c.weights != nullptr) {
                touch(d.x, d.y, d.x + static_cast<long long>(c.part.w), d.y + static_cast<long long>(c.part.h));
                return;
            }
            break;
        case DrawCommand::Kind::turned: {
            if (d.w <= 0 || d.h <= 0) return;  // draws nothing
            long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            turned_reach(d, c.degrees, x0, y0, x1, y1);
            touch(x0, y0, x1, y1);
            return;
        }
        case DrawCommand::Kind::text: break;
    }
    touch(d.x, d.y, d.x + static_cast<long long>(d.w), d.y + static_cast<long long>(d.h));
}

bool FrameDamage::take_changes(CellRows& changed) {
    const bool known = !all_changed_;
    if (known) {
        for (int row = 0; row < cell_rows; ++row) changed[row] = changed_[row] | touched_[row];
    }
    all_changed_ = false;
    changed_.fill(0);
    return known;
}

namespace {

// Cells between two runs of a row fewer than this, and the runs are one:
// each rectangle costs a call to scale and a request to the display.
constexpr int joined_gap_cells = 2;

// The end (one past the last cell) of the run of set bits from first.
int run_end(std::uint64_t bits, int first) {
    const std::uint64_t ones = ~(bits >> first);
    return ones == 0 ? 64 : first + __builtin_ctzll(ones);
}

}  // namespace

void changed_areas(const CellRows& changed, std::vector<Rect>& areas) {
    areas.clear();
    // Indices into areas of the rectangles reaching the row above, and this
    // row, left to right; a row holds at most 32 runs.
    std::array<std::size_t, 32> above{};
    std::array<std::size_t, 32> here{};
    std::size_t above_count = 0;
    for (int row = 0; row < cell_rows; ++row) {
        std::uint64_t bits = changed[static_cast<std::size_t>(row)];
        std::size_t here_count = 0;
        std::size_t next_above = 0;
        while (bits != 0) {
            const int first = __builtin_ctzll(bits);
            int end = run_end(bits, first);
            while (end < 64 && (bits >> end) != 0) {
                const int gap = __builtin_ctzll(bits >> end);
                if (gap >= joined_gap_cells) break;
                end = run_end(bits, end + gap);
            }
            bits = end < 64 ? bits & (~0ull << end) : 0;
            const Rect run{first * cell_width, row * cell_height, (end - first) * cell_width, cell_height};
            while (next_above < above_count && areas[above[next_above]].x < run.x) ++next_above;
            if (next_above < above_count && areas[above[next_above]].x == run.x && areas[above[next_above]].w == run.w) {
                areas[above[next_above]].h += cell_height;  // the same columns as the row above: one area
                here[here_count++] = above[next_above++];
            } else {
                here[here_count++] = areas.size();
                areas.push_back(run);
            }
        }
        above = here;
        above_count = here_count;
    }
}

}  // namespace ombrast::platform
