#include "engine/canvas/CanvasTexture.h"

#include <stb_image.h>

#include <algorithm>
#include <map>

#include "engine/core/Log.h"

namespace Engine {

namespace {
std::map<std::string, std::shared_ptr<CanvasTexture>>& Registry() {
    static std::map<std::string, std::shared_ptr<CanvasTexture>> registry;
    return registry;
}
}  // namespace

CanvasTexture::CanvasTexture(int width, int height, Format format) : format_(format) { Resize(width, height); }

void CanvasTexture::Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels.assign(static_cast<size_t>(width_) * height_ * bytesPerTexel(), 0);
    MarkChanged();
}

std::shared_ptr<CanvasTexture> CanvasTexture::FromFile(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        EngineLog::Error("Texture '" + path + "' could not be read: " + stbi_failure_reason());
        return nullptr;
    }
    auto texture = std::make_shared<CanvasTexture>(w, h);
    // Pictures are stored top row first; the canvas puts v = 0 at the bottom. Flipped here rather than through
    // stb's process-wide flag, which other loaders on other threads may be using.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy(data + row * (h - 1 - y), data + row * (h - y), texture->pixels.begin() + row * y);
    texture->name_ = path;
    stbi_image_free(data);
    return texture;
}

std::shared_ptr<CanvasTexture> CanvasTexture::External(uint32_t glTexture, int width, int height) {
    auto texture = std::make_shared<CanvasTexture>(0, 0);
    texture->width_ = width;
    texture->height_ = height;
    texture->externalGLTexture_ = glTexture;
    return texture;
}

const std::shared_ptr<CanvasTexture>& CanvasTexture::White() {
    static const std::shared_ptr<CanvasTexture> white = [] {
        auto t = std::make_shared<CanvasTexture>(1, 1);
        t->pixels = {255, 255, 255, 255};
        t->linearFilter = false;
        t->name_ = "White";
        return t;
    }();
    return white;
}

void CanvasTexture::Register(const std::string& key, std::shared_ptr<CanvasTexture> texture) {
    if (texture && texture->name_.empty()) texture->name_ = key;
    Registry()[key] = std::move(texture);
}

std::shared_ptr<CanvasTexture> CanvasTexture::Find(const std::string& key) {
    auto& r = Registry();
    auto it = r.find(key);
    return it == r.end() ? nullptr : it->second;
}

void CanvasTexture::Unregister(const std::string& key) { Registry().erase(key); }

void JsonCodec<std::shared_ptr<CanvasTexture>>::Read(const Json& j, std::shared_ptr<CanvasTexture>& v,
                                                     LoadContext&) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) return;
    v = CanvasTexture::Find(j.get<std::string>());
    if (!v) EngineLog::Warning("Texture '" + j.get<std::string>() + "' is not registered");
}

Json JsonCodec<std::shared_ptr<CanvasTexture>>::Write(const std::shared_ptr<CanvasTexture>& v, SaveContext&) {
    return v ? Json(v->name()) : Json(nullptr);
}

}  // namespace Engine
