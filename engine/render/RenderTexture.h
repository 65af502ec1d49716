#pragma once

#include <cstdint>
#include <memory>

namespace Engine {

// An off-screen colour and depth target a camera draws into (model views, picture-in-picture). Its pixels
// live on the GPU; read them back with RenderSystem::ReadPixels.
class RenderTexture {
public:
    // Sizes below one pixel become one pixel.
    static std::shared_ptr<RenderTexture> Create(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    void SetSize(int width, int height);

    uint64_t id() const { return id_; }

private:
    RenderTexture(int width, int height);
    int width_, height_;
    uint64_t id_;
};

}  // namespace Engine
