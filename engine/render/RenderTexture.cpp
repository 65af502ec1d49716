/*
 * Describes off-screen targets by size and id. Only plain fields change here, with no graphics
 * call, and the id survives SetSize, so it identifies the target across resizes.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <atomic>

namespace Engine {

namespace {
std::atomic<uint64_t> nextRenderTextureId{1};
}  // namespace

RenderTexture::RenderTexture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), id_(nextRenderTextureId++) {}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    return std::shared_ptr<RenderTexture>(new RenderTexture(width, height));
}

void RenderTexture::SetSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

}  // namespace Engine
