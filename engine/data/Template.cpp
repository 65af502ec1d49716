/*
 * Builds live object trees from JSON descriptions and writes them back. Files and templates pass
 * through path checks and a cache, then BuildObject creates each object, its components and its
 * children recursively. References between objects are only queued during that pass; they are
 * resolved once the roots exist, and only then is the tree activated. Cloning reuses the same
 * route by serialising the original first. Bad data is logged with its file and position, and
 * where possible only the faulty part is dropped.
 */
#include "engine/data/Template.h"

#include <algorithm>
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
    // The field list drives the loop, so JSON keys without a matching field are ignored and fields
    // absent from the JSON keep their current value. Each read has its own catch, so one bad value
    // costs that field and not the rest.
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
    // Writes all fields, including those still at their default, so a saved object does not depend
    // on later changes to the defaults.
    for (const auto& f : fields) j[f.name] = f.write(object, ctx);
    return j;
}

// The part before the first slash names a root and the rest is looked up below it: "Car/Wheels/FL"
// searches root "Car" for "Wheels/FL". If one root has the right name but lacks the rest, the
// search goes on to the next.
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

// A missing target is still passed on as null, leaving the callback to decide what that means.
// Callbacks must not call Defer, because the list is being iterated. Clearing it makes a second
// call do nothing.
void LoadContext::Resolve() {
    for (auto& item : deferred_) {
        GameObject* go = FindByPath(item.path);
        if (!go) EngineLog::Warning("Reference '" + item.path + "' not found");
        item.assign(go);
    }
    deferred_.clear();
}

// The inverse of FindByPath. The path grows from the object upwards: for FL under Wheels under Car
// it starts as "FL", becomes "Wheels/FL", and the root's name is put in front after the loop.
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
    if (path.empty()) return false;  // refused by ContentPath, which said why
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
    // The path becomes the template's key, so later build errors can name the file.
    return FromJson(std::move(j), path);
}

namespace {
// Lexically, so a name cannot leave its folder through "..", whether or not the target exists.
bool StaysInside(const std::string& relative, std::string& why) {
    const std::filesystem::path p(relative);
    // The three tests differ on Windows, where "C:x" has a root name and "/x" a root directory
    // although neither counts as absolute.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        why = "an absolute path";
        return false;
    }
    const std::filesystem::path normal = p.lexically_normal();
    // In a normalised relative path, ".." can remain only at the front, so the first element is
    // enough to test. "a/../b" becomes "b" and passes; "a/../../b" becomes "../b" and is refused.
    if (!normal.empty() && *normal.begin() == "..") {
        why = "it leaves the content folder";
        return false;
    }
    return true;
}

bool Refused(const std::string& relative) {
    std::string why;
    if (StaysInside(relative, why)) return false;
    EngineLog::Error("Content path '" + relative + "' refused: " + why);
    return true;
}
}  // namespace

std::string ContentPath(const std::string& relative) {
    if (Refused(relative)) return {};
    const std::string authored = std::string(TOLVARAN_CONTENT_DIR) + "/" + relative;
    // What content/ does not hold may have been generated into the build folder (the city, its textures).
    std::error_code ec;
    // Authored files win over generated ones of the same name. The error_code overload keeps a
    // file system error from throwing; it counts as not found. When neither file exists, the
    // authored path is returned, so the load error names that place.
    if (relative.empty() || std::filesystem::exists(authored, ec)) return authored;
    const std::string generated = GeneratedContentPath(relative);
    if (std::filesystem::exists(generated, ec)) return generated;
    return authored;
}

std::string ContentPathUnder(const std::string& folder, const std::string& relative) {
    if (Refused(relative)) return {};
    // Only the relative part is checked; the folder is taken as the caller gives it.
    return (std::filesystem::path(folder) / relative).lexically_normal().string();
}

std::string GeneratedContentPath(const std::string& relative) {
    return std::string(TOLVARAN_BUILD_DIR) + "/content/" + relative;
}

namespace {
// The mutex guards both the cache and the resolver.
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
        // Copied so that it can run without the lock: a resolver that calls Get again would
        // otherwise deadlock on the non-recursive mutex. Two threads may then load the same key at
        // once, and the later result stays in the cache.
        resolver = c.resolver;
    }
    auto t = resolver ? resolver(key) : Template::LoadFile(ContentPath("templates/" + key + ".json"));
    // Failures are not cached, so a missing template is looked for again on the next call.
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
    // Cached templates came from the previous resolver and might differ under the new one. Callers
    // that still hold a shared_ptr keep their template.
    c.cache.clear();
}

void Templates::ClearCache() {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.cache.clear();
}

// ---- building objects ----

namespace {

// Each value starts from the object's current one, so a list too short for its codec changes
// nothing. When j refines a nested template, the parts it leaves out keep the template's values.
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

struct Where;
GameObject* BuildObject(const Json& j, Transform* parent, Scene* scene, LoadContext& ctx, int depth,
                        const Where& where);

// Where a value sits, for the one log line that names a bad one: the file, then the path inside it.
struct Where {
    // A reference, so the string must outlive this Where and the ones made from it by At, which
    // share it.
    const std::string& file;
    std::string path;
    // Nested calls build paths such as "root.children[2].components[0]".
    Where At(const std::string& part) const { return {file, path.empty() ? part : path + "." + part}; }
    Where At(const std::string& list, size_t index) const {
        return At(list + "[" + std::to_string(index) + "]");
    }
};

void Refuse(const Where& where, const std::string& field, const char* kind, const char* what) {
    EngineLog::Error("Data file '" + (where.file.empty() ? std::string("(built)") : where.file) +
                     "': " + where.path + ": \"" + field + "\" must be " + kind + "; " + what + " skipped");
}

// Every field the builder reads directly has the kind it expects, so a wrongly typed file is reported
// instead of throwing out of the load.
bool CheckObject(const Json& j, const Where& where) {
    if (!j.is_object()) {
        EngineLog::Error("Data file '" + (where.file.empty() ? std::string("(built)") : where.file) +
                         "': " + where.path + " must be an object; object skipped");
        return false;
    }
    // Pairs a field with the Json test it must pass and the wording for the log. Absent fields
    // pass, so every entry is optional.
    struct Expect {
        const char* field;
        bool (Json::*is)() const noexcept;
        const char* kind;
    };
    static const Expect expected[] = {
        {"name", &Json::is_string, "a string"},     {"tag", &Json::is_string, "a string"},
        {"template", &Json::is_string, "a string"}, {"active", &Json::is_boolean, "true or false"},
        {"components", &Json::is_array, "a list"},  {"children", &Json::is_array, "a list"}};
    for (const Expect& e : expected)
        if (auto it = j.find(e.field); it != j.end() && !((*it).*e.is)()) {
            Refuse(where, e.field, e.kind, "object");
            return false;
        }
    // Must be an integer in the JSON text: 3 is accepted, but 3.0 is a floating-point number and
    // is refused.
    if (auto it = j.find("layer"); it != j.end() && !it->is_number_integer() && !it->is_string()) {
        Refuse(where, "layer", "a layer number or name", "object");
        return false;
    }
    for (const char* field : {"position", "rotation", "scale"})
        if (auto it = j.find(field); it != j.end()) {
            // Only the element kinds are checked here, not the length; the codecs decide which
            // lengths they accept.
            bool numbers = it->is_array() &&
                           std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_number(); });
            if (!numbers && !it->is_object()) {
                Refuse(where, field, "a list of numbers", "object");
                return false;
            }
        }
    return true;
}

// A bad entry is logged and skipped, and the remaining components are still built. The list itself
// was checked by CheckObject, so it can be indexed directly.
void BuildComponents(const Json& j, GameObject* go, LoadContext& ctx, const Where& where) {
    auto comps = j.find("components");
    if (comps == j.end()) return;
    for (size_t i = 0; i < comps->size(); ++i) {
        const Json& cj = (*comps)[i];
        const Where at = where.At("components", i);
        if (!cj.is_object()) {
            EngineLog::Error("Data file '" + at.file + "': " + at.path +
                             " must be an object; component skipped");
            continue;
        }
        auto tj = cj.find("type");
        if (tj == cj.end() || !tj->is_string()) {
            Refuse(at, "type", "a string", "component");
            continue;
        }
        // Tested before the component is created, so the get<bool> further down cannot throw on a
        // wrong kind.
        if (auto ej = cj.find("enabled"); ej != cj.end() && !ej->is_boolean()) {
            Refuse(at, "enabled", "true or false", "component");
            continue;
        }
        const std::string type = tj->get<std::string>();
        const ComponentType* info = ComponentRegistry::Find(type);
        if (!info) {
            EngineLog::Error("Unknown component type '" + type + "' on '" + go->name + "' (" + at.file +
                             ": " + at.path + ")");
            continue;
        }
        std::unique_ptr<Component> c = info->create();
        ReadFields(*info->fields, c.get(), cj, ctx);
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && cj.contains("enabled"))
            b->SetEnabled(cj["enabled"].get<bool>());
        // Comes after the fields are read, so the component is attached with its data in place.
        // Moving the unique_ptr does not move the component, so handle reads queued in ctx still
        // refer to its fields.
        go->AddComponent(std::move(c), false);
    }
}

GameObject* BuildObject(const Json& j, Transform* parent, Scene* scene, LoadContext& ctx, int depth,
                        const Where& where) {
    // Children and nested templates both add one level, so depth 32 is still built and 33 is
    // refused. This ends the recursion when a template refers to itself.
    if (depth > 32) {
        EngineLog::Error("Templates nest too deeply");
        return nullptr;
    }
    if (!CheckObject(j, where)) return nullptr;
    GameObject* go = nullptr;
    if (auto tk = j.find("template"); tk != j.end()) {
        auto t = Templates::Get(tk->get<std::string>());
        if (!t) {
            EngineLog::Error("Template '" + tk->get<std::string>() + "' not found");
            return nullptr;
        }
        // A nested template keeps its own references, resolved against its own root.
        LoadContext inner;
        // The template's object is built first and the entries of j are then laid over it. Errors
        // inside it are reported under the template's key, not the outer file.
        go = BuildObject(t->root(), parent, scene, inner, depth + 1, Where{t->key(), "root"});
        if (!go) return nullptr;
        inner.AddRoot(go);
        inner.Resolve();
        // Renaming must wait until the inner references are resolved, because their paths begin
        // with the template's own root name. If the root "Wheel" were renamed "FL" first,
        // "Wheel/Hub" would no longer be found.
        if (j.contains("name")) go->name = j["name"].get<std::string>();
    } else {
        // A parent takes precedence over the scene, which is used only for objects at the top
        // level.
        go = parent ? GameObject::Create(j.value("name", "GameObject"), parent)
                    : GameObject::Create(j.value("name", "GameObject"), scene);
    }
    if (j.contains("tag")) go->tag = j["tag"].get<std::string>();
    if (auto lk = j.find("layer"); lk != j.end()) {
        if (lk->is_number_integer()) {
            go->layer = lk->get<int>();
        } else {
            // Named layers are the game's own, named at start-up.
            const int layer = LayerMask::NameToLayer(lk->get<std::string>());
            // A negative result means the name is unknown; the object is kept with the layer it
            // already had.
            if (layer >= 0)
                go->layer = layer;
            else
                EngineLog::Error("Unknown layer '" + lk->get<std::string>() + "' on '" + go->name + "' (" +
                                 where.file + ": " + where.path + ")");
        }
    }
    if (j.contains("active") && !j["active"].get<bool>()) go->SetActive(false);
    // Caught here so that a bad transform does not cost the object its components and children.
    try {
        ApplyTransform(j, go, ctx);
    } catch (const std::exception& e) {
        EngineLog::Error("Data file '" + where.file + "': " + where.path + ": bad transform: " + e.what());
    }
    // For an object made from a template, these components and the children below are added to
    // those the template created.
    BuildComponents(j, go, ctx, where);
    if (auto ch = j.find("children"); ch != j.end())
        for (size_t i = 0; i < ch->size(); ++i)
            BuildObject((*ch)[i], go->transform(), scene, ctx, depth + 1, where.At("children", i));
    return go;
}

// Objects are built inactive-in-lifecycle; Awake and OnEnable run for the whole tree once references resolve.
GameObject* BuildTree(const Json& j, Transform* parent, Scene* scene, const std::string& file) {
    LoadContext ctx;
    GameObject* root = nullptr;
    try {
        // If building throws, root is never assigned, so the null check below covers both
        // failures.
        root = BuildObject(j, parent, scene, ctx, 0, Where{file, "root"});
    } catch (const std::exception& e) {
        EngineLog::Error("Data file '" + file + "' could not be built: " + e.what());
    }
    if (!root) return nullptr;
    // The order matters: paths are matched against the root's name, so it must be added before
    // Resolve, and handles must be filled before activation runs code that may use them.
    ctx.AddRoot(root);
    ctx.Resolve();
    World::Current().ActivateTree(root);
    return root;
}

}  // namespace

GameObject* Instantiate(const Template& t, Transform* parent) {
    return BuildTree(t.root(), parent, nullptr, t.key());
}

GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    // Works on a copy, since the template may be shared through the cache.
    Json j = t.root();
    SaveContext none;
    j["position"] = JsonCodec<Vector3>::Write(position, none);
    // Written as four numbers, because the quaternion codec would write Euler angles and the
    // rotation would go through a needless conversion.
    j["rotation"] = Json::array({rotation.x, rotation.y, rotation.z, rotation.w});
    GameObject* go = BuildTree(j, parent, nullptr, t.key());
    // The build applied these values as local ones, which under a parent are relative to it, so
    // the pose is set again from the arguments.
    if (go && parent) go->transform()->SetPositionAndRotation(position, rotation);
    return go;
}

// References inside the cloned tree end up on the copies, because their paths are resolved against
// the new root. References to objects outside it come out empty, and components of unregistered
// types are not copied.
GameObject* Instantiate(GameObject* original, Transform* parent) {
    if (!Object::IsAlive(original)) return nullptr;
    Json j = Serialize(original);
    return BuildTree(j, parent, nullptr, original->name);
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
    // Active state, tag and layer are written only when they differ from the values compared here,
    // so an absent entry stands for those defaults.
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
        // The transform is already described by position, rotation and scale above.
        if (dynamic_cast<Transform*>(c.get())) continue;
        const ComponentType* info = ComponentRegistry::FindFor(c.get());
        if (!info) continue;
        Json cj = WriteFields(*info->fields, c.get(), ctx);
        // Set after the fields, so a field that is itself called "type" cannot hide the registered
        // name needed for loading.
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

// The root must not be null. It is the only root in the context, so handles to objects outside its
// tree are written as null.
Json Serialize(GameObject* root) {
    SaveContext ctx;
    ctx.AddRoot(root);
    return SerializeObject(root, ctx);
}

bool LoadSceneContent(const Json& doc, Scene& scene) {
    // A document that is not an object yields the end iterator, so the next test covers both that
    // and a missing list.
    auto objs = doc.is_object() ? doc.find("objects") : doc.end();
    if (objs == doc.end() || !objs->is_array()) {
        EngineLog::Error("Scene '" + scene.name + "' has no \"objects\" list");
        return false;
    }
    // One context serves the whole scene, so objects[0] can refer to something under objects[3]
    // although that is built later.
    LoadContext ctx;
    std::vector<GameObject*> roots;
    const std::string file = scene.path.empty() ? scene.name : scene.path;
    for (size_t i = 0; i < objs->size(); ++i) {
        GameObject* go = nullptr;
        // Caught per object, so one failure does not stop the rest of the scene from loading.
        // Failed objects do not change the result, which is true once the list itself is found.
        try {
            go = BuildObject((*objs)[i], nullptr, &scene, ctx, 0,
                             Where{file, "objects[" + std::to_string(i) + "]"});
        } catch (const std::exception& e) {
            EngineLog::Error("Data file '" + file + "': objects[" + std::to_string(i) + "]: " + e.what());
        }
        if (go) {
            roots.push_back(go);
            ctx.AddRoot(go);
        }
    }
    ctx.Resolve();
    for (GameObject* r : roots)
        if (Object::IsAlive(r)) World::Current().ActivateTree(r);
    return true;
}

bool LoadSceneFile(const std::string& path, Scene& scene) {
    Json doc;
    // Scene paths come from the game's build list, not from data, so an absolute one (tests) is taken as is.
    const std::string file = !path.empty() && path[0] == '/' ? path : ContentPath(path);
    // An empty path means ContentPath refused it and has already logged the reason.
    if (file.empty() || !ReadJsonFile(file, doc)) return false;
    return LoadSceneContent(doc, scene);
}

void InstallSceneLoader() {
    SceneManager::SetContentLoader(&LoadSceneFile);
}

}  // namespace Engine
