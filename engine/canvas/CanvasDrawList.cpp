/*
 * Turns the frame's graphics into one vertex and index list plus batches. Entries are filtered
 * first, then meshes are built, and only then are vertices read, since building one mesh can
 * change another. Graphics keep their given order, because later ones cover earlier ones, and
 * neighbours with equal draw state share a batch.
 */
#include "engine/canvas/CanvasDrawList.h"

#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/GameObject.h"

namespace Engine {

namespace {
uint8_t Channel(float v) {
    return Color32::ToByte(v);
}
}  // namespace

CanvasDrawList CanvasDrawList::Build(const std::vector<CanvasGraphicEntry>& entries, Vector2Int screenSize) {
    CanvasDrawList list;
    list.screenSize = screenSize;
    std::vector<const CanvasGraphicEntry*> visible;
    for (const CanvasGraphicEntry& e : entries) {
        if (!e.drawn) continue;
        if (e.clipped && (e.clipRect.width <= 0.0f || e.clipRect.height <= 0.0f)) continue;
        // The entry's alpha times the tint's: 0.5 and 0.5 give 0.25, a product that also scales
        // each vertex's alpha below.
        const float alpha = e.alpha * e.graphic->tintColor().a;
        if (alpha <= 0.0f) continue;
        visible.push_back(&e);
    }
    // A glyph atlas may grow while later texts are built, which moves the glyphs of earlier ones; the second
    // round rebuilds just those.
    for (int round = 0; round < 2; ++round)
        for (const CanvasGraphicEntry* e : visible) e->graphic->mesh();

    for (const CanvasGraphicEntry* e : visible) {
        Graphic* g = e->graphic;
        const VertexHelper& mesh = g->mesh();
        if (mesh.currentIndexCount() == 0) continue;
        const Matrix4x4 toCanvas = g->transform()->localToWorldMatrix();
        const Color tint = g->tintColor();
        const float alpha = e->alpha * tint.a;
        // Mesh indices count from the mesh's own first vertex: with 4 vertices already in the
        // list, index 2 becomes 6.
        const uint32_t base = static_cast<uint32_t>(list.vertices.size());
        for (const UIVertex& v : mesh.vertices()) {
            const Vector3 p = toCanvas.MultiplyPoint3x4(v.position);
            const Color c = Color(v.color);
            CanvasVertex cv;
            cv.x = p.x;
            cv.y = p.y;
            cv.u = v.uv0.x;
            cv.v = v.uv0.y;
            cv.r = Channel(c.r * tint.r);
            cv.g = Channel(c.g * tint.g);
            cv.b = Channel(c.b * tint.b);
            cv.a = Channel(c.a * alpha);
            list.vertices.push_back(cv);
        }
        const uint32_t first = static_cast<uint32_t>(list.indices.size());
        for (uint32_t i : mesh.indices()) list.indices.push_back(base + i);
        const uint32_t count = static_cast<uint32_t>(mesh.indices().size());

        std::shared_ptr<CanvasTexture> texture = g->mainTexture();
        const UIMaterial* material = g->material();
        CanvasDrawBatch* last = list.batches.empty() ? nullptr : &list.batches.back();
        // Only the last batch is tried, since joining an earlier one would change the draw order.
        // Clip rectangles matter only when clipping is on.
        if (last && last->texture == texture && last->material == material && last->clipped == e->clipped &&
            (!e->clipped || last->clipRect == e->clipRect)) {
            // The new indices directly follow the batch's own, so a longer count covers them: 6
            // and 6 give 12.
            last->indexCount += count;
            continue;
        }
        CanvasDrawBatch batch;
        batch.texture = std::move(texture);
        batch.material = material;
        batch.clipped = e->clipped;
        batch.clipRect = e->clipRect;
        batch.firstIndex = first;
        batch.indexCount = count;
        list.batches.push_back(std::move(batch));
    }
    return list;
}

}  // namespace Engine
