#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Engine {

namespace {
// Clips may be freed from any thread that drops the last reference (an asset worker, say).
std::mutex liveMutex;
std::vector<AudioBackend*>& Live() {
    static std::vector<AudioBackend*> live;
    return live;
}
}  // namespace

AudioBackend::AudioBackend() {
    std::lock_guard lock(liveMutex);
    Live().push_back(this);
}

AudioBackend::~AudioBackend() {
    Detach();
}

void AudioBackend::Detach() {
    std::lock_guard lock(liveMutex);
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void AudioBackend::NotifyClipFreed(uint64_t clipId) {
    std::lock_guard lock(liveMutex);
    for (AudioBackend* b : Live()) b->ReleaseClip(clipId);
}

}  // namespace Engine
