/*
 * Gives canvas code one texture type over three sources: its own CPU pixels, a Texture2D or a
 * render texture. The factories make an empty object and attach the source, after which the size
 * queries defer to it. A registry maps keys to shared textures, and the JSON codec saves a texture
 * by name and finds it there on load.
 */
#include "engine/canvas/CanvasTexture.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace Engine {

namespace {
std::map<std::string, std::shared_ptr<CanvasTexture>>& Registry() {
    // Built on first use, so registering during static initialisation works. Entries share
    // ownership and keep their texture alive until unregistered or replaced.
    static std::map<std::string, std::shared_ptr<CanvasTexture>> registry;
    return registry;
}
}  // namespace

CanvasTexture::CanvasTexture(int width, int height, Format format) : format_(format) {
    Resize(width, height);
}

int CanvasTexture::width() const {
    if (texture_) return texture_->width();
    if (renderTexture_) return renderTexture_->width();
    return width_;
}

int CanvasTexture::height() const {
    if (texture_) return texture_->height();
    if (renderTexture_) return renderTexture_->height();
    return height_;
}

void CanvasTexture::Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    // Old contents are dropped and zeroed, not rescaled. Negative sizes count as 0, and widening
    // to size_t first keeps the product from overflowing int.
    pixels.assign(static_cast<size_t>(width_) * height_ * bytesPerTexel(), 0);
    MarkChanged();
}

std::shared_ptr<CanvasTexture> CanvasTexture::FromFile(const std::string& path) {
    auto texture = Texture2D::Load(path);
    if (!texture) return nullptr;
    auto t = FromTexture(std::move(texture));
    t->name_ = path;
    return t;
}

std::shared_ptr<CanvasTexture> CanvasTexture::FromTexture(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    auto t = std::make_shared<CanvasTexture>(0, 0);
    // The name must be read before the pointer is moved from.
    t->name_ = texture->name;
    t->texture_ = std::move(texture);
    return t;
}

std::shared_ptr<CanvasTexture> CanvasTexture::FromRenderTexture(std::shared_ptr<RenderTexture> texture) {
    if (!texture) return nullptr;
    auto t = std::make_shared<CanvasTexture>(0, 0);
    t->renderTexture_ = std::move(texture);
    return t;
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
    // An existing name is kept. Saving writes the name, not the key, so a reference loads back
    // only if that name is itself registered.
    if (texture && texture->name_.empty()) texture->name_ = key;
    Registry()[key] = std::move(texture);
}

std::shared_ptr<CanvasTexture> CanvasTexture::Find(const std::string& key) {
    auto& r = Registry();
    auto it = r.find(key);
    return it == r.end() ? nullptr : it->second;
}

void CanvasTexture::Unregister(const std::string& key) {
    Registry().erase(key);
}

void JsonCodec<std::shared_ptr<CanvasTexture>>::Read(const Json& j, std::shared_ptr<CanvasTexture>& v,
                                                     LoadContext&) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    // A value that is neither null nor a string leaves v as it was, while an unknown name sets it
    // to null.
    if (!j.is_string()) return;
    v = CanvasTexture::Find(j.get<std::string>());
    if (!v) EngineLog::Warning("Texture '" + j.get<std::string>() + "' is not registered");
}

Json JsonCodec<std::shared_ptr<CanvasTexture>>::Write(const std::shared_ptr<CanvasTexture>& v, SaveContext&) {
    return v ? Json(v->name()) : Json(nullptr);
}

}  // namespace Engine
