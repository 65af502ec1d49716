#include "CityTextures.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

// stb's C initialisers trip C++ warnings that say nothing about this program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace CityGen {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

struct Picture {
    int width, height;
    std::vector<uint8_t> pixels;
    Picture(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x, y, fill);
    }
    // y counts from the bottom row, as the engine's texture coordinates do.
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) Set(x, y, c);
    }
    void Write(const std::filesystem::path& path) const {
        std::filesystem::create_directories(path.parent_path());
        if (!stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4))
            throw std::runtime_error("cannot write " + path.string());
    }
};

Rgb Shade(Rgb c, double f) {
    auto k = [f](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * f, 0.0, 255.0)); };
    return {k(c.r), k(c.g), k(c.b)};
}

std::string Written(const std::string& root, const std::string& relative, const Picture& p) {
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    if (!std::filesystem::exists(path)) p.Write(path);
    return relative;
}

}  // namespace

std::string FacadeTexture(const std::string& root, int bays, int floors, uint64_t seed) {
    // Quad faces map u across and v up; 32 pixels a bay and a floor keep the windows crisp up close.
    constexpr int kCell = 32;
    Picture p(bays * kCell, floors * kCell, {255, 255, 255});
    Rng rng(seed ^ (static_cast<uint64_t>(bays) << 32) ^ static_cast<uint64_t>(floors));
    const Rgb glass{58, 72, 92}, lit{236, 214, 150}, frame{205, 205, 205}, door{70, 56, 44};
    for (int f = 0; f < floors; ++f) {
        // A darker band under each floor's windows reads as the floor slab.
        p.Fill(0, f * kCell, bays * kCell, f * kCell + 2, {226, 226, 226});
        for (int b = 0; b < bays; ++b) {
            const int x0 = b * kCell, y0 = f * kCell;
            if (f == 0) {
                // The ground floor: tall shop windows, a door in the middle bay.
                const bool isDoor = b == bays / 2;
                p.Fill(x0 + 3, y0 + 2, x0 + kCell - 3, y0 + kCell - 5, frame);
                p.Fill(x0 + 5, y0 + 2, x0 + kCell - 5, y0 + kCell - 7, isDoor ? door : Shade(glass, 1.15));
                continue;
            }
            const bool on = rng.Unit() < 0.18;
            const Rgb pane = on ? lit : Shade(glass, 0.85 + 0.3 * rng.Unit());
            p.Fill(x0 + 6, y0 + 8, x0 + kCell - 6, y0 + kCell - 4, frame);
            p.Fill(x0 + 8, y0 + 10, x0 + kCell - 8, y0 + kCell - 6, pane);
            // A mullion splits each window in two; the sill throws a light line.
            p.Fill(x0 + kCell / 2 - 1, y0 + 10, x0 + kCell / 2 + 1, y0 + kCell - 6, frame);
            p.Fill(x0 + 5, y0 + 7, x0 + kCell - 5, y0 + 8, {240, 240, 240});
        }
    }
    // The parapet line at the top.
    p.Fill(0, floors * kCell - 2, bays * kCell, floors * kCell, {190, 190, 190});
    return Written(root,
                   "city/textures/facade_" + std::to_string(bays) + "x" + std::to_string(floors) + ".png", p);
}

std::string StreetTexture(const std::string& root, const Layout& L) {
    // One picture for the whole 100 x 100 tile of a cell, about 10 pixels a unit.
    constexpr int kSize = 1024;
    const double half = L.cellSize / 2, ppu = kSize / L.cellSize;
    Picture p(kSize, kSize, {0, 0, 0});
    Rng rng(L.seed * 31 + 7);
    const Rgb asphalt{62, 64, 68}, paving{178, 174, 166}, grass{92, 128, 70}, white{236, 236, 230},
        yellow{222, 186, 60};
    auto toPx = [&](double u) { return static_cast<int>(std::lround((u + half) * ppu)); };
    auto rect = [&](double x0, double z0, double x1, double z1, Rgb c) {
        p.Fill(toPx(x0), toPx(z0), toPx(x1), toPx(z1), c);
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double wx = x / ppu - half, wz = y / ppu - half;
            const double ax = std::abs(wx), az = std::abs(wz);
            const double noise = 0.92 + 0.16 * rng.Unit();
            Rgb c = grass;
            if (ax < L.roadHalfWidth || az < L.roadHalfWidth)
                c = asphalt;
            else if (ax < L.sidewalkOuter || az < L.sidewalkOuter)
                c = paving;
            p.Set(x, y, Shade(c, noise));
        }
    const double hw = L.roadHalfWidth, line = 0.18;
    for (int axis = 0; axis < 2; ++axis)
        for (int s : {-1, 1}) {
            // Along one arm of the junction, from its mouth to the cell's edge.
            auto arm = [&](double a0, double a1, double c0, double c1, Rgb c) {
                const double lo = std::min(s * a0, s * a1), hi = std::max(s * a0, s * a1);
                if (axis == 0)
                    rect(lo, c0, hi, c1, c);
                else
                    rect(c0, lo, c1, hi, c);
            };
            const double mouth = L.sidewalkOuter;
            // Edge lines and the dashed centreline.
            arm(mouth, half, -hw + 0.4, -hw + 0.4 + line, white);
            arm(mouth, half, hw - 0.4 - line, hw - 0.4, white);
            for (double d = mouth + 2; d < half; d += 6) arm(d, std::min(d + 3, half), -0.1, 0.1, yellow);
            // The stop line across the arriving lane (traffic keeps right) and the zebra crossing.
            const double stopSide = (axis == 0 ? s : -s);
            if (stopSide > 0)
                arm(mouth, mouth + 0.4, 0.1, hw - 0.4, white);
            else
                arm(mouth, mouth + 0.4, -hw + 0.4, -0.1, white);
            for (double c = -hw + 0.6; c + 0.5 < hw; c += 1.0)
                arm(L.roadHalfWidth + 0.6, mouth - 0.6, c, c + 0.5, white);
        }
    // Darker kerb-side gutters along the sidewalks.
    for (int s : {-1, 1})
        for (int t : {-1, 1}) {
            const double a0 = std::min(t * hw, t * half), a1 = std::max(t * hw, t * half);
            const double g0 = s > 0 ? hw - 0.25 : -hw;
            rect(a0, g0, a1, g0 + 0.25, Shade(asphalt, 0.8));
            rect(g0, a0, g0 + 0.25, a1, Shade(asphalt, 0.8));
        }
    rect(-hw, -hw, hw, hw, asphalt);
    return Written(root, "city/textures/street.png", p);
}

std::string HelipadTexture(const std::string& root) {
    constexpr int kSize = 128;
    Picture p(kSize, kSize, {70, 72, 76});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double dx = x - kSize / 2.0 + 0.5, dy = y - kSize / 2.0 + 0.5,
                         r = std::sqrt(dx * dx + dy * dy);
            if (r > 52 && r < 58) p.Set(x, y, {236, 200, 60});
        }
    const Rgb white{240, 240, 240};
    p.Fill(40, 32, 52, 96, white);
    p.Fill(76, 32, 88, 96, white);
    p.Fill(52, 58, 76, 70, white);
    return Written(root, "city/textures/helipad.png", p);
}

}  // namespace CityGen
