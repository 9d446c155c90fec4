/*
 * Turns recorded draw commands back into pixels: each command's kind picks one compositor call,
 * and a list runs front to back, so later draws land over earlier ones.
 */
#include "platform/draw_list.hpp"

namespace ombrast::platform {

void run_command(const Target& target, const DrawCommand& c, const Point* points) {
    switch (c.kind) {
        case DrawCommand::Kind::fill: fill_rect(target, c.dst, c.colour); break;
        // An index, unlike a pointer, stays valid when the point vector grows: first_point 3 with
        // point_count 2 plots points[3] and points[4].
        case DrawCommand::Kind::points: plot_points(target, points + c.first_point, c.point_count, c.colour); break;
        case DrawCommand::Kind::copy: copy_opaque(target, c.src, c.part, c.dst.x, c.dst.y); break;
        case DrawCommand::Kind::blend:
            // The weights already hold the alpha, so this path ignores part, alpha and dst's size.
            if (c.weights != nullptr) {
                blend_weighted(target, c.weights, c.src.width, c.src.height, c.dst.x, c.dst.y);
            } else {
                blend_scaled(target, c.src, c.part, c.dst, c.alpha);
            }
            break;
        case DrawCommand::Kind::text: blend_scaled(target, c.src, c.part, c.dst, c.alpha); break;
        case DrawCommand::Kind::turned: blend_turned(target, c.src, c.part, c.dst, c.degrees, c.alpha); break;
    }
}

void replay(const Target& target, const DrawList& list) {
    for (const DrawCommand& c : list.commands) run_command(target, c, list.points.data());
}

}  // namespace ombrast::platform
