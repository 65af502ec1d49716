/*
 * Wraps CPU pixel buffers as textures, each with its own id from an atomic counter, and shares
 * loaded ones by path.
 */
#include "engine/render/Texture2D.h"

#include <atomic>
#include <map>

namespace Engine {

namespace {
std::atomic<uint64_t> nextTextureId{1};
}  // namespace

Texture2D::Texture2D(PixelBuffer pixels) : pixels_(std::move(pixels)), id_(nextTextureId++) {}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, Color32 fill) {
    return FromPixels(PixelBuffer(width < 1 ? 1 : width, height < 1 ? 1 : height, fill));
}

std::shared_ptr<Texture2D> Texture2D::FromPixels(PixelBuffer pixels) {
    return std::shared_ptr<Texture2D>(new Texture2D(std::move(pixels)));
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    // Weak pointers keep the cache from holding textures alive: once the last user lets go, the
    // next Load reads the file again.
    static std::map<std::string, std::weak_ptr<Texture2D>> cache;
    if (auto it = cache.find(path); it != cache.end())
        if (auto live = it->second.lock()) return live;
    PixelBuffer pixels;
    // A failed read stores nothing, so a later call tries again.
    if (!PixelBuffer::ReadPng(path, pixels)) return nullptr;
    auto texture = FromPixels(std::move(pixels));
    texture->name = path;
    cache[path] = texture;
    return texture;
}

}  // namespace Engine
