/*
 * Turns WAV data into 16-bit clips and shares them by key. Get looks in the cache, then asks the
 * installed resolver or DefaultResolve, which reads a file through LoadWav and decodes it in
 * FromWavBytes. Decoding throws inside and catches at its own edge, so callers see a clip or null,
 * never a parse exception. The cache and resolver share one mutex, while clip ids come from an
 * atomic counter, so clips can be made on several threads.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"
#include "engine/data/Template.h"

namespace Engine {

namespace {
std::atomic<uint64_t> nextClipId{1};
}

// Channels and frequency are raised to at least 1 because samples() and length() divide by them.
// Ids start at 1 and are not reused when a clip is freed.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : name_(std::move(name)),
      channels_(std::max(1, channels)),
      frequency_(std::max(1, frequency)),
      data_(std::move(samples)),
      id_(nextClipId++) {}

AudioClip::~AudioClip() {
    // Members are destroyed after this body, so the id and samples still exist while the back ends
    // let go of the clip.
    AudioBackend::NotifyClipFreed(id_);
}

namespace {

// Built byte by byte, so little-endian file data reads the same on any host and at any alignment:
// bytes 34 12 give 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

[[noreturn]] void Bad(const std::string& why) {
    throw std::runtime_error(why);
}

// Reads one sample of a format FromWavBytes has already accepted; the default case is therefore
// 32-bit PCM. Wider integers keep only their top 16 bits.
int16_t ToPcm16(const uint8_t* p, uint16_t format, int bits) {
    if (format == kFormatFloat) {
        float f;
        uint32_t u = U32(p);
        std::memcpy(&f, &u, sizeof f);
        if (!std::isfinite(f)) f = 0;
        // Clamping first keeps loud samples from wrapping: 1.5 becomes 32767 and 0.5 becomes
        // 16384.
        return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128, so 128 maps to 0, 0 to -32768
            // and 255 to 32512.
            return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16:
            return static_cast<int16_t>(U16(p));
        case 24:
            return static_cast<int16_t>(U16(p + 1));
        default:
            return static_cast<int16_t>(U16(p + 2));
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(const std::vector<uint8_t>& bytes,
                                                   const std::string& name) {
    try {
        const size_t n = bytes.size();
        const uint8_t* b = bytes.data();
        if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
            Bad("not a RIFF/WAVE file");
        bool haveFormat = false;
        uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
        uint32_t rate = 0;
        const uint8_t* data = nullptr;
        size_t dataSize = 0;
        size_t pos = 12;
        while (pos + 8 <= n) {
            const uint8_t* chunk = b + pos;
            const size_t size = U32(chunk + 4);
            const size_t body = pos + 8;
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                if (size < 16 || body + size > n) Bad("format chunk is truncated");
                format = U16(b + body);
                channels = U16(b + body + 2);
                rate = U32(b + body + 4);
                blockAlign = U16(b + body + 12);
                bits = U16(b + body + 14);
                if (format == kFormatExtensible) {
                    if (size < 40) Bad("extensible format chunk is truncated");
                    // The extensible layout keeps the real encoding in the first two bytes of its
                    // sub-format GUID, 24 bytes into the chunk.
                    format = U16(b + body + 24);
                }
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (body + size > n) Bad("data chunk is truncated");
                data = b + body;
                dataSize = size;
            }
            // Chunks are padded to an even size, so a 5-byte body advances by 6. Chunks of other
            // kinds are skipped, and one reaching past the end just ends the loop.
            pos = body + size + (size & 1);
        }
        if (!haveFormat) Bad("no format chunk");
        if (!data) Bad("no data chunk");
        if (channels < 1 || channels > 2) Bad(std::to_string(channels) + " channels (mono or stereo only)");
        if (rate < 1000 || rate > 384000) Bad("sample rate " + std::to_string(rate));
        const bool pcmOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        const bool floatOk = format == kFormatFloat && bits == 32;
        if (!pcmOk && !floatOk)
            Bad("unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits)");
        const int bytesPerSample = bits / 8;
        // The accepted bit depths are whole bytes, so 24-bit stereo must have blocks of 6. This
        // also rules out a zero divisor below.
        if (blockAlign != channels * bytesPerSample) Bad("block size does not match the format");

        // A trailing partial frame is dropped: 10 data bytes of 16-bit stereo give 2 frames, or 4
        // samples.
        const size_t frames = dataSize / blockAlign;
        std::vector<int16_t> pcm(frames * channels);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = ToPcm16(data + i * bytesPerSample, format, bits);
        return std::make_shared<AudioClip>(name, channels, static_cast<int>(rate), std::move(pcm));
    } catch (const std::exception& e) {
        EngineLog::Error("Sound '" + name + "' cannot be read: " + e.what());
        return nullptr;
    }
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, const std::string& name) {
    const std::string clipName = name.empty() ? std::filesystem::path(path).stem().string() : name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        EngineLog::Error("Sound file not found: " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromWavBytes(bytes, clipName);
}

namespace {
struct ClipCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AudioClip>> cache;
    AudioClip::Resolver resolver;
};
ClipCache& Cache() {
    static ClipCache c;
    return c;
}

std::shared_ptr<AudioClip> DefaultResolve(const std::string& key) {
    // Generated sounds live in the build folder; hand-made ones may sit in the content folder.
    const std::string generated = std::string(TOLVARAN_BUILD_DIR) + "/content/" + key + ".wav";
    // With an error code, a failed check counts as not found instead of throwing.
    std::error_code ec;
    // The key becomes the clip's name, which is what JsonCodec writes out, so a saved reference
    // resolves again.
    if (std::filesystem::exists(generated, ec)) return AudioClip::LoadWav(generated, key);
    return AudioClip::LoadWav(ContentPath(key + ".wav"), key);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Get(const std::string& key) {
    auto& c = Cache();
    Resolver resolver;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.cache.find(key); it != c.cache.end()) return it->second;
        resolver = c.resolver;
    }
    // Runs unlocked, so a slow load does not hold up other lookups and a resolver may itself call
    // Get. A null result is not cached, so the next Get tries again.
    auto clip = resolver ? resolver(key) : DefaultResolve(key);
    if (clip) {
        std::lock_guard lock(c.mutex);
        c.cache[key] = clip;
    }
    return clip;
}

void AudioClip::SetResolver(Resolver resolver) {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.resolver = std::move(resolver);
    // Cached clips came from the previous resolver. Those still in use live on through their other
    // owners.
    c.cache.clear();
}

void AudioClip::ClearCache() {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.cache.clear();
}

}  // namespace Engine
