/*
 * Exercises the audio back end on two paths: OpenAL Soft running on its null driver, and the
 * fallback taken when no driver can be opened. The device is driven first by direct voice calls,
 * then through an AudioSource and the frame loop. OpenAL Soft picks its driver from the
 * environment when it starts, so the variable must be set before a process opens its first device.
 * That is why the fallback case runs in a child process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

// The real OpenAL Soft path, on its null output driver: a device opens on any machine, with no sound
// hardware.
namespace {

// Builds a sawtooth: samples climb by 400 from -10000 to 9600 and start over every 50 samples,
// which at 22050 Hz gives a 441 Hz tone.
std::shared_ptr<AudioClip> ToneClip(float seconds) {
    const int rate = 22050;
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
    return std::make_shared<AudioClip>("tone", 1, rate, std::move(pcm));
}

class OpenALTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        // Read once, when OpenAL Soft first starts in this process.
        setenv("ALSOFT_DRIVERS", "null", 1);
        RuntimeTest::SetUp();
    }
};

TEST_F(OpenALTest, NullDriverOpensARealDevice) {
    auto device = OpenALAudioBackend::Open();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsDevice());
    auto clip = ToneClip(5.0f);
    VoiceId voice = device->CreateVoice();
    ASSERT_NE(voice, 0u);
    // The voice gets a raw pointer, so the test has to hold the clip for as long as the voice uses
    // it.
    device->SetClip(voice, clip.get());
    device->SetGain(voice, 0.5f);
    device->SetSpatial(voice, true, {1, 2, 3});
    device->Play(voice, 0.5f);
    EXPECT_TRUE(device->IsVoicePlaying(voice));
    device->Pause(voice);
    EXPECT_FALSE(device->IsVoicePlaying(voice));
    device->Play(voice, 0);
    device->Stop(voice);
    EXPECT_FALSE(device->IsVoicePlaying(voice));
    // OpenAL refuses to delete a buffer still attached to a source, so the clip is detached before
    // it is freed below.
    device->SetClip(voice, nullptr);
    device->DestroyVoice(voice);
    clip.reset();  // frees the clip's device buffer while the device lives
}

TEST_F(OpenALTest, SourcesPlayThroughTheDevice) {
    auto& audio = runtime->GetOrAddSystem<AudioSystem>(AudioSystem::CreateBackend(true));
    // Stops here on the null back end, which could otherwise let the rest pass without touching
    // OpenAL.
    ASSERT_TRUE(audio.backend().IsDevice());
    GameObject::Create("Camera")->AddComponent<AudioListener>();
    GameObject* speaker = GameObject::Create("Speaker");
    auto* source = speaker->AddComponent<AudioSource>();
    source->spatialBlend = 1;
    source->loop = true;
    source->SetClip(ToneClip(2.0f));
    source->Play();
    Frames(3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(audio.backend().IsVoicePlaying(source->voice()));
    source->PlayOneShot(ToneClip(0.1f));
    source->Pause();
    EXPECT_FALSE(audio.backend().IsVoicePlaying(source->voice()));
    source->Play();
    EXPECT_TRUE(audio.backend().IsVoicePlaying(source->voice()));
    Object::Destroy(speaker);
    Frames(1);
}

TEST(OpenALFallback, NoDeviceMeansTheNullBackEnd) {
    // In a fresh process, so this driver list is the one OpenAL Soft starts with.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 needs both the null back end and its log message.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            ScopedLogCapture capture;
            auto backend = AudioSystem::CreateBackend(true);
            const bool fellBack =
                dynamic_cast<NullAudioBackend*>(backend.get()) && capture.Contains("null back end");
            std::exit(fellBack ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
