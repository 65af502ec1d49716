#pragma once
#include <memory>
#include <string>

#include "engine/data/Reflect.h"

namespace Engine {

class Scene;

// A parsed object description: one root object with its components and children.
class Template {
public:
    static std::shared_ptr<Template> FromJson(Json root, std::string key = "");
    // Reads a file; null (and a log line) when it is missing or not valid JSON.
    static std::shared_ptr<Template> LoadFile(const std::string& path);

    const Json& root() const { return root_; }
    const std::string& key() const { return key_; }

private:
    Json root_;
    std::string key_;
};

// Template lookup by key for nested "template" entries and AssetRef fields. The default resolver reads
// content/templates/<key>.json; the asset layer installs its catalogue instead.
class Templates {
public:
    using Resolver = std::function<std::shared_ptr<Template>(const std::string& key)>;
    static std::shared_ptr<Template> Get(const std::string& key);
    static void SetResolver(Resolver resolver);
    static void ClearCache();
};

GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Clones a live object (and its subtree) through its data description.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// The data description of a live object tree (the inverse of Instantiate).
Json Serialize(GameObject* root);

// Builds a scene's objects from {"objects": [...]}; used as the scene manager's content loader.
bool LoadSceneContent(const Json& doc, Scene& scene);
bool LoadSceneFile(const std::string& path, Scene& scene);
// Installs LoadSceneFile as the scene manager's content loader (paths relative to the content folder).
void InstallSceneLoader();

// A path under content/, or under the build folder's content/ when only the build generated that file.
// Content keys and file names come from data files: an absolute path or one that climbs out of the content
// folders is refused with an error line, and the result is empty (so the load fails as for a missing file).
std::string ContentPath(const std::string& relative);
// The same rule for a name relative to another folder (a catalogue's own folder); empty when refused.
std::string ContentPathUnder(const std::string& folder, const std::string& relative);
// The same path under the build folder's content/, where the generators write.
std::string GeneratedContentPath(const std::string& relative);

}  // namespace Engine
