#include "engine/data/Template.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/LayerMask.h"

namespace Engine {

// ---- fields ----

void ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& j, LoadContext& ctx) {
    for (const auto& f : fields) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        try {
            f.read(object, *it, ctx);
        } catch (const std::exception& e) {
            EngineLog::Warning("Field '" + f.name + "' could not be read: " + e.what());
        }
    }
}

Json WriteFields(const std::vector<FieldInfo>& fields, const void* object, SaveContext& ctx) {
    Json j = Json::object();
    for (const auto& f : fields) j[f.name] = f.write(object, ctx);
    return j;
}

GameObject* LoadContext::FindByPath(const std::string& path) const {
    std::string first = path, rest;
    if (auto slash = path.find('/'); slash != std::string::npos) {
        first = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
    for (GameObject* r : roots_) {
        if (!Object::IsAlive(r) || r->name != first) continue;
        if (rest.empty()) return r;
        if (Transform* t = r->transform()->Find(rest)) return t->gameObject();
    }
    return nullptr;
}

void LoadContext::Resolve() {
    for (auto& item : deferred_) {
        GameObject* go = FindByPath(item.path);
        if (!go) EngineLog::Warning("Reference '" + item.path + "' not found");
        item.assign(go);
    }
    deferred_.clear();
}

std::string SaveContext::PathOf(const GameObject* go) const {
    if (!go) return {};
    for (GameObject* r : roots_) {
        if (go == r) return r->name;
        if (go->transform()->IsChildOf(r->transform())) {
            std::string path = go->name;
            for (Transform* t = go->transform()->parent(); t && t != r->transform(); t = t->parent())
                path = t->gameObject()->name + "/" + path;
            return r->name + "/" + path;
        }
    }
    return {};
}

// ---- templates ----

std::shared_ptr<Template> Template::FromJson(Json root, std::string key) {
    auto t = std::make_shared<Template>();
    t->root_ = std::move(root);
    t->key_ = std::move(key);
    return t;
}

namespace {
bool ReadJsonFile(const std::string& path, Json& out) {
    std::ifstream in(path);
    if (!in) {
        EngineLog::Error("Data file not found: " + path);
        return false;
    }
    try {
        out = Json::parse(in);
        return true;
    } catch (const std::exception& e) {
        EngineLog::Error("Data file '" + path + "' is not valid JSON: " + e.what());
        return false;
    }
}
}  // namespace

std::shared_ptr<Template> Template::LoadFile(const std::string& path) {
    Json j;
    if (!ReadJsonFile(path, j)) return nullptr;
    return FromJson(std::move(j), path);
}

std::string ContentPath(const std::string& relative) {
    if (!relative.empty() && relative[0] == '/') return relative;
    const std::string authored = std::string(TOLVARAN_CONTENT_DIR) + "/" + relative;
    // What content/ does not hold may have been generated into the build folder (the city, its textures).
    std::error_code ec;
    if (relative.empty() || std::filesystem::exists(authored, ec)) return authored;
    const std::string generated = GeneratedContentPath(relative);
    if (std::filesystem::exists(generated, ec)) return generated;
    return authored;
}

std::string GeneratedContentPath(const std::string& relative) {
    return std::string(TOLVARAN_BUILD_DIR) + "/content/" + relative;
}

namespace {
struct TemplateCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Template>> cache;
    Templates::Resolver resolver;
};
TemplateCache& Cache() {
    static TemplateCache c;
    return c;
}
}  // namespace

std::shared_ptr<Template> Templates::Get(const std::string& key) {
    auto& c = Cache();
    Resolver resolver;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.cache.find(key); it != c.cache.end()) return it->second;
        resolver = c.resolver;
    }
    auto t = resolver ? resolver(key) : Template::LoadFile(ContentPath("templates/" + key + ".json"));
    if (t) {
        std::lock_guard lock(c.mutex);
        c.cache[key] = t;
    }
    return t;
}

void Templates::SetResolver(Resolver resolver) {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.resolver = std::move(resolver);
    c.cache.clear();
}

void Templates::ClearCache() {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.cache.clear();
}

// ---- building objects ----

namespace {

void ApplyTransform(const Json& j, GameObject* go, LoadContext& ctx) {
    Transform* t = go->transform();
    if (auto it = j.find("position"); it != j.end()) {
        Vector3 p = t->localPosition();
        JsonCodec<Vector3>::Read(*it, p, ctx);
        t->SetLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        Quaternion q = t->localRotation();
        JsonCodec<Quaternion>::Read(*it, q, ctx);
        t->SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        Vector3 s = t->localScale();
        JsonCodec<Vector3>::Read(*it, s, ctx);
        t->SetLocalScale(s);
    }
}

GameObject* BuildObject(const Json& j, Transform* parent, Scene* scene, LoadContext& ctx, int depth);

void BuildComponents(const Json& j, GameObject* go, LoadContext& ctx) {
    auto comps = j.find("components");
    if (comps == j.end() || !comps->is_array()) return;
    for (const Json& cj : *comps) {
        std::string type = cj.value("type", "");
        const ComponentType* info = ComponentRegistry::Find(type);
        if (!info) {
            EngineLog::Error("Unknown component type '" + type + "' on '" + go->name + "'");
            continue;
        }
        std::unique_ptr<Component> c = info->create();
        ReadFields(*info->fields, c.get(), cj, ctx);
        if (auto* b = dynamic_cast<Behaviour*>(c.get());
            b && cj.contains("enabled") && cj["enabled"].is_boolean())
            b->SetEnabled(cj["enabled"].get<bool>());
        go->AddComponent(std::move(c), false);
    }
}

GameObject* BuildObject(const Json& j, Transform* parent, Scene* scene, LoadContext& ctx, int depth) {
    if (depth > 32) {
        EngineLog::Error("Templates nest too deeply");
        return nullptr;
    }
    GameObject* go = nullptr;
    if (auto tk = j.find("template"); tk != j.end() && tk->is_string()) {
        auto t = Templates::Get(tk->get<std::string>());
        if (!t) {
            EngineLog::Error("Template '" + tk->get<std::string>() + "' not found");
            return nullptr;
        }
        // A nested template keeps its own references, resolved against its own root.
        LoadContext inner;
        go = BuildObject(t->root(), parent, scene, inner, depth + 1);
        if (!go) return nullptr;
        inner.AddRoot(go);
        inner.Resolve();
        if (j.contains("name")) go->name = j["name"].get<std::string>();
    } else {
        go = parent ? GameObject::Create(j.value("name", "GameObject"), parent)
                    : GameObject::Create(j.value("name", "GameObject"), scene);
    }
    if (j.contains("tag")) go->tag = j["tag"].get<std::string>();
    if (auto lk = j.find("layer"); lk != j.end()) {
        if (lk->is_number_integer()) {
            go->layer = lk->get<int>();
        } else if (lk->is_string()) {
            // Named layers are the game's own, named at start-up.
            const int layer = LayerMask::NameToLayer(lk->get<std::string>());
            if (layer >= 0)
                go->layer = layer;
            else
                EngineLog::Error("Unknown layer '" + lk->get<std::string>() + "' on '" + go->name + "'");
        }
    }
    if (j.contains("active") && !j["active"].get<bool>()) go->SetActive(false);
    ApplyTransform(j, go, ctx);
    BuildComponents(j, go, ctx);
    if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
        for (const Json& cj : *ch) BuildObject(cj, go->transform(), scene, ctx, depth + 1);
    return go;
}

// Objects are built inactive-in-lifecycle; Awake and OnEnable run for the whole tree once references resolve.
GameObject* BuildTree(const Json& j, Transform* parent, Scene* scene) {
    LoadContext ctx;
    GameObject* root = BuildObject(j, parent, scene, ctx, 0);
    if (!root) return nullptr;
    ctx.AddRoot(root);
    ctx.Resolve();
    World::Current().ActivateTree(root);
    return root;
}

}  // namespace

GameObject* Instantiate(const Template& t, Transform* parent) {
    return BuildTree(t.root(), parent, nullptr);
}

GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    Json j = t.root();
    SaveContext none;
    j["position"] = JsonCodec<Vector3>::Write(position, none);
    j["rotation"] = Json::array({rotation.x, rotation.y, rotation.z, rotation.w});
    GameObject* go = BuildTree(j, parent, nullptr);
    if (go && parent) go->transform()->SetPositionAndRotation(position, rotation);
    return go;
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
    if (!Object::IsAlive(original)) return nullptr;
    Json j = Serialize(original);
    return BuildTree(j, parent, nullptr);
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!Object::IsAlive(original)) return nullptr;
    auto tpl = Template::FromJson(Serialize(original));
    return Instantiate(*tpl, position, rotation, parent);
}

namespace {
Json SerializeObject(GameObject* go, SaveContext& ctx) {
    Json j = Json::object();
    j["name"] = go->name;
    if (!go->activeSelf()) j["active"] = false;
    if (go->tag != "Untagged") j["tag"] = go->tag;
    if (go->layer != 0) j["layer"] = go->layer;
    Transform* t = go->transform();
    j["position"] = JsonCodec<Vector3>::Write(t->localPosition(), ctx);
    Quaternion q = t->localRotation();
    j["rotation"] = Json::array({q.x, q.y, q.z, q.w});
    j["scale"] = JsonCodec<Vector3>::Write(t->localScale(), ctx);
    Json comps = Json::array();
    for (const auto& c : go->components()) {
        if (dynamic_cast<Transform*>(c.get())) continue;
        const ComponentType* info = ComponentRegistry::FindFor(c.get());
        if (!info) continue;
        Json cj = WriteFields(*info->fields, c.get(), ctx);
        cj["type"] = info->name;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled()) cj["enabled"] = false;
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* ch : t->children()) children.push_back(SerializeObject(ch->gameObject(), ctx));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}
}  // namespace

Json Serialize(GameObject* root) {
    SaveContext ctx;
    ctx.AddRoot(root);
    return SerializeObject(root, ctx);
}

bool LoadSceneContent(const Json& doc, Scene& scene) {
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array()) {
        EngineLog::Error("Scene '" + scene.name + "' has no \"objects\" list");
        return false;
    }
    LoadContext ctx;
    std::vector<GameObject*> roots;
    for (const Json& j : *objs)
        if (GameObject* go = BuildObject(j, nullptr, &scene, ctx, 0)) {
            roots.push_back(go);
            ctx.AddRoot(go);
        }
    ctx.Resolve();
    for (GameObject* r : roots)
        if (Object::IsAlive(r)) World::Current().ActivateTree(r);
    return true;
}

bool LoadSceneFile(const std::string& path, Scene& scene) {
    Json doc;
    if (!ReadJsonFile(ContentPath(path), doc)) return false;
    return LoadSceneContent(doc, scene);
}

void InstallSceneLoader() {
    SceneManager::SetContentLoader(&LoadSceneFile);
}

}  // namespace Engine
