#pragma once

#include <memory>

#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace Engine::MeshShapes {

// Closed solids for models built in code, each centred on the origin with flat faces where edges are
// sharp. Every call builds a fresh mesh; callers that repeat a shape keep one and share it, so renderers
// of the same shape and material batch together.

// A box one unit high whose bottom face is `bottom` (x by z) and top face `top` wide: limbs, torsos, car
// cabins and roofs that narrow upwards.
std::shared_ptr<Mesh> TaperedBox(float bottomX, float bottomZ, float topX, float topZ);

// A cylinder of diameter 1 and length 1 along X with `segments` sides: wheels, rims, barrels.
std::shared_ptr<Mesh> CylinderX(int segments);

// A box one unit each way whose top is cut by a slope from full height at -Z to `frontHeight` (0..1) at
// +Z: windscreens, bonnets and noses.
std::shared_ptr<Mesh> Wedge(float frontHeight);

}  // namespace Engine::MeshShapes
