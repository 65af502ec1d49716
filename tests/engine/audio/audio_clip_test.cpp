/*
 * Covers audio clips from raw bytes to use in a scene. WAVE images from MakeWav check the decoder,
 * which turns the accepted encodings into 16-bit samples and answers others with null and a log
 * line. Further tests load from disk and fetch by key, where AudioClip::Get asks a replaceable
 * resolver and remembers the answer. The last ones check the generated game sounds and an
 * AudioSource that names its clip by key in a template.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/data/Template.h"
#include "tests/engine/audio/WavBytes.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;
using AudioTest::MakeWav;
using AudioTest::WavFormat;

namespace {

TEST(AudioClipWav, ReadsEveryPlayableEncoding) {
    struct Case {
        const char* what;
        WavFormat format;
    };
    // Each entry states only what differs from WavFormat's defaults, which are 16-bit mono PCM at
    // 8000 Hz for one second.
    const std::vector<Case> cases = {
        {"8-bit mono", {.bits = 8}},
        {"16-bit mono", {}},
        {"16-bit stereo at 44.1 kHz", {.channels = 2, .rate = 44100, .frames = 22050}},
        {"24-bit", {.bits = 24, .frames = 4000}},
        {"32-bit integer", {.bits = 32}},
        {"32-bit float", {.format = 3, .bits = 32}},
        {"extensible 16-bit", {.format = 0xFFFE}},
        {"extensible float", {.format = 0xFFFE, .bits = 32, .subFormat = 3}},
        {"with a padded chunk before the data", {.extraChunk = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = AudioClip::FromWavBytes(MakeWav(c.format, 0.5), "test");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), c.format.channels);
        EXPECT_EQ(clip->frequency(), static_cast<int>(c.format.rate));
        EXPECT_EQ(clip->samples(), static_cast<int>(c.format.frames));
        EXPECT_FLOAT_EQ(clip->length(),
                        static_cast<float>(c.format.frames) / static_cast<float>(c.format.rate));
        // Half of full scale comes out as half of the 16-bit range whatever the encoding.
        EXPECT_NEAR(clip->data()[0], 16383, 300);
        // In stereo this is the second channel of the first frame, in mono the second frame;
        // MakeWav leaves both silent.
        EXPECT_EQ(clip->data()[1], 0);
    }
}

TEST(AudioClipWav, RejectsWhatItCannotPlayWithALogLine) {
    struct Case {
        // Used twice: as the trace label and as text the log line must contain.
        const char* why;
        WavFormat format;
    };
    // The truncated case declares ten bytes more than the file holds. For the encodings, the
    // pairing matters: format 3 is playable at 32 bits but not at 16.
    const std::vector<Case> cases = {
        {"no format chunk", {.withFormat = false}},
        {"no data chunk", {.withData = false}},
        {"data chunk is truncated", {.dataSizeAdjust = 10}},
        {"3 channels", {.channels = 3}},
        {"unsupported encoding", {.bits = 12}},
        {"unsupported encoding", {.format = 3, .bits = 16}},
        {"unsupported encoding", {.format = 2}},
        {"sample rate", {.rate = 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A new capture for each case keeps an earlier case's message from satisfying this one's
        // check.
        ScopedLogCapture capture;
        EXPECT_EQ(AudioClip::FromWavBytes(MakeWav(c.format), "broken"), nullptr);
        EXPECT_TRUE(capture.Contains(c.why));
        EXPECT_TRUE(capture.Contains("broken"));
    }
    ScopedLogCapture capture;
    // Six bytes end before the RIFF size field is complete, so the reader has to check the length
    // before it reads the header.
    EXPECT_EQ(AudioClip::FromWavBytes({'R', 'I', 'F', 'F', 0, 0}, "tiny"), nullptr);
    EXPECT_TRUE(capture.Contains("not a RIFF/WAVE file"));
}

TEST(AudioClipWav, ShorterDeclaredDataReadsOnlyWholeDeclaredFrames) {
    // 100 mono 16-bit frames take 200 bytes; declaring 51 fewer leaves 149, an odd number that
    // cuts a frame in half.
    auto clip = AudioClip::FromWavBytes(MakeWav({.frames = 100, .dataSizeAdjust = -51}), "short");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 74);  // 149 declared bytes hold 74 whole 16-bit frames
}

TEST(AudioClipFiles, MissingFileGivesNull) {
    ScopedLogCapture capture;
    EXPECT_EQ(AudioClip::LoadWav("/nonexistent/sound.wav"), nullptr);
    EXPECT_TRUE(capture.Contains("/nonexistent/sound.wav"));
}

TEST(AudioClipFiles, LoadsFromDiskNamedAfterTheFile) {
    TestSupport::TempDir dir;
    const auto bytes = MakeWav({.rate = 11025, .frames = 11025});
    const std::string path = dir.str() + "/door.wav";
    // Binary mode keeps the bytes unchanged, and the temporary stream is closed at the end of the
    // statement, before LoadWav opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    auto clip = AudioClip::LoadWav(path);
    ASSERT_NE(clip, nullptr);
    // The clip's name is the file name without folder or extension.
    EXPECT_EQ(clip->name(), "door");
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
}

TEST(AudioClipFiles, ResolverIsAskedOncePerKey) {
    int asked = 0;
    AudioClip::SetResolver([&](const std::string& key) {
        ++asked;
        // 800 samples at 8000 Hz make the 0.1 s checked below.
        return std::make_shared<AudioClip>(key, 1, 8000, std::vector<int16_t>(800));
    });
    auto a = AudioClip::Get("sounds/anything");
    // The second Get must return the clip the first one produced, without asking the resolver
    // again.
    auto b = AudioClip::Get("sounds/anything");
    EXPECT_EQ(a, b);
    EXPECT_EQ(asked, 1);
    EXPECT_FLOAT_EQ(a->length(), 0.1f);
    // The resolver outlives this test and its lambda refers to the local `asked`, so it has to be
    // removed before the test returns.
    AudioClip::SetResolver(nullptr);
}

// The generator in tools/sounds runs as part of the build; these are the clips the game's data refers to.
TEST(GeneratedSounds, EveryClipLoadsWithItsLength) {
    struct Expect {
        const char* key;
        float minLength, maxLength;
    };
    // Lengths are in seconds. Equal bounds, as for engine_car, demand an exact length; the others
    // allow a range.
    const std::vector<Expect> sounds = {
        {"sounds/engine_car", 2.0f, 2.0f},      {"sounds/engine_helicopter", 1.5f, 2.5f},
        {"sounds/engine_jetpack", 1.5f, 2.5f},  {"sounds/fire_loop", 1.5f, 2.5f},
        {"sounds/shot_pistol", 0.1f, 1.0f},     {"sounds/shot_rifle", 0.1f, 1.0f},
        {"sounds/shot_shotgun", 0.1f, 1.0f},    {"sounds/shot_enemy", 0.1f, 1.0f},
        {"sounds/reload", 0.2f, 1.0f},          {"sounds/explosion", 1.0f, 4.0f},
        {"sounds/car_crash", 0.3f, 2.0f},       {"sounds/footstep_0", 0.05f, 0.5f},
        {"sounds/footstep_1", 0.05f, 0.5f},     {"sounds/footstep_2", 0.05f, 0.5f},
        {"sounds/footstep_3", 0.05f, 0.5f},     {"sounds/ui_click", 0.02f, 0.5f},
        {"sounds/ui_confirm", 0.05f, 0.5f},     {"sounds/ui_back", 0.05f, 0.5f},
        {"sounds/pickup", 0.1f, 1.0f},          {"sounds/snack", 0.3f, 2.0f},
        {"sounds/music_menu_0", 25.0f, 60.0f},  {"sounds/music_menu_1", 25.0f, 60.0f},
        {"sounds/music_radio_0", 25.0f, 60.0f}, {"sounds/music_radio_1", 25.0f, 60.0f},
        {"sounds/music_radio_2", 25.0f, 60.0f},
    };
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.key);
        auto clip = AudioClip::Get(s.key);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->length(), s.minLength);
        EXPECT_LE(clip->length(), s.maxLength);
        int peak = 0;
        // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
        for (int16_t v : clip->data()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // Of a possible 32768, so a clip that is merely very quiet fails as well.
        EXPECT_GT(peak, 20000) << "not silent";
    }
}

// Adds nothing to the base; it gives these tests their own suite name on a running runtime.
class AudioSourceData : public TestSupport::RuntimeTest {};

TEST_F(AudioSourceData, TemplatesReferenceClipsByKey) {
    auto t = Template::FromJson(Json::parse(R"({"name": "Radio", "components": [
        {"type": "AudioSource", "clip": "sounds/music_radio_0", "volume": 0.5, "loop": true, "playOnAwake": false,
         "spatialBlend": 1, "minDistance": 2, "maxDistance": 50}]})"));
    GameObject* go = Instantiate(*t);
    auto* source = go->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    // The template's key leads to the same shared clip that Get returns, not to a second copy.
    EXPECT_EQ(source->clip(), AudioClip::Get("sounds/music_radio_0"));
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->maxDistance, 50.0f);
    // With playOnAwake false in the JSON, instantiating the object must not start the sound.
    EXPECT_FALSE(source->isPlaying());
    // Serializing writes the key back, so the clip reference survives a round trip.
    EXPECT_EQ(Serialize(go)["components"][0]["clip"], "sounds/music_radio_0");
}

}  // namespace
