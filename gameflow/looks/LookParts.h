#pragma once

#include <memory>
#include <string>

#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace Keltra::Looks::Parts {

// The shapes models are built from, each one shared mesh (so parts of a shape and material batch).
enum class Shape { Box, Limb, Ball, Disc, Torso, Wheel, Wedge, Cabin };

const std::shared_ptr<Engine::Mesh>& MeshOf(Shape shape);

// The child `name` of `parent`, made at `localPosition` when missing (an existing one stays where it is), on
// `layer`. Building twice over the same objects (a copy of a built model) makes nothing new.
Engine::Transform* Bone(Engine::Transform* parent, const std::string& name,
                        const Engine::Vector3& localPosition, int layer);

// A drawn part under `parent`: its mesh, place, size and colour, set again when the part exists already.
// The colour goes on a white material as the renderer's own tint, so parts of one shape stay one batch
// whatever their colours. Returns 1 (the renderer it adds), for counting.
int Solid(Engine::Transform* parent, const std::string& name, Shape shape,
          const Engine::Vector3& localPosition, const Engine::Vector3& scale, const Engine::Color& color,
          bool lit = true);

}  // namespace Keltra::Looks::Parts
