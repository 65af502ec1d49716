// Draws the HUD's sprites (buttons, touch-stick parts, stars, crosshair, map markers, bars and icons) into
// one atlas picture with its description, at build time, so no binary picture sits in the repository. Usage:
// tolvaran_atlasgen OUTPUT_DIR   (writes OUTPUT_DIR/hud_atlas.png and OUTPUT_DIR/hud_atlas.json) Sprites are
// white with alpha so the UI tints them; pressed looks are darker. The same build gives the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// stb's C initialisers trip C++ warnings that say nothing about this program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

constexpr float kPi = 3.14159265358979f;

// What a shape says about one sample point: how bright (0..1) and whether it is covered.
struct Sample {
    bool covered = false;
    // Has no effect while `covered` is false, as the rasteriser skips such samples.
    float brightness = 1.0f;
};
using Painter = std::function<Sample(float x, float y)>;

// One sprite to draw. The painter is asked about points inside the width and height, and also
// beyond them when a rim is probed, so it has to accept any coordinates.
struct SpriteShape {
    std::string name;
    int width, height;
    int border;  // nine-slice inset on every side, 0 for none
    Painter paint;
};

// ---- shapes, in sprite pixels, y up from the bottom-left corner ----

bool InCircle(float x, float y, float cx, float cy, float r) {
    // Comparing squares avoids a square root, and a point exactly on the edge counts as inside.
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InRoundedRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    // The point is pulled to the nearest spot of the rectangle shrunk by r, and must lie within r
    // of it. With corners (1, 1) and (63, 63) and r = 16, the point (2, 2) is pulled to (17, 17);
    // the squared distance 450 exceeds 256, so the corner is cut off. Along straight sides the
    // distance is at most r. The radius must not exceed half of either side, or the clamp bounds
    // would cross.
    const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return InCircle(x, y, cx, cy, r);
}

// Even-odd rule.
bool InPolygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
    bool inside = false;
    // j trails i by one and starts at the last point, which closes the outline without repeating
    // its first point. An empty list skips the loop and gives false.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        // The edge counts when its ends lie on different sides of the height y and it crosses to
        // the right of the point. Horizontal edges fail the first test, so the division never sees
        // a zero, and a corner shared by two edges is not counted twice when the outline passes
        // through it.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

bool NearSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // t is the place on the segment nearest to the point, from 0 at a to 1 at b. Clamping it gives
    // the stroke round ends that reach r past both points; a segment of zero length becomes a
    // circle around a.
    const float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py <= r * r;
}

std::vector<std::pair<float, float>> Star(float cx, float cy, float outer, float inner) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < 10; ++i) {
        // Points lie 36 degrees apart and start straight up, alternating between tips and notches.
        // Star(24, 23, 22, 9) therefore begins with the tip at (24, 45).
        const float a = kPi / 2 + i * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// A filled shape with a darker rim `rim` pixels wide, so tinted buttons keep a visible edge.
Painter Rimmed(std::function<bool(float, float)> shape, float rim, float body) {
    return [shape, rim, body](float x, float y) {
        Sample s;
        s.covered = shape(x, y);
        if (!s.covered) return s;
        // A point belongs to the body only if the four points `rim` away from it are also covered.
        // In the round button, centred at 48 with radius 46 and rim 4, x = 92 probes 96, which is
        // 48 from the centre, so it is rim; x = 88 probes 92, which is 44 away, so it is body.
        const bool inner = shape(x - rim, y) && shape(x + rim, y) && shape(x, y - rim) && shape(x, y + rim);
        s.brightness = inner ? body : body * 0.72f;
        return s;
    };
}

Painter Plain(std::function<bool(float, float)> shape, float brightness = 1.0f) {
    // The shape is captured by value because the painter is stored and called long after the
    // function has returned.
    return [shape, brightness](float x, float y) { return Sample{shape(x, y), brightness}; };
}

std::vector<SpriteShape> Sprites() {
    std::vector<SpriteShape> s;
    // The outline keeps one pixel clear of the sprite's edge, so its antialiased border is not cut
    // off.
    auto roundedButton = [](float x, float y) { return InRoundedRect(x, y, 1, 1, 63, 63, 16); };
    auto roundButton = [](float x, float y) { return InCircle(x, y, 48, 48, 46); };
    s.push_back({"hud/white", 8, 8, 0, Plain([](float, float) { return true; })});
    // The corners end 17 pixels in, 1 for the margin and 16 for the radius, so a border of 20
    // keeps the curves out of the parts that a nine-slice stretches.
    s.push_back({"hud/button", 64, 64, 20, Rimmed(roundedButton, 3, 1.0f)});
    s.push_back({"hud/button_pressed", 64, 64, 20, Rimmed(roundedButton, 3, 0.7f)});
    s.push_back({"hud/button_round", 96, 96, 0, Rimmed(roundButton, 4, 1.0f)});
    s.push_back({"hud/button_round_pressed", 96, 96, 0, Rimmed(roundButton, 4, 0.7f)});
    s.push_back(
        {"hud/stick_ring", 160, 160, 0,
         Plain([](float x, float y) { return InCircle(x, y, 80, 80, 78) && !InCircle(x, y, 80, 80, 70); },
               0.85f)});
    // The active ring grows inwards, from 8 to 12 pixels thick, and keeps the outer radius, so
    // switching between the two sprites does not change the control's outer size.
    s.push_back({"hud/stick_ring_active", 160, 160, 0, Plain([](float x, float y) {
                     return InCircle(x, y, 80, 80, 78) && !InCircle(x, y, 80, 80, 66);
                 })});
    s.push_back({"hud/stick_knob", 72, 72, 0,
                 Rimmed([](float x, float y) { return InCircle(x, y, 36, 36, 34); }, 3, 0.85f)});
    s.push_back({"hud/stick_knob_active", 72, 72, 0,
                 Rimmed([](float x, float y) { return InCircle(x, y, 36, 36, 34); }, 3, 1.0f)});
    const auto star = Star(24, 23, 22, 9);
    const auto starHole = Star(24, 23, 15, 6);
    s.push_back({"hud/star", 48, 48, 0, Plain([star](float x, float y) { return InPolygon(x, y, star); })});
    // The hole is a smaller star on the same centre, which leaves an outline with the same outer
    // edge as the full star.
    s.push_back({"hud/star_empty", 48, 48, 0, Plain([star, starHole](float x, float y) {
                     return InPolygon(x, y, star) && !InPolygon(x, y, starHole);
                 })});
    s.push_back({"hud/crosshair", 64, 64, 0, Plain([](float x, float y) {
                     // The ring's outer edge is 14 from the centre, at 18 and 46 on each axis,
                     // exactly where the ticks end, so ticks and ring join.
                     const bool ring = InCircle(x, y, 32, 32, 14) && !InCircle(x, y, 32, 32, 11.5f);
                     const bool ticks =
                         NearSegment(x, y, 32, 2, 32, 18, 1.5f) || NearSegment(x, y, 32, 46, 32, 62, 1.5f) ||
                         NearSegment(x, y, 2, 32, 18, 32, 1.5f) || NearSegment(x, y, 46, 32, 62, 32, 1.5f);
                     return ring || ticks || InCircle(x, y, 32, 32, 2);
                 })});
    // The third point is a notch above the two tail corners, so the outline is concave, which the
    // even-odd test handles.
    const std::vector<std::pair<float, float>> arrow = {{24, 46}, {42, 4}, {24, 14}, {6, 4}};
    s.push_back(
        {"hud/arrow", 48, 48, 0, Plain([arrow](float x, float y) { return InPolygon(x, y, arrow); })});
    s.push_back({"hud/dot", 24, 24, 0, Plain([](float x, float y) { return InCircle(x, y, 12, 12, 10); })});
    const std::vector<std::pair<float, float>> pinTip = {{10, 30}, {38, 30}, {24, 2}};
    s.push_back({"hud/target", 48, 48, 0, Plain([pinTip](float x, float y) {
                     return (InCircle(x, y, 24, 32, 14) || InPolygon(x, y, pinTip)) &&
                            !InCircle(x, y, 24, 32, 5);
                 })});
    s.push_back({"hud/bar_frame", 32, 32, 10, Plain([](float x, float y) {
                     return InRoundedRect(x, y, 0.5f, 0.5f, 31.5f, 31.5f, 8) &&
                            !InRoundedRect(x, y, 3, 3, 29, 29, 6);
                 })});
    // Uses the same outer outline and border as the frame, so the two line up when stretched to
    // the same size.
    s.push_back({"hud/bar_fill", 32, 32, 10,
                 Plain([](float x, float y) { return InRoundedRect(x, y, 0.5f, 0.5f, 31.5f, 31.5f, 8); })});

    // Icons, 64 x 64 on transparent.
    auto icon = [&s](const std::string& name, std::function<bool(float, float)> shape) {
        s.push_back({"hud/icon_" + name, 64, 64, 0, Plain(std::move(shape))});
    };
    icon("pause", [](float x, float y) {
        return InRoundedRect(x, y, 16, 12, 27, 52, 3) || InRoundedRect(x, y, 37, 12, 48, 52, 3);
    });
    const std::vector<std::pair<float, float>> up = {{32, 54}, {54, 18}, {10, 18}};
    icon("arrow_up", [up](float x, float y) { return InPolygon(x, y, up); });
    // The three other arrows reuse one polygon by turning the sample point instead of the shape.
    // The tip at (32, 54) then shows at (32, 10) here, at (10, 32) for left and at (54, 32) for
    // right.
    icon("arrow_down", [up](float x, float y) { return InPolygon(x, 64 - y, up); });
    icon("arrow_left", [up](float x, float y) { return InPolygon(y, 64 - x, up); });
    icon("arrow_right", [up](float x, float y) { return InPolygon(y, x, up); });
    icon("close", [](float x, float y) {
        return NearSegment(x, y, 14, 14, 50, 50, 5) || NearSegment(x, y, 14, 50, 50, 14, 5);
    });
    icon("plus", [](float x, float y) {
        return NearSegment(x, y, 32, 10, 32, 54, 5) || NearSegment(x, y, 10, 32, 54, 32, 5);
    });
    icon("check", [](float x, float y) {
        return NearSegment(x, y, 10, 34, 26, 18, 5) || NearSegment(x, y, 26, 18, 54, 48, 5);
    });
    icon("jump", [](float x, float y) {
        return NearSegment(x, y, 12, 28, 32, 48, 5) || NearSegment(x, y, 32, 48, 52, 28, 5) ||
               NearSegment(x, y, 12, 12, 32, 32, 5) || NearSegment(x, y, 32, 32, 52, 12, 5);
    });
    icon("bullet", [](float x, float y) {
        return InRoundedRect(x, y, 24, 8, 40, 40, 2) || (InCircle(x, y, 32, 40, 8) && y >= 40) ||
               InRoundedRect(x, y, 22, 6, 42, 12, 2);
    });
    icon("fist", [](float x, float y) {
        bool knuckles = false;
        // Centres fall at x = 19, 28, 37 and 46. The spacing of 9 is less than the diameter of 12,
        // so the knuckles overlap into one bumpy edge.
        for (int i = 0; i < 4; ++i) knuckles = knuckles || InCircle(x, y, 19 + i * 9.0f, 44, 6);
        return knuckles || InRoundedRect(x, y, 13, 12, 51, 44, 8) || NearSegment(x, y, 10, 30, 20, 22, 5);
    });
    // Weapon icons of the weapon changer, side views pointing right.
    icon("pistol", [](float x, float y) {
        return InRoundedRect(x, y, 10, 36, 54, 46, 2) || InRoundedRect(x, y, 12, 16, 24, 38, 3) ||
               NearSegment(x, y, 26, 32, 30, 28, 2);
    });
    icon("rifle", [](float x, float y) {
        return InRoundedRect(x, y, 14, 32, 46, 40, 2) || InRoundedRect(x, y, 44, 34, 62, 37, 1) ||
               InRoundedRect(x, y, 2, 26, 16, 38, 2) || InRoundedRect(x, y, 30, 18, 36, 32, 1);
    });
    icon("shotgun", [](float x, float y) {
        return InRoundedRect(x, y, 14, 32, 34, 40, 2) || InRoundedRect(x, y, 32, 35, 62, 40, 1) ||
               InRoundedRect(x, y, 38, 29, 52, 34, 1) || InRoundedRect(x, y, 2, 24, 16, 38, 2);
    });
    icon("launcher", [](float x, float y) {
        return InRoundedRect(x, y, 4, 30, 56, 42, 4) || (InCircle(x, y, 58, 36, 6) && x >= 56) ||
               InRoundedRect(x, y, 22, 18, 28, 30, 1);
    });
    icon("car", [](float x, float y) {
        const bool body = InRoundedRect(x, y, 6, 18, 58, 34, 5) || InRoundedRect(x, y, 16, 30, 46, 46, 6);
        const bool wheels = InCircle(x, y, 18, 18, 7) || InCircle(x, y, 46, 18, 7);
        // The wheels are added after the window is cut out, so the cut applies to the body alone.
        return (body && !InRoundedRect(x, y, 20, 34, 42, 42, 2)) || wheels;
    });
    icon("heart", [](float x, float y) {
        // At height 38 the two circles reach out to about x = 8.6 and 55.4, so the triangle's
        // upper corners meet them almost without a step.
        const std::vector<std::pair<float, float>> tip = {{8.5f, 38}, {55.5f, 38}, {32, 8}};
        return InCircle(x, y, 21, 42, 13) || InCircle(x, y, 43, 42, 13) || InPolygon(x, y, tip);
    });
    icon("shield", [](float x, float y) {
        const std::vector<std::pair<float, float>> shape = {{12, 54}, {52, 54}, {52, 32}, {32, 6}, {12, 32}};
        return InPolygon(x, y, shape);
    });
    icon("coin", [](float x, float y) {
        return InCircle(x, y, 32, 32, 24) && !(InCircle(x, y, 32, 32, 18) && !InCircle(x, y, 32, 32, 15));
    });
    icon("map", [](float x, float y) {
        const std::vector<std::pair<float, float>> sheet = {{8, 14},  {24, 8},  {40, 14}, {56, 8},
                                                            {56, 50}, {40, 56}, {24, 50}, {8, 56}};
        return InPolygon(x, y, sheet) && !NearSegment(x, y, 24, 10, 24, 49, 1.2f) &&
               !NearSegment(x, y, 40, 15, 40, 54, 1.2f);
    });
    return s;
}

// Refers to a shape owned by the sprite list, so that list must outlive it and must not be
// resized.
struct Placed {
    const SpriteShape* shape;
    int x, y;  // top-left in the picture, y down
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    // The error code keeps this call from throwing. An unusable directory shows up later, when the
    // picture cannot be written.
    std::filesystem::create_directories(out, ec);

    const std::vector<SpriteShape> sprites = Sprites();
    // Tallest first on shelves 512 wide, two pixels apart so filtering never bleeds between sprites.
    std::vector<const SpriteShape*> order;
    for (const auto& s : sprites) order.push_back(&s);
    // Equal heights keep their order from Sprites(), so the layout, and with it the output, does
    // not depend on the sorting algorithm.
    std::stable_sort(order.begin(), order.end(),
                     [](const SpriteShape* a, const SpriteShape* b) { return a->height > b->height; });
    constexpr int kWidth = 512, kPad = 2;
    std::vector<Placed> placed;
    int x = kPad, y = kPad, shelf = 0;
    for (const SpriteShape* s : order) {
        // Starts a new shelf when the sprite and its right padding do not fit. After the two rings
        // of 160, x is 326; the first round button fits and moves x to 424, but the second would
        // need 522, so it goes to x = 2, y = 2 + 160 + 2 = 164. Since heights fall, the first
        // sprite sets the height of its shelf.
        if (x + s->width + kPad > kWidth) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        placed.push_back({s, x, y});
        x += s->width + kPad;
        shelf = std::max(shelf, s->height);
    }
    // Doubling from 64 keeps the height a power of two. The last shelf here starts at 460 and is
    // 48 high, so 510 rows are needed and the picture gets 512.
    int height = 64;
    while (height < y + shelf + kPad) height *= 2;

    // Zero means fully transparent, so the gaps between sprites need no further work.
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * height * 4, 0);
    constexpr int kSub = 4;
    for (const Placed& p : placed) {
        const SpriteShape& s = *p.shape;
        for (int py = 0; py < s.height; ++py)
            for (int px = 0; px < s.width; ++px) {
                float coverage = 0, light = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        // Takes 16 samples per pixel at the centres of a 4 by 4 grid, at offsets
                        // 0.125, 0.375, 0.625 and 0.875, which smooths the edges.
                        const Sample smp = s.paint(px + (sx + 0.5f) / kSub, py + (sy + 0.5f) / kSub);
                        if (!smp.covered) continue;
                        coverage += 1;
                        light += smp.brightness;
                    }
                // Leaves an uncovered pixel transparent and avoids dividing by zero below.
                if (coverage == 0) continue;
                // Brightness is averaged over the covered samples alone, while alpha carries the
                // coverage. A white edge pixel with 8 of 16 samples covered becomes value 255 with
                // alpha 128; averaging over all 16 would darken it as well and leave a grey
                // fringe.
                const uint8_t v = static_cast<uint8_t>(std::lround(255.0f * light / coverage));
                const uint8_t a = static_cast<uint8_t>(std::lround(255.0f * coverage / (kSub * kSub)));
                // Sprite rows run up from the bottom; picture rows run down from the top.
                const size_t i = (static_cast<size_t>(p.y + s.height - 1 - py) * kWidth + p.x + px) * 4;
                pixels[i] = pixels[i + 1] = pixels[i + 2] = v;
                pixels[i + 3] = a;
            }
    }
    const std::string png = (out / "hud_atlas.png").string();
    if (!stbi_write_png(png.c_str(), kWidth, height, 4, pixels.data(), kWidth * 4)) {
        std::fprintf(stderr, "cannot write %s\n", png.c_str());
        return 1;
    }
    std::ofstream json(out / "hud_atlas.json");
    json << "{\n  \"texture\": \"hud_atlas.png\",\n  \"sprites\": [\n";
    // Entries follow the order of Sprites(), not the packing order. The search compares addresses
    // and always succeeds, because each sprite was placed exactly once.
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteShape& s = sprites[i];
        const Placed& p =
            *std::find_if(placed.begin(), placed.end(), [&s](const Placed& q) { return q.shape == &s; });
        // The rectangle counts from the picture's top-left corner with y down, as in Placed. Names
        // are written without escaping, so they must not contain quotes or backslashes.
        json << "    {\"name\": \"" << s.name << "\", \"rect\": [" << p.x << ", " << p.y << ", " << s.width
             << ", " << s.height << "], \"border\": [" << s.border << ", " << s.border << ", " << s.border
             << ", " << s.border << "]}" << (i + 1 < sprites.size() ? "," : "") << "\n";
    }
    json << "  ]\n}\n";
    // A failed open or write leaves the stream in a failed state, so one test after the last write
    // covers the earlier steps too.
    if (!json) {
        std::fprintf(stderr, "cannot write the atlas description\n");
        return 1;
    }
    return 0;
}
