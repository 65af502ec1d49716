/*
 * Gives checked access to the pixels of a bottom-up picture and moves it to and from PNG files,
 * with the stb libraries compiled privately into this file. Writing and reading both flip the
 * rows, so a picture comes back the same way up. Alpha is dropped on writing, so it comes back
 * opaque.
 */
#include "engine/render/PixelBuffer.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"

// Kept file-local so other parts of the engine can carry their own copy of the stb implementations; the
// library's unused static functions are not ours to warn about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace Engine {

Color32 PixelBuffer::GetPixel(int x, int y) const {
    if (!Contains(x, y)) throw std::out_of_range("PixelBuffer pixel outside the picture");
    // The cast comes before the multiplication so that the index is not computed in int, which a
    // huge picture could overflow.
    return pixels[static_cast<size_t>(y) * width + x];
}

void PixelBuffer::SetPixel(int x, int y, Color32 c) {
    if (!Contains(x, y)) throw std::out_of_range("PixelBuffer pixel outside the picture");
    pixels[static_cast<size_t>(y) * width + x] = c;
}

bool PixelBuffer::WritePng(const std::string& path) const {
    if (empty()) {
        EngineLog::Error("Cannot write an empty picture to " + path);
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // File row 0 is the top: in a picture 4 high it takes memory row 3.
            const Color32 c = pixels[static_cast<size_t>(height - 1 - y) * width + x];
            unsigned char* o = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            o[0] = c.r;
            o[1] = c.g;
            o[2] = c.b;
        }
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // The error code overload does not throw; a folder that could not be made shows up as a failed
    // write below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Kept beside the target so that the rename stays within one file system.
    const fs::path temp = target.string() + ".tmp";
    if (!stbi_write_png(temp.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
        EngineLog::Error("Could not write the picture " + path);
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        EngineLog::Error("Could not write the picture " + path + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool PixelBuffer::ReadPng(const std::string& path, PixelBuffer& out) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, which is why the loop can
    // step by 4 bytes.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        EngineLog::Error("Could not read the picture " + path + ": " + stbi_failure_reason());
        // On this path `out` keeps its old contents.
        return false;
    }
    out = PixelBuffer(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = data + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            out.pixels[static_cast<size_t>(y) * w + x] = {p[0], p[1], p[2], p[3]};
        }
    // The decoded block belongs to stb and is released only after every pixel is copied.
    stbi_image_free(data);
    return true;
}

}  // namespace Engine
