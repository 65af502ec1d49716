#pragma once

namespace Engine::MeshShaders {

// Every mesh draw takes its transform and colour per instance (attributes 3 to 10), so one renderer and a
// batch of a thousand go through the same program and give the same pixels.
//   0 position, 1 normal, 2 uv; 3-6 model matrix columns; 7-9 normal matrix columns; 10 colour.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Position only, colour passed through: the shadow map's depth pass and the id pass of probes.
extern const char* const kFlatVertex;
extern const char* const kDepthFragment;
extern const char* const kIdFragment;

}  // namespace Engine::MeshShaders
