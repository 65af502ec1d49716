/*
 * Stores shader values in small lists searched by an integer id, which PropertyToID hands out per
 * name for the whole process. Colours and floats sit in separate lists, so one id can hold a value
 * in both.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace Engine {

namespace {
// Replaces the value of an id already listed, so an id appears at most once and lookups can stop
// at the first match.
template <class Entries, class T>
void Set(Entries& entries, int id, const T& value) {
    for (auto& e : entries)
        if (e.id == id) {
            e.value = value;
            return;
        }
    entries.push_back({id, value});
}

template <class Entries, class T>
bool TryGet(const Entries& entries, int id, T& value) {
    for (const auto& e : entries)
        if (e.id == id) {
            value = e.value;
            return true;
        }
    return false;
}
}  // namespace

int MaterialPropertyBlock::PropertyToID(const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, int> ids;
    std::lock_guard lock(mutex);
    // The size is read before the insertion, so the first name gets 1 and the second 2; a known
    // name keeps its id.
    auto [it, inserted] = ids.try_emplace(name, static_cast<int>(ids.size()) + 1);
    return it->second;
}

int MaterialPropertyBlock::ColorId() {
    static const int id = PropertyToID("Color_Param");
    return id;
}

void MaterialPropertyBlock::SetColor(int id, const Color& value) {
    Set(colors_, id, value);
}

void MaterialPropertyBlock::SetFloat(int id, float value) {
    Set(floats_, id, value);
}

bool MaterialPropertyBlock::TryGetColor(int id, Color& value) const {
    return TryGet(colors_, id, value);
}

bool MaterialPropertyBlock::TryGetFloat(int id, float& value) const {
    return TryGet(floats_, id, value);
}

// A missing id reads as Color::clear(); TryGetColor tells that apart from a stored clear colour.
Color MaterialPropertyBlock::GetColor(int id) const {
    Color value = Color::clear();
    TryGetColor(id, value);
    return value;
}

float MaterialPropertyBlock::GetFloat(int id) const {
    float value = 0.0f;
    TryGetFloat(id, value);
    return value;
}

void MaterialPropertyBlock::Clear() {
    colors_.clear();
    floats_.clear();
}

}  // namespace Engine
