/*
 * Sorts renderers into grid cells by the centre of their bounds, and answers box queries from the
 * cells near the box. Add only queues a renderer; Refresh computes its matrix and bounds and files
 * it, so it must run before a Query can see new or moved objects in place. Entries are owned by
 * one map and referred to by raw pointer everywhere else, so Remove has to clear those lists
 * before it destroys one.
 */
#include "engine/render/VisibilityIndex.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

namespace {

// Floors rather than truncates, so cells do not double up around zero: 40 gives cell 1 and -1
// gives cell -1. The clamp keeps huge coordinates within what an int can hold.
int CellOf(float v) {
    const float c = std::floor(v / VisibilityIndex::kCellSize);
    return static_cast<int>(std::clamp(c, -1.0e9f, 1.0e9f));
}

// Fills the gap with the last element instead of shifting the rest, so list order is not kept.
template <class T>
void EraseOne(std::vector<T*>& v, T* value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

}  // namespace

VisibilityIndex::VisibilityIndex() = default;

// The stored id is checked first because a transform may have been destroyed before the index,
// leaving its pointer dangling.
VisibilityIndex::~VisibilityIndex() {
    for (auto& [r, e] : entries_)
        if (Object::IsAlive(e->transformId)) e->transform->Unwatch();
}

// Puts x in the high 32 bits and z in the low ones. Going through uint32_t stops a negative z from
// spreading its sign into x: (1, -1) gives 0x1FFFFFFFF.
int64_t VisibilityIndex::CellKey(int x, int z) {
    return (static_cast<int64_t>(x) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(z));
}

void VisibilityIndex::Add(MeshRenderer* r) {
    if (entries_.contains(r)) return;
    // Held by unique_ptr so the address stays fixed when the map rehashes; the other lists and
    // query results rely on that.
    auto entry = std::make_unique<Entry>();
    Entry* e = entry.get();
    e->renderer = r;
    e->transform = r->transform();
    e->transformId = e->transform->Id();
    e->transform->Watch();
    entries_.emplace(r, std::move(entry));
    byTransform_[e->transform].push_back(e);
    // Its mesh may be assigned after it is enabled: it is read at the next refresh.
    loose_.push_back(e);
    added_.push_back(e);
}

void VisibilityIndex::Remove(MeshRenderer* r) {
    auto it = entries_.find(r);
    if (it == entries_.end()) return;
    Entry* e = it->second.get();
    // From here each list drops its pointer to the entry before the map frees it.
    Unfile(*e);
    EraseOne(added_, e);
    EraseOne(refile_, e);
    if (auto t = byTransform_.find(e->transform); t != byTransform_.end()) {
        EraseOne(t->second, e);
        if (t->second.empty()) byTransform_.erase(t);
    }
    if (Object::IsAlive(e->transformId)) e->transform->Unwatch();
    entries_.erase(it);
}

// Recomputes the cached values only. The entry stays in its old list until File is called, which
// needs the old cell to find it.
void VisibilityIndex::Update(Entry& e) {
    e.filter = e.renderer->filter();
    const std::shared_ptr<Mesh>* mesh = e.filter ? &e.filter->mesh : nullptr;
    e.mesh = mesh && *mesh ? mesh->get() : nullptr;
    e.meshVersion = e.mesh ? e.mesh->version() : 0;
    e.drawable = e.mesh != nullptr;
    e.model = e.transform->localToWorldMatrix();
    e.bounds = e.drawable ? TransformBounds(e.mesh->bounds(), e.model) : Bounds();
}

// Leaves the entry's loose and cell fields as they were, so the caller must file it again or
// discard it. Empty cells are dropped, which keeps cells_.size() a true count for Query.
void VisibilityIndex::Unfile(Entry& e) {
    if (e.loose) {
        EraseOne(loose_, &e);
        return;
    }
    auto it = cells_.find(e.cell);
    if (it == cells_.end()) return;
    EraseOne(it->second, &e);
    if (it->second.empty()) cells_.erase(it);
}

void VisibilityIndex::File(Entry& e) {
    const bool loose = !e.drawable || e.bounds.extents.x > kCellSize * 0.5f ||
                       e.bounds.extents.z > kCellSize * 0.5f || !std::isfinite(e.bounds.center.x) ||
                       !std::isfinite(e.bounds.center.z);
    const int64_t cell = loose ? 0 : CellKey(CellOf(e.bounds.center.x), CellOf(e.bounds.center.z));
    // Most small moves stay within one cell and end here without touching a list.
    if (loose == e.loose && (loose || cell == e.cell)) return;
    Unfile(e);
    e.loose = loose;
    e.cell = cell;
    if (loose)
        loose_.push_back(&e);
    else
        cells_[cell].push_back(&e);
}

void VisibilityIndex::Refresh() {
    Transform::TakeMovedWatched(moved_);
    for (Transform* t : moved_) {
        auto it = byTransform_.find(t);
        if (it == byTransform_.end()) continue;
        for (Entry* e : it->second) {
            Update(*e);
            File(*e);
        }
    }
    for (Entry* e : added_) {
        Update(*e);
        File(*e);
    }
    added_.clear();
}

// Works by cell and does not test each entry's bounds against the box, so callers get some that
// lie outside it. The pointers stay good until the renderer is removed.
void VisibilityIndex::Query(const Vector3& lo, const Vector3& hi, std::vector<const Entry*>& out) {
    out.clear();
    ++queryStamp_;
    refile_.clear();
    // Entries whose mesh changed since they were filed are brought up to date before they are returned; they
    // move to their new cell after the walk.
    auto take = [&](Entry* e) {
        // The stamp, new for each query, keeps an entry from being returned twice.
        if (e->queryStamp == queryStamp_) return;
        e->queryStamp = queryStamp_;
        MeshFilter* f = e->renderer->filter();
        const Mesh* mesh = f && f->mesh ? f->mesh.get() : nullptr;
        if (f != e->filter || mesh != e->mesh || (mesh && mesh->version() != e->meshVersion)) {
            Update(*e);
            refile_.push_back(e);
        }
        if (e->drawable) out.push_back(e);
    };
    // Loose filing: a filed entry reaches at most half a cell past its own cell.
    const float reach = kCellSize * 0.5f;
    // The box grows by half a cell, 16 units, to catch neighbours that lean into it: x from 10 to
    // 50 becomes -6 to 66, which is cells -1 to 2.
    const int x0 = CellOf(lo.x - reach), x1 = CellOf(hi.x + reach);
    const int z0 = CellOf(lo.z - reach), z1 = CellOf(hi.z + reach);
    // Counted in 64 bits, since clamped cell numbers can make a product far beyond an int.
    const int64_t span = (static_cast<int64_t>(x1) - x0 + 1) * (static_cast<int64_t>(z1) - z0 + 1);
    if (span > static_cast<int64_t>(cells_.size())) {
        // A view wider than the filled cells: walking the cells themselves is cheaper.
        for (auto& [key, list] : cells_) {
            const int x = static_cast<int>(key >> 32), z = static_cast<int>(static_cast<uint32_t>(key));
            if (x < x0 || x > x1 || z < z0 || z > z1) continue;
            for (Entry* e : list) take(e);
        }
    } else {
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                auto it = cells_.find(CellKey(x, z));
                if (it == cells_.end()) continue;
                for (Entry* e : it->second) take(e);
            }
    }
    // A loose entry whose mesh arrives now is filed after the walk, not during it.
    for (std::size_t i = 0; i < loose_.size(); ++i) take(loose_[i]);
    for (Entry* e : refile_) File(*e);
}

}  // namespace Engine
