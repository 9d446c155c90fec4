// The eleven enemy kinds. Turned kinds face up at angle 0 (their nose is at
// the top of the image). Kinds that share one hit-flash image (the snake's
// head and segments, the two beamers, the drone calm and attacking) are drawn
// on one base shape, and everything that tells them apart is painted with the
// alpha locked, so the shared flash covers each of them exactly.
#include <cmath>

#include "art.hpp"

namespace ombrast::art {
namespace {

// The common neon body: soft halo, dark shell, bright outline with a hot core line.
void neon_shape(Canvas& k, const Sdf& shape, Rgb line, Rgb shell, float width = 2.2f, float halo = 3.0f,
                float halo_strength = 0.5f) {
    k.glow(shape, line, halo, halo_strength);
    k.fill(shape, shell, 0.96f);
    k.fill(outline(shape, width), line);
    k.fill(outline(shape, width * 0.38f), mix(line, white, 0.65f));
}

// A thin bright line inside a body.
void detail(Canvas& k, const Sdf& stroke, Rgb c, float brightness = 1.0f) {
    k.fill(stroke, scale(c, brightness));
}

// A glowing light: halo, coloured disc, white centre.
void lamp(Canvas& k, Vec2 at, float r, Rgb c) {
    k.add_glow(circle(at, r), c, r * 0.9f, 0.5f);
    k.fill(circle(at, r), mix(c, white, 0.25f));
    k.fill(circle(at, r * 0.5f), mix(c, white, 0.85f));
}

Vec2 at(Vec2 m, float dx, float dy) { return {m.x + dx, m.y + dy}; }

// ---- disc ------------------------------------------------------------------

platform::Image disc() {
    Canvas k(80, 80);
    const Vec2 m = k.centre();
    const Rgb c = colour::disc;
    // A saw blade of 16 teeth, slanted so the blade looks as if it cut.
    std::vector<Vec2> teeth;
    for (int i = 0; i < 16; ++i) {
        const float a = 22.5f * i;
        teeth.push_back(polar(m, 28.5f, a - 9.0f));
        teeth.push_back(polar(m, 35.0f, a + 3.0f));
        teeth.push_back(polar(m, 31.0f, a + 9.0f));
    }
    const Sdf blade = polygon(teeth);
    neon_shape(k, blade, c, shell_of(c), 2.2f, 3.2f, 0.5f);
    detail(k, ring(m, 22.0f, 2.0f), c, 0.95f);
    detail(k, ring(m, 22.0f, 0.7f), mix(c, white, 0.6f));
    for (int i = 0; i < 3; ++i) {
        const float a = 120.0f * i;
        detail(k, arc(m, 15.5f, a + 20.0f, a + 95.0f, 3.0f), c, 0.55f);
    }
    k.fill(circle(m, 8.5f), shell_of(c));
    detail(k, ring(m, 8.5f, 1.8f), c);
    lamp(k, m, 4.0f, mix(c, rgb(0xffe0a0), 0.5f));
    k.fade_outside_circle(40.0f, 2.0f);
    return k.to_image();
}

// ---- drone -----------------------------------------------------------------

struct DroneParts {
    Sdf all;
    std::array<Vec2, 4> rotors;
};

DroneParts drone_parts(Vec2 m) {
    DroneParts p;
    Sdf shape = circle(m, 8.5f);
    for (int i = 0; i < 4; ++i) {
        p.rotors[static_cast<std::size_t>(i)] = polar(m, 13.5f, 45.0f + 90.0f * i);
        shape = unite(shape, segment(m, p.rotors[static_cast<std::size_t>(i)], 4.0f));
        shape = unite(shape, circle(p.rotors[static_cast<std::size_t>(i)], 6.3f));
    }
    // The nose between the two front rotors.
    shape = unite(shape, polygon({at(m, 0, -19.5f), at(m, 4.8f, -7.0f), at(m, -4.8f, -7.0f)}));
    p.all = shape;
    return p;
}

platform::Image drone(bool angry) {
    Canvas k(50, 50);
    const Vec2 m = k.centre();
    const Rgb c = angry ? colour::drone_angry : colour::drone;
    const DroneParts p = drone_parts(m);
    neon_shape(k, p.all, c, shell_of(c), 1.8f, 2.6f, 0.5f);
    k.lock_alpha(true);
    for (const Vec2& r : p.rotors) {
        detail(k, ring(r, 3.6f, 1.1f), c, 0.8f);
        detail(k, segment(at(r, -3.2f, 0), at(r, 3.2f, 0), 1.0f), mix(c, white, 0.4f), angry ? 1.0f : 0.7f);
    }
    detail(k, ring(m, 6.0f, 1.2f), c, 0.9f);
    if (angry) {
        // Narrowed eye under frowning brows, and a hot red core.
        k.fill(circle(m, 5.2f), rgb(0x3a0500));
        detail(k, segment(at(m, -3.6f, 1.0f), at(m, 3.6f, 1.0f), 2.2f), rgb(0xffe07a));
        detail(k, segment(at(m, -5.2f, -4.4f), at(m, -0.8f, -1.6f), 1.8f), mix(c, white, 0.3f));
        detail(k, segment(at(m, 5.2f, -4.4f), at(m, 0.8f, -1.6f), 1.8f), mix(c, white, 0.3f));
        detail(k, segment(at(m, 0, -16.5f), at(m, 0, -10.0f), 1.4f), rgb(0xffe07a));
    } else {
        // A round, open eye.
        k.fill(circle(m, 3.6f), mix(c, white, 0.35f));
        k.fill(circle(m, 1.6f), white);
        detail(k, segment(at(m, 0, -16.5f), at(m, 0, -10.0f), 1.2f), mix(c, white, 0.5f));
    }
    k.lock_alpha(false);
    k.fade_outside_circle(25.0f, 1.5f);
    return k.to_image();
}

// ---- machine-gun bot --------------------------------------------------------

platform::Image mg_bot() {
    Canvas k(50, 50);
    const Vec2 m = k.centre();
    const Rgb c = colour::mg_bot;
    const Sdf hull = regular(m, 14.5f, 8, 22.5f);
    const Sdf barrels = unite(box(at(m, -7.5f, -14.0f), {2.4f, 8.0f}, 1.0f), box(at(m, 7.5f, -14.0f), {2.4f, 8.0f}, 1.0f));
    const Sdf muzzles = unite(box(at(m, -7.5f, -20.0f), {3.3f, 2.2f}, 0.8f), box(at(m, 7.5f, -20.0f), {3.3f, 2.2f}, 0.8f));
    const Sdf shoulders = unite(box(at(m, -15.5f, 3.0f), {3.2f, 8.0f}, 1.6f), box(at(m, 15.5f, 3.0f), {3.2f, 8.0f}, 1.6f));
    const Sdf all = unite(unite(hull, barrels), unite(muzzles, shoulders));
    neon_shape(k, all, c, shell_of(c), 1.8f, 2.6f, 0.5f);
    detail(k, segment(at(m, -7.5f, -19.0f), at(m, -7.5f, -9.0f), 1.0f), mix(c, white, 0.6f));
    detail(k, segment(at(m, 7.5f, -19.0f), at(m, 7.5f, -9.0f), 1.0f), mix(c, white, 0.6f));
    detail(k, ring(m, 7.5f, 1.6f), c);
    for (int i = -1; i <= 1; ++i) {
        detail(k, segment(at(m, i * 3.5f, 9.0f), at(m, i * 3.5f, 12.0f), 1.2f), c, 0.7f);
    }
    lamp(k, at(m, 0, -1.0f), 3.2f, rgb(0xfff080));
    k.fade_outside_circle(25.0f, 1.5f);
    return k.to_image();
}

// ---- snake -----------------------------------------------------------------

// Head and segments share this round outline: the snake's flash is drawn
// unturned, so only a round shape is covered by it at every angle.
void snake_base(Canvas& k, Rgb line, Rgb shell) {
    neon_shape(k, circle(k.centre(), 19.0f), line, shell, 2.4f, 3.0f, 0.5f);
}

platform::Image snake_head() {
    Canvas k(50, 50);
    const Vec2 m = k.centre();
    const Rgb c = mix(colour::snake, rgb(0xfff060), 0.3f);
    // The head is lit from inside; the segments behind it stay dark.
    snake_base(k, c, mix(shell_of(c), c, 0.2f));
    k.lock_alpha(true);
    k.fill(circle(m, 16.0f), radial(at(m, 0, -4.0f), 16.0f, mix(shell_of(c), c, 0.38f), mix(shell_of(c), c, 0.12f)));
    // Arrow-shaped crest pointing the way the head moves, two glaring eyes, fangs.
    const Sdf crest = polyline({at(m, -10.0f, 9.0f), at(m, 0, -1.0f), at(m, 10.0f, 9.0f)}, 3.4f);
    detail(k, crest, c);
    detail(k, inflate(crest, -1.2f), mix(c, white, 0.75f));
    const Rgb eye = rgb(0xff4a1a);
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 e = at(m, side * 7.5f, -7.5f);
        const Sdf slit = rotated(box(e, {4.0f, 2.0f}, 1.8f), e, side * 28.0f);
        k.add_glow(slit, eye, 2.0f, 0.5f);
        k.fill(slit, eye);
        k.fill(rotated(box(e, {2.2f, 0.8f}, 0.7f), e, side * 28.0f), rgb(0xffe080));
        k.fill(polygon({at(m, side * 1.6f, -18.0f), at(m, side * 5.0f, -17.0f), at(m, side * 2.6f, -12.0f)}), white);
    }
    k.lock_alpha(false);
    k.fade_outside_circle(25.0f, 1.5f);
    return k.to_image();
}

platform::Image snake_segment() {
    Canvas k(50, 50);
    const Vec2 m = k.centre();
    const Rgb c = scale(colour::snake, 0.85f);
    snake_base(k, c, shell_of(c));
    k.lock_alpha(true);
    // Armour scales: an inner ring, a chevron along the chain, rivets at the sides.
    detail(k, ring(m, 12.5f, 1.4f), c, 0.7f);
    detail(k, polyline({at(m, -6.5f, 3.5f), at(m, 0, -3.5f), at(m, 6.5f, 3.5f)}, 2.2f), c);
    for (int i = 0; i < 4; ++i) k.fill(circle(polar(m, 16.0f, 45.0f + 90.0f * i), 1.3f), c, 0.8f);
    k.lock_alpha(false);
    k.fade_outside_circle(25.0f, 1.5f);
    return k.to_image();
}

// ---- beamers ---------------------------------------------------------------

// Both beamers are the same warp crystal; the frame colour and the core tell
// which weapon it carries (green balls or yellow missiles).
void beamer_base(Canvas& k, Rgb line) {
    const Vec2 m = k.centre();
    neon_shape(k, regular(m, 26.5f, 4, 0), line, shell_of(line), 2.2f, 3.0f, 0.5f);
}

platform::Image beamer(bool missiles) {
    Canvas k(61, 61);
    const Vec2 m = k.centre();
    const Rgb c = missiles ? colour::beamer2 : colour::beamer;
    const Rgb core = missiles ? rgb(0xffd21c) : colour::spark_green;
    beamer_base(k, c);
    k.lock_alpha(true);
    detail(k, outline(regular(m, 17.0f, 4, 0), 1.4f), c, 0.85f);
    for (int i = 0; i < 4; ++i) {
        const float a = 90.0f * i;
        detail(k, segment(polar(m, 19.5f, a), polar(m, 24.0f, a), 1.6f), mix(c, white, 0.5f));
    }
    detail(k, ring(m, 10.0f, 1.6f), core, 0.8f);
    if (missiles) {
        std::vector<Vec2> star;
        for (int i = 0; i < 8; ++i) star.push_back(polar(m, i % 2 == 0 ? 7.5f : 2.8f, 45.0f * i));
        k.add_glow(circle(m, 3.0f), core, 3.0f, 0.5f);
        k.fill(polygon(star), core);
        k.fill(circle(m, 2.0f), white);
    } else {
        k.add_glow(circle(m, 4.5f), core, 3.0f, 0.5f);
        k.fill(circle(m, 5.2f), mix(core, white, 0.2f));
        k.fill(circle(m, 2.4f), mix(core, white, 0.85f));
    }
    k.lock_alpha(false);
    k.fade_outside_circle(30.5f, 1.5f);
    return k.to_image();
}

// ---- hunter ----------------------------------------------------------------

platform::Image hunter() {
    Canvas k(50, 50);
    const Vec2 m = k.centre();
    const Rgb c = colour::hunter;
    const Sdf dart = polygon({at(m, 0, -21.0f), at(m, 5.5f, -5.0f), at(m, 16.5f, 13.5f), at(m, 6.0f, 9.5f),
                              at(m, 0, 14.5f), at(m, -6.0f, 9.5f), at(m, -16.5f, 13.5f), at(m, -5.5f, -5.0f)});
    neon_shape(k, dart, c, shell_of(c), 1.8f, 2.6f, 0.5f);
    detail(k, polyline({at(m, 0, -13.5f), at(m, 2.6f, -5.0f), at(m, -2.6f, -5.0f)}, 1.0f, true), mix(c, white, 0.6f));
    detail(k, segment(at(m, 0, -2.0f), at(m, 0, 9.0f), 1.2f), c, 0.8f);
    detail(k, segment(at(m, 5.5f, 1.0f), at(m, 12.5f, 11.0f), 1.1f), c, 0.65f);
    detail(k, segment(at(m, -5.5f, 1.0f), at(m, -12.5f, 11.0f), 1.1f), c, 0.65f);
    lamp(k, at(m, 0, 12.5f), 2.0f, rgb(0xfff0a0));
    k.fade_outside_circle(25.0f, 1.5f);
    return k.to_image();
}

// ---- shooter ---------------------------------------------------------------

platform::Image shooter() {
    Canvas k(80, 80);
    const Vec2 m = k.centre();
    const Rgb c = colour::shooter;
    Sdf shape = circle(m, 21.0f);
    shape = unite(shape, box(at(m, 0, -26.0f), {4.6f, 9.0f}, 1.5f));
    shape = unite(shape, box(at(m, 0, -33.5f), {6.2f, 2.6f}, 1.0f));
    // Three swept blades: the turret sprays while it spins.
    for (float a : {70.0f, 190.0f, 310.0f}) {
        shape = unite(shape, polygon({polar(m, 19.0f, a - 26.0f), polar(m, 33.0f, a - 6.0f), polar(m, 30.5f, a + 8.0f),
                                      polar(m, 19.0f, a + 20.0f)}));
    }
    neon_shape(k, shape, c, shell_of(c), 2.2f, 3.0f, 0.5f);
    detail(k, ring(m, 14.0f, 1.8f), c, 0.9f);
    for (int i = 0; i < 6; ++i) k.fill(circle(polar(m, 17.5f, 30.0f + 60.0f * i), 1.2f), mix(c, white, 0.5f));
    detail(k, segment(at(m, 0, -32.0f), at(m, 0, -18.0f), 1.6f), mix(c, white, 0.6f));
    for (float a : {70.0f, 190.0f, 310.0f}) {
        detail(k, segment(polar(m, 22.0f, a - 4.0f), polar(m, 29.0f, a + 0.0f), 1.2f), c, 0.7f);
    }
    lamp(k, m, 6.0f, mix(c, rgb(0xffd0d8), 0.5f));
    k.fade_outside_circle(40.0f, 2.0f);
    return k.to_image();
}

// ---- double ----------------------------------------------------------------

platform::Image twin() {
    Canvas k(60, 60);
    const Vec2 m = k.centre();
    const Rgb c = colour::twin;
    const Rgb missile = rgb(0xffc21a);
    Sdf shape = polygon({at(m, 0, -25.0f), at(m, 7.0f, -13.0f), at(m, 7.0f, 13.0f), at(m, 0, 20.0f), at(m, -7.0f, 13.0f),
                         at(m, -7.0f, -13.0f)});
    for (float side : {-1.0f, 1.0f}) {
        shape = unite(shape, box(at(m, side * 11.0f, 2.0f), {5.0f, 2.6f}));
        shape = unite(shape, circle(at(m, side * 18.5f, 2.0f), 7.2f));
    }
    neon_shape(k, shape, c, shell_of(c), 1.9f, 2.8f, 0.5f);
    detail(k, polyline({at(m, -3.5f, -12.0f), at(m, 0, -19.0f), at(m, 3.5f, -12.0f)}, 1.2f), mix(c, white, 0.6f));
    detail(k, segment(at(m, 0, -7.0f), at(m, 0, 12.0f), 1.3f), c, 0.8f);
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 pod = at(m, side * 18.5f, 2.0f);
        detail(k, ring(pod, 4.2f, 1.2f), c, 0.8f);
        // A missile in each pod, its head pointing out of the flank it leaves from.
        const Sdf head = polygon({at(pod, side * 6.2f, 0), at(pod, side * 1.0f, -2.8f), at(pod, side * 1.0f, 2.8f)});
        k.add_glow(head, missile, 1.8f, 0.5f);
        k.fill(head, missile);
        k.fill(circle(at(pod, side * 2.2f, 0), 1.0f), white);
    }
    k.fade_outside_circle(30.0f, 1.5f);
    return k.to_image();
}

// ---- battlebot -------------------------------------------------------------

platform::Image battlebot() {
    Canvas k(60, 60);
    const Vec2 m = k.centre();
    const Rgb c = colour::battlebot;
    const Rgb accent = colour::battlebot_accent;
    const Rgb steel = rgb(0x182230);
    Sdf shape = box(at(m, 0, 3.0f), {12.5f, 14.5f}, 5.0f);
    shape = unite(shape, box(at(m, 0, -17.0f), {2.8f, 9.5f}, 1.2f));
    for (float side : {-1.0f, 1.0f}) shape = unite(shape, box(at(m, side * 18.5f, 3.0f), {4.8f, 12.5f}, 2.2f));
    neon_shape(k, shape, c, steel, 1.8f, 2.6f, 0.45f);
    // Turret with an orange sensor slit, missile tubes in the flank pods.
    k.fill(circle(at(m, 0, 0.5f), 8.5f), rgb(0x243246));
    detail(k, ring(at(m, 0, 0.5f), 8.5f, 1.5f), c, 0.9f);
    k.add_glow(segment(at(m, -4.5f, -1.5f), at(m, 4.5f, -1.5f), 2.2f), accent, 1.8f, 0.6f);
    detail(k, segment(at(m, -4.5f, -1.5f), at(m, 4.5f, -1.5f), 2.2f), mix(accent, white, 0.3f));
    detail(k, segment(at(m, 0, -25.0f), at(m, 0, -11.0f), 1.0f), mix(c, white, 0.5f));
    for (float side : {-1.0f, 1.0f}) {
        for (float dy : {-5.0f, 1.5f, 8.0f}) {
            const Vec2 tube = at(m, side * 18.5f, dy + 2.0f);
            k.fill(circle(tube, 2.1f), rgb(0x2a0e00));
            detail(k, ring(tube, 2.1f, 0.9f), accent);
        }
    }
    detail(k, segment(at(m, -8.0f, 14.0f), at(m, 8.0f, 14.0f), 1.2f), c, 0.6f);
    k.fade_outside_circle(30.0f, 1.5f);
    return k.to_image();
}

// The battlebot's shield: a translucent ring (the game draws it at alpha 100
// at rest and 255 when a shot bounces off).
platform::Image shield() {
    Canvas k(70, 70);
    const Vec2 m = k.centre();
    const Rgb c = colour::shield;
    // A faint bubble inside, denser towards the rim.
    k.fill(circle(m, 32.0f), c, 0.27f);
    k.fill(ring(m, 24.0f, 14.0f), c, 0.12f);
    k.glow(ring(m, 31.5f, 2.0f), c, 2.2f, 0.5f);
    k.fill(ring(m, 31.5f, 2.6f), c, 0.9f);
    k.fill(ring(m, 31.5f, 0.9f), mix(c, white, 0.7f));
    for (int i = 0; i < 12; ++i) {
        const float a = 30.0f * i;
        k.fill(arc(m, 27.5f, a + 4.0f, a + 18.0f, 1.3f), c, 0.55f);
    }
    k.fade_outside_circle(35.0f, 1.2f);
    return k.to_image();
}

void body_and_flash(std::vector<ArtFile>& out, const char* body, const char* flash, platform::Image image) {
    out.push_back({flash, silhouette_of(image)});
    out.push_back({body, std::move(image)});
}

}  // namespace

Rgb shell_of(Rgb c) { return mix(rgb(0x05070c), c, 0.16f); }

void draw_enemies(std::vector<ArtFile>& out) {
    body_and_flash(out, "Scheibe.png", "ScheibeW.png", disc());
    // The drone's flash covers both of its faces: they share one outline.
    body_and_flash(out, "Drohne.png", "DrohneW.png", drone(false));
    out.push_back({"DrohneA.png", drone(true)});
    body_and_flash(out, "MGBot.png", "MGBotW.png", mg_bot());
    body_and_flash(out, "SnakeH.png", "SnakeW.png", snake_head());
    out.push_back({"SnakeB.png", snake_segment()});
    body_and_flash(out, "Beamer.png", "BeamerW.png", beamer(false));
    out.push_back({"Beamer2.png", beamer(true)});
    body_and_flash(out, "Hunter.png", "HunterW.png", hunter());
    body_and_flash(out, "Shooter.png", "ShooterW.png", shooter());
    body_and_flash(out, "Double.png", "DoubleW.png", twin());
    body_and_flash(out, "Battlebot.png", "BattlebotW.png", battlebot());
    out.push_back({"Shield70.png", shield()});
}

}  // namespace ombrast::art
