#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Signal.h"

namespace Engine {

class GameObject;

class Scene {
public:
    int buildIndex = -1;
    std::string name;
    std::string path;
    bool isLoaded = false;
    int handle = 0;

    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    bool IsValid() const { return handle != 0; }

private:
    friend class World;
    friend class Transform;
    friend class GameObject;
    friend class SceneManager;
    std::vector<GameObject*> roots_;
};

// Progress of a scene load. Progress holds at 0.9 while allowSceneActivation is false.
class AsyncOperation {
public:
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    std::vector<std::function<void(AsyncOperation&)>> completed;
};

// co_await a load (or any operation) inside a routine: resumes once it is done.
inline PredicateWait operator co_await(std::shared_ptr<AsyncOperation> op) {
    return WaitUntil([op] { return !op || op->isDone; });
}

enum class LoadSceneMode { Single, Additive };

// One entry of the build list: the scene's content comes from a data file or a builder function.
struct SceneInfo {
    std::string name;
    std::string path;                     // data file (JSON), relative to the content folder or absolute
    std::function<void(Scene&)> builder;  // builds the content in code (tests); used when set
};

class SceneManager {
public:
    static void SetBuildList(std::vector<SceneInfo> scenes);
    static void AddToBuildList(SceneInfo scene);
    static int sceneCountInBuildSettings();
    static const SceneInfo* GetBuildEntry(int index);
    static int GetBuildIndexByName(const std::string& name);

    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the start of the next frame, like the asynchronous form with activation allowed.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(const std::string& name);
    static int sceneCount();
    static Scene* GetSceneAt(int i);

    // Raised after a scene has been activated.
    static Signal<Scene*, LoadSceneMode>& sceneLoaded();
    static Signal<Scene*>& sceneUnloaded();

    // Builds a scene's objects from its data file; set by the data layer.
    using ContentLoader = std::function<bool(const std::string& path, Scene& scene)>;
    static void SetContentLoader(ContentLoader loader);
};

}  // namespace Engine
