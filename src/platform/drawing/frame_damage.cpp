#include "platform/drawing/frame_damage.hpp"

#include <algorithm>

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

}  // namespace ombrast::platform
