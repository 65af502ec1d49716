#pragma once

// The renderer's private parts, shared by its source files.

#include <cstdint>
#include <vector>

#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

struct RenderSystem::Targets {
    GlDevice::Target frame;  // what the window shows, at output size
    GlDevice::Target scene;  // the 3D view at the quality level's render scale, when below 1
    GlDevice::Target probe;  // the id pass of probes, at output size
};

// A run of items drawn together: same mesh, texture, lit flag and winding.
struct RenderSystem::Batch {
    const Item* head;
    int first;
    int count;
    bool mirrored;
};

// The per-instance data of the pass being drawn.
struct RenderSystem::Instances {
    struct Keyed {
        uint64_t mesh;
        const void* texture;
        bool lit;
        bool mirrored;
        const Item* item;
    };
    std::vector<GlDevice::Instance> list;
    std::vector<Keyed> keyed;
};

}  // namespace Engine
