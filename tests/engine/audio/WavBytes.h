/*
 * Builds WAVE files in memory for the audio tests, valid or deliberately broken. A WavFormat
 * describes the file, and MakeWav writes the header, the optional chunks and the samples in order,
 * then fills in the overall size once it is known.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace AudioTest {

struct WavFormat {
    uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t frames = 8000;
    uint16_t subFormat = 1;  // for extensible
    // Turning this or `withData` off leaves out the whole chunk.
    bool withFormat = true;
    bool withData = true;
    bool extraChunk = false;     // an odd-sized chunk before the data, to be skipped
    int32_t dataSizeAdjust = 0;  // declared data size minus the real one
};

// A WAVE file in memory whose samples ramp up from silence; the first frame's first sample is `firstSample`
// of full scale (in [-1, 1]).
inline std::vector<uint8_t> MakeWav(const WavFormat& s, double firstSample = 0.5) {
    std::vector<uint8_t> out;
    // Appends the low `bytes` bytes of the value, lowest first, as WAVE requires: put(8000, 4)
    // gives 40 1F 00 00 in hex.
    auto put = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const int bytesPerSample = s.bits / 8;
    // The defaults give 8000 * 1 * 2 = 16000 bytes.
    const uint32_t dataBytes = s.frames * s.channels * bytesPerSample;
    tag("RIFF");
    put(0, 4);  // patched below
    tag("WAVE");
    if (s.withFormat) {
        tag("fmt ");
        const bool ext = s.format == 0xFFFE;
        // The extensible form adds 24 bytes to the basic 16: a 2-byte size field and the 22 bytes
        // it announces (2 + 4 + 2 + 14).
        put(ext ? 40 : 16, 4);
        put(s.format, 2);
        put(s.channels, 2);
        put(s.rate, 4);
        put(s.rate * s.channels * bytesPerSample, 4);
        put(s.channels * bytesPerSample, 2);
        put(s.bits, 2);
        if (ext) {
            put(22, 2);
            put(s.bits, 2);
            put(0, 4);
            put(s.subFormat, 2);
            for (int i = 0; i < 14; ++i) out.push_back(0);
        }
    }
    if (s.extraChunk) {
        tag("LIST");
        // The declared size leaves out the pad byte, so a reader has to round 3 up to 4 to find
        // the next chunk.
        put(3, 4);
        for (uint8_t c : {'a', 'b', 'c', '\0'}) out.push_back(c);  // three bytes and the pad byte
    }
    if (s.withData) {
        tag("data");
        // Only the declared size is adjusted; the samples written below stay the same.
        put(static_cast<uint32_t>(static_cast<int64_t>(dataBytes) + s.dataSizeAdjust), 4);
        for (uint32_t f = 0; f < s.frames; ++f)
            for (int c = 0; c < s.channels; ++c) {
                // Only the very first sample carries a value; the others are silence.
                const double v = f == 0 && c == 0 ? firstSample : 0.0;
                if (s.format == 3 || (s.format == 0xFFFE && s.subFormat == 3)) {
                    float x = static_cast<float>(v);
                    uint32_t u;
                    static_assert(sizeof u == sizeof x);
                    __builtin_memcpy(&u, &x, 4);
                    put(u, 4);
                } else if (s.bits == 8) {
                    // 8-bit samples are unsigned around 128, so 0.5 becomes 128 + 63 = 191.
                    put(static_cast<uint8_t>(128 + static_cast<int>(v * 127)), 1);
                } else {
                    // Largest positive value for the width: 32767 for 16 bits, so 0.5 becomes
                    // 16383.
                    const int64_t max = (int64_t{1} << (s.bits - 1)) - 1;
                    put(static_cast<uint64_t>(static_cast<int64_t>(v * static_cast<double>(max))),
                        bytesPerSample);
                }
            }
    }
    // The RIFF size does not count the tag and the size field itself, hence the 8.
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
}

}  // namespace AudioTest
