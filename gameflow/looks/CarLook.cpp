/*
 * Dresses a car's simple meshes at Awake: it chooses a paint, tints body and cabin, swaps in
 * shaped meshes and adds lights, trim, windows and wheel details as child parts. Body, cabin and
 * wheels are looked up by path, and a missing one only skips its own section. Part positions
 * derive from the local scale of the meshes, so they follow the car's proportions.
 */
#include "gameflow/looks/CarLook.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "gameflow/looks/LookParts.h"

namespace Keltra::Looks {

TOLVARAN_COMPONENT(CarLook, "CarLook");

namespace {

using Engine::Color;
using Engine::Vector3;

// Shared by all cars whose seed is 0, so their colours depend on the order in which they wake. It
// starts at 1 because 0 means that no seed was given.
int nextSeed = 1;
TOLVARAN_STATIC_RESET(&CarLook::ResetForTesting);

const std::array<Color, 10> kPaints = {{{0.72f, 0.12f, 0.10f},
                                        {0.12f, 0.25f, 0.55f},
                                        {0.88f, 0.88f, 0.86f},
                                        {0.10f, 0.10f, 0.11f},
                                        {0.55f, 0.57f, 0.60f},
                                        {0.15f, 0.42f, 0.25f},
                                        {0.62f, 0.45f, 0.20f},
                                        {0.35f, 0.12f, 0.30f},
                                        {0.20f, 0.55f, 0.70f},
                                        {0.80f, 0.40f, 0.12f}}};
const Color kTaxiYellow{0.96f, 0.78f, 0.08f};
const Color kGlass{0.25f, 0.35f, 0.45f};
const Color kTrim{0.10f, 0.10f, 0.11f};
const Color kRim{0.72f, 0.73f, 0.75f};
const Color kTailLight{0.85f, 0.06f, 0.05f};

// Alpha is left alone; a red of 0.72 scaled by 0.92 becomes about 0.66.
Color Scaled(const Color& c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

}  // namespace

void CarLook::ResetForTesting() {
    nextSeed = 1;
}

void CarLook::Reflect(Engine::Reflector<CarLook>& r) {
    r.Field("paint", &CarLook::paint).Field("seed", &CarLook::seed);
}

// The unsigned products wrap around, and the shifts fold high bits into the low ones, so
// neighbouring seeds do not just step through the palette. A given seed keeps its paint only while
// the palette keeps its length and order.
Color CarLook::PaintForSeed(int seed) {
    uint32_t h = static_cast<uint32_t>(seed) * 2654435761u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return kPaints[h % kPaints.size()];
}

void CarLook::Awake() {
    const bool taxi = paint == "Taxi";
    // A taxi does not advance the counter, so adding one leaves the colours of the other cars as
    // they were.
    paintColor_ = taxi ? kTaxiYellow : PaintForSeed(seed != 0 ? seed : nextSeed++);
    Engine::Transform* car = transform();

    if (Engine::Transform* bodyMesh = car->Find("Body/BodyMesh")) {
        if (auto* r = bodyMesh->gameObject()->GetComponent<Engine::MeshRenderer>())
            r->material.color = paintColor_;
        const Vector3 size = bodyMesh->localScale();
        Engine::Transform* body = bodyMesh->parent();
        // A body 4 long gives -2.01 and 2.01, so a part 0.02 thick spans 2.00 to 2.02 and sits on
        // the surface instead of inside it.
        const float back = -size.z * 0.5f - 0.01f, front = size.z * 0.5f + 0.01f;
        for (float side : {-1.0f, 1.0f})
            Parts::Solid(body, side < 0 ? "TaillightL" : "TaillightR", Parts::Shape::Box,
                         {side * (size.x * 0.5f - 0.3f), 0.1f, back}, {0.3f, 0.12f, 0.02f}, kTailLight,
                         false);
        Parts::Solid(body, "RearBumper", Parts::Shape::Box, {0, -size.y * 0.33f, back - 0.01f},
                     {size.x - 0.1f, 0.2f, 0.08f}, kTrim);
        Parts::Solid(body, "Grille", Parts::Shape::Box, {0, 0.05f, front}, {size.x * 0.34f, 0.14f, 0.02f},
                     kTrim);
    }
    if (Engine::Transform* cabinMesh = car->Find("Cabin/CabinMesh")) {
        if (auto* r = cabinMesh->gameObject()->GetComponent<Engine::MeshRenderer>())
            r->material.color = Scaled(paintColor_, 0.92f);
        if (auto* f = cabinMesh->gameObject()->GetComponent<Engine::MeshFilter>())
            f->mesh = Parts::MeshOf(Parts::Shape::Cabin);
        const Vector3 size = cabinMesh->localScale();
        Engine::Transform* cabin = cabinMesh->parent();
        Parts::Solid(cabin, "RearWindow", Parts::Shape::Box, {0, 0, -size.z * 0.5f - 0.01f},
                     {size.x * 0.8f, size.y * 0.72f, 0.02f}, kGlass);
        // For a cabin 0.6 high the sign's centre is at 0.4, so its 0.2 height starts right at the
        // roof, 0.3.
        if (taxi)
            Parts::Solid(cabin, "RoofSign", Parts::Shape::Wedge, {0, size.y * 0.5f + 0.1f, 0},
                         {0.55f, 0.2f, 0.3f}, {1.0f, 0.92f, 0.5f}, false);
    }
    // Each wheel's own renderer is the one the wheel controller moves and the damage paints: it becomes the
    // tyre, and the rim and a spoke bar (so a turning wheel shows it turns) ride on it at its scale.
    if (Engine::Transform* wheels = car->Find("WheelMeshes")) {
        // The new parts become children of each wheel, not of this node, so the list being walked
        // does not change.
        for (Engine::Transform* wheel : wheels->children()) {
            auto* tyre = wheel->gameObject()->GetComponent<Engine::MeshFilter>();
            if (!tyre) continue;
            tyre->mesh = Parts::MeshOf(Parts::Shape::Wheel);
            // Points away from the car's middle. The offsets below are in the wheel's scale: at an
            // x scale of 0.25 the rim moves out by 0.01 and the spoke by 0.02, which keeps the
            // spoke in front.
            const float out = wheel->localPosition().x < 0 ? -1.0f : 1.0f;
            Parts::Solid(wheel, "Rim", Parts::Shape::Wheel, {out * 0.04f, 0, 0}, {1.0f, 0.6f, 0.6f}, kRim);
            Parts::Solid(wheel, "Spoke", Parts::Shape::Box, {out * 0.08f, 0, 0}, {1.0f, 0.12f, 0.5f}, kTrim);
        }
    }
}

}  // namespace Keltra::Looks
