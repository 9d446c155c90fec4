#pragma once
// Pixel geometry for lines and circles, shared by the frame and the sprite
// targets, and drawing straight onto a sprite's own pixels (the level banner
// is drawn so).

#include <vector>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/frame.hpp"
#include "platform/files/image.hpp"

namespace ombrast::platform {

// Pixels of a line from (x, y) towards (x + dx, y + dy); the end point itself is
// not drawn, so a line with dx 20 covers 20 pixels. Only pixels inside a
// target of width x height are kept.
void line_points(int x, int y, int dx, int dy, int width, int height, std::vector<Point>& out);
// The 1-pixel outline of a circle (midpoint algorithm); radius 0 is one pixel.
void circle_points(int cx, int cy, int radius, int width, int height, std::vector<Point>& out);

void soft_fill_rect(Image& image, int x, int y, int w, int h, Color colour);
void soft_outline_rect(Image& image, int x, int y, int w, int h, Color colour);
void soft_points(Image& image, const std::vector<Point>& points, Color colour);
// Blends rendered text (0xAARRGGBB, coverage in alpha) onto the image. Where
// the pixel underneath is transparent or equals key, the text colour is
// written with its coverage as alpha, so the edges stay smooth over a keyed
// background.
void soft_blend_text(Image& image, const Texels& text, int x, int y, Color key);

// Frame-ready pixels of a sprite (0xAARRGGBB): a pixel whose colour equals the
// key becomes alpha 0, its colour kept for opaque copies; others stay as they are.
void keyed_texels(const Image& image, Color key, std::vector<Pixel>& out);

}  // namespace ombrast::platform
