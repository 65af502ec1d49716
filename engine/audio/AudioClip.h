#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace Engine {

// Decoded sound: interleaved 16-bit PCM, one or two channels. Its length is known from the data alone, so
// code that times music or effects works the same with and without a sound device.
class AudioClip {
public:
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Reads a RIFF/WAVE file (PCM 8, 16, 24 or 32 bits, or 32-bit float; mono or stereo). Null and a log line
    // when the file is missing, malformed or in a format we do not play.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path, const std::string& name = "");
    static std::shared_ptr<AudioClip> FromWavBytes(const std::vector<uint8_t>& bytes,
                                                   const std::string& name);

    // Clips by key ("sounds/shot_pistol"), cached. The default resolver looks for <key>.wav in the build's
    // generated content, then in the content folder; the asset layer may install its catalogue instead.
    using Resolver = std::function<std::shared_ptr<AudioClip>(const std::string& key)>;
    static std::shared_ptr<AudioClip> Get(const std::string& key);
    static void SetResolver(Resolver resolver);
    static void ClearCache();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int samples() const { return static_cast<int>(data_.size() / static_cast<size_t>(channels_)); }
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    const std::vector<int16_t>& data() const { return data_; }
    // Unique for the process's lifetime: back ends key their device buffers by it.
    uint64_t id() const { return id_; }

private:
    std::string name_;
    int channels_;
    int frequency_;
    std::vector<int16_t> data_;
    uint64_t id_;
};

// Clips are referenced from data by key.
template <>
struct JsonCodec<std::shared_ptr<AudioClip>> {
    static void Read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext&) {
        if (j.is_string())
            v = AudioClip::Get(j.get<std::string>());
        else if (j.is_null())
            v.reset();
    }
    static Json Write(const std::shared_ptr<AudioClip>& v, SaveContext&) {
        return v ? Json(v->name()) : Json(nullptr);
    }
};

}  // namespace Engine
