/*
 * Builds sprites, keeps them in a process-wide registry by name, and loads whole atlases into it
 * from JSON. LoadAtlas reads the description and its picture, then passes each entry through
 * Create and Register. Find serves lookups and may itself trigger LoadAtlas once, and the JSON
 * codec uses Find to turn a stored name back into a sprite.
 */
#include "engine/canvas/Sprite.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"

namespace Engine {

namespace {
std::map<std::string, SpritePtr>& Registry() {
    static std::map<std::string, SpritePtr> registry;
    return registry;
}

// Missing or non-numeric entries read as 0, so a short array yields zeros instead of an error.
float At(const Json& a, size_t i) {
    return a.is_array() && i < a.size() && a[i].is_number() ? a[i].get<float>() : 0.0f;
}
}  // namespace

SpritePtr Sprite::Create(std::string name, std::shared_ptr<CanvasTexture> texture, Rect rect,
                         SpriteBorder border, Vector2 pivot) {
    auto s = std::make_shared<Sprite>();
    s->name_ = std::move(name);
    // A null texture is replaced by the white one, because uvRect reads the texture without a
    // check.
    s->texture_ = texture ? std::move(texture) : CanvasTexture::White();
    s->rect_ = rect;
    s->border_ = border;
    s->pivot_ = pivot;
    return s;
}

Rect Sprite::uvRect() const {
    const float w = static_cast<float>(texture_->width());
    const float h = static_cast<float>(texture_->height());
    if (w <= 0.0f || h <= 0.0f) return {0.0f, 0.0f, 1.0f, 1.0f};
    // In a 256 by 128 texture, the rect (128, 0, 64, 32) becomes (0.5, 0, 0.25, 0.25).
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

void Sprite::Register(SpritePtr sprite) {
    // Null is ignored, and a name already in use now leads to the new sprite. Holders of the old
    // one keep it.
    if (sprite) Registry()[sprite->name()] = std::move(sprite);
}

SpritePtr Sprite::Find(const std::string& name) {
    auto& r = Registry();
    auto it = r.find(name);
    if (it != r.end()) return it->second;
    // The HUD atlas comes from the build; it is read the first time one of its sprites is asked for.
    static bool hudAtlasTried = false;
    if (!hudAtlasTried && name.rfind("hud/", 0) == 0) {
        // Set before loading, so an atlas that fails to load is not read again on each later miss.
        hudAtlasTried = true;
        LoadAtlas(std::string(TOLVARAN_BUILD_DIR) + "/content/ui/hud_atlas.json");
        it = r.find(name);
        if (it != r.end()) return it->second;
    }
    return nullptr;
}

void Sprite::Unregister(const std::string& name) {
    Registry().erase(name);
}

int Sprite::LoadAtlas(const std::string& jsonPath) {
    std::ifstream in(jsonPath);
    if (!in) {
        EngineLog::Error("Sprite atlas not found: " + jsonPath);
        return 0;
    }
    Json doc;
    try {
        doc = Json::parse(in);
    } catch (const std::exception& e) {
        EngineLog::Error("Sprite atlas '" + jsonPath + "' is not valid JSON: " + e.what());
        return 0;
    }
    const std::string picture = doc.value("texture", "");
    // The picture must sit beside its description; a path that climbs out of that folder is refused.
    const std::filesystem::path relative(picture);
    // Normalising first exposes hidden climbs: a/../../x.png becomes ../x.png and is refused,
    // while a/../x.png becomes x.png and passes.
    if (picture.empty() || relative.is_absolute() ||
        relative.lexically_normal().string().rfind("..", 0) == 0) {
        EngineLog::Error("Sprite atlas '" + jsonPath + "' names no usable picture");
        return 0;
    }
    auto texture =
        CanvasTexture::FromFile((std::filesystem::path(jsonPath).parent_path() / relative).string());
    if (!texture) return 0;
    const auto sprites = doc.find("sprites");
    if (sprites == doc.end() || !sprites->is_array()) return 0;
    int count = 0;
    for (const Json& s : *sprites) {
        const std::string name = s.value("name", "");
        if (name.empty() || !s.contains("rect")) continue;
        const Json& r = s["rect"];
        // Authored with y down from the top of the picture; stored with y up from the bottom.
        const float h = At(r, 3);
        // In a picture 256 high, the authored rect [10, 20, 30, 40] is stored with y = 256 - 20 -
        // 40 = 196.
        const Rect rect(At(r, 0), texture->height() - At(r, 1) - h, At(r, 2), h);
        SpriteBorder border;
        if (auto b = s.find("border"); b != s.end()) border = {At(*b, 0), At(*b, 1), At(*b, 2), At(*b, 3)};
        Vector2 pivot{0.5f, 0.5f};
        if (auto p = s.find("pivot"); p != s.end()) pivot = {At(*p, 0), At(*p, 1)};
        Register(Create(name, texture, rect, border, pivot));
        ++count;
    }
    return count;
}

void JsonCodec<SpritePtr>::Read(const Json& j, SpritePtr& v, LoadContext&) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    // Any other kind of value leaves v as it was, whereas an unknown name below sets it to null
    // and logs a warning.
    if (!j.is_string()) return;
    v = Sprite::Find(j.get<std::string>());
    if (!v) EngineLog::Warning("Sprite '" + j.get<std::string>() + "' is not registered");
}

Json JsonCodec<SpritePtr>::Write(const SpritePtr& v, SaveContext&) {
    return v ? Json(v->name()) : Json(nullptr);
}

}  // namespace Engine
