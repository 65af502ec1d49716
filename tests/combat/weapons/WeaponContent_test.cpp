/*
 * Checks weapon content as JSON read from disk, without loading a scene. One test takes the build
 * list from the start-up source and asks that each scene raising GameSceneLoaded carries a
 * WeaponManager. The other gathers the first words of collider material names and asks that the
 * Setup scene pools a matching hit effect. Minimum counts and a known word make a search that
 * finds nothing fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/data/Reflect.h"
#include "engine/data/Template.h"

namespace {

using Engine::Json;

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    // A file that cannot be opened gives null and one that does not parse gives a discarded value,
    // without an exception. Neither is an object or array, so the is_object check fails and
    // CollectSurfaces adds nothing.
    return in ? Json::parse(in, nullptr, false) : Json();
}

// The scenes of the game's build list, read from the start-up code that sets it.
std::vector<std::pair<std::string, std::string>> BuildList() {
    std::ifstream in(std::filesystem::path(TOLVARAN_CONTENT_DIR) / ".." / "app" / "GameSetup.cpp");
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::vector<std::pair<std::string, std::string>> scenes;
    // Matches a row such as {"Harbor", "scenes/Harbor.json"}, with one space after the comma and
    // only word characters in both names. Rows in the start-up code must keep this form to be
    // seen.
    const std::regex row(R"re(\{"(\w+)", "(scenes/\w+\.json)")re");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), row); it != std::sregex_iterator();
         ++it)
        scenes.emplace_back((*it)[1], (*it)[2]);
    return scenes;
}

bool HasComponent(const Json& object, const std::string& type) {
    // An object can name a template instead of listing components, so a template called the same
    // as the component counts too. Children are not searched.
    if (auto t = object.find("template");
        t != object.end() && t->is_string() && t->get<std::string>() == type)
        return true;
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (const Json& c : *comps)
            if (c.value("type", "") == type) return true;
    return false;
}

bool RaisesGameSceneLoaded(const Json& object) {
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (const Json& c : *comps)
            if (c.value("type", "") == "StartEventCaller" && c.value("eventName", "") == "GameSceneLoaded")
                return true;
    return false;
}

// Every collider material name below a JSON value.
void CollectSurfaces(const Json& j, std::set<std::string>& words) {
    if (j.is_object()) {
        // A material counts only beside a type containing "Collider", so one on a renderer is
        // passed over.
        if (auto m = j.find("material"); m != j.end() && m->is_object() && m->contains("name") &&
                                         j.value("type", "").find("Collider") != std::string::npos) {
            const std::string name = (*m)["name"].get<std::string>();
            // "Metal (Instance)" gives "Metal". With no space, find returns npos and substr keeps
            // the whole name.
            words.insert(name.empty() ? "Default" : name.substr(0, name.find(' ')));
        }
        for (const auto& [key, value] : j.items()) CollectSurfaces(value, words);
    } else if (j.is_array()) {
        for (const Json& e : j) CollectSurfaces(e, words);
    }
}

TEST(WeaponContentTest, EveryGameSceneOfTheBuildListHasTheRoster) {
    const auto scenes = BuildList();
    ASSERT_GE(scenes.size(), 6u);
    int gameScenes = 0;
    for (const auto& [name, file] : scenes) {
        const Json scene = ReadJson(Engine::ContentPath(file));
        ASSERT_TRUE(scene.is_object()) << file;
        bool isGame = false, hasRoster = false;
        for (const Json& object : scene["objects"]) {
            isGame = isGame || RaisesGameSceneLoaded(object);
            hasRoster = hasRoster || HasComponent(object, "WeaponManager");
        }
        if (!isGame) continue;
        ++gameScenes;
        EXPECT_TRUE(hasRoster) << name << " has no WeaponManager";
    }
    // Without this, a renamed event would leave no scene to check and the test would still pass.
    EXPECT_GE(gameScenes, 6);
    const Json roster = ReadJson(Engine::ContentPath("templates/WeaponManager.json"));
    EXPECT_EQ(roster["components"][0]["allWeapons"],
              Json::array({"Fists", "Pistol", "Rifle", "Shotgun", "Launcher"}));
}

TEST(WeaponContentTest, EverySurfaceOfTheContentHasAPooledHitEffect) {
    std::set<std::string> words{"Default"};
    for (const char* folder : {"templates", "scenes"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Engine::ContentPath(folder)))
            if (entry.path().extension() == ".json") CollectSurfaces(ReadJson(entry.path().string()), words);
    ASSERT_TRUE(words.count("Metal"));
    std::set<std::string> pooled;
    const Json setup = ReadJson(Engine::ContentPath("scenes/Setup.json"));
    for (const Json& object : setup["objects"]) {
        // A std::function rather than auto, since the lambda calls itself to go down through the
        // children.
        std::function<void(const Json&)> visit = [&](const Json& o) {
            for (const Json& c : o.value("components", Json::array()))
                if (c.value("type", "") == "PoolManager")
                    for (const Json& p : c["defaultPooledObjects"]) {
                        pooled.insert(p["name"].get<std::string>());
                        EXPECT_TRUE(Engine::Templates::Get(p["objectPrefab"].get<std::string>())) << p.dump();
                    }
            for (const Json& child : o.value("children", Json::array())) visit(child);
        };
        visit(object);
    }
    // The suffix has to match the one HitEffectName adds, as in "Metal" to "Metalhit".
    for (const std::string& word : words)
        EXPECT_TRUE(pooled.count(word + "hit")) << word + "hit is not pooled";
}

}  // namespace
