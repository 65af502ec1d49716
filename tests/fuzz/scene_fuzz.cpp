// Scene and template files: any bytes load with logged errors or not at all, never a throw or a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/data/Template.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Harness& harness = Fuzz::Get();
    Engine::Json doc = Engine::Json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    if (!scene) scene = Engine::GameObject::Create("fuzz-seed")->scene();
    // As a scene, then as a template.
    Engine::LoadSceneContent(doc, *scene);
    if (auto t = Engine::Template::FromJson(doc, "fuzz")) Engine::Instantiate(*t);
    // Everything built goes again, so memory stays flat over millions of inputs.
    const std::vector<Engine::GameObject*> roots = scene->GetRootGameObjects();
    for (Engine::GameObject* root : roots)
        if (root->name != "fuzz-seed") Engine::Object::Destroy(root);
    harness.runtime->RunFrames(1);
    return 0;
}
