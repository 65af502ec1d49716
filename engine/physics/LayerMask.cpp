/*
 * Keeps one shared table of layer names and translates between names, indices and bit masks. The
 * table is built on first use, and each lookup or rename takes the lock for itself, so a rename
 * can fall between two names of one GetMask call.
 */
#include "engine/physics/LayerMask.h"

#include <array>
#include <mutex>

namespace Engine {

namespace {
struct LayerNames {
    std::mutex mutex;
    std::array<std::string, LayerMask::kLayerCount> names{"Default", "TransparentFX", "Ignore Raycast",
                                                          "",        "Water",         "UI"};
};
LayerNames& Names() {
    static LayerNames n;
    return n;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold an empty string, so an empty name would otherwise match the first of
    // them.
    if (name.empty()) return -1;
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    for (int i = 0; i < kLayerCount; ++i)
        if (n.names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    return n.names[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
    // Unsigned, so that layer 31 can be shifted into the top bit. Layers 0 and 4 give 1 | 16 = 17.
    unsigned mask = 0;
    for (const auto& name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= kLayerCount) return;
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    n.names[layer] = name;
}

}  // namespace Engine
