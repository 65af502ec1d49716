/*
 * Tests AudioSource, AudioListener and the system that connects them to the back end. The fixture
 * puts a listener and a speaker with a one-second clip in a headless runtime, whose null back end
 * records calls and voice state. Tests change a source or listener, step frames, then compare the
 * component's view with what the back end received. The expected numbers rest on 60 frames to the
 * second, so 30 frames move a clip by 0.5 s.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

// Samples are zero-filled, and only the length matters: 0.25 s gives 2000 samples at 8000 Hz.
std::shared_ptr<AudioClip> SilentClip(const std::string& name, float seconds) {
    const int rate = 8000;
    return std::make_shared<AudioClip>(name, 1, rate,
                                       std::vector<int16_t>(static_cast<size_t>(seconds * rate)));
}

// Headless runtime: the audio system runs on the recording null back end.
class AudioSourceTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The cast gives null if the system runs on some other back end, and the check then ends
        // the set-up before the tests' objects are made.
        backend = dynamic_cast<NullAudioBackend*>(&AudioSystem::Current().backend());
        ASSERT_NE(backend, nullptr);
        listenerObject = GameObject::Create("Camera");
        listener = listenerObject->AddComponent<AudioListener>();
        speaker = GameObject::Create("Speaker");
        source = speaker->AddComponent<AudioSource>();
        source->SetClip(SilentClip("beep", 1.0f));
    }
    const NullAudioBackend::Voice& Voice(VoiceId id) const {
        const auto* v = backend->FindVoice(id);
        EXPECT_NE(v, nullptr);
        // The method returns a reference, so a missing voice needs an object that outlives the
        // call; the expectation above has already failed the test by then.
        static NullAudioBackend::Voice none;
        return v ? *v : none;
    }

    NullAudioBackend* backend = nullptr;
    GameObject* listenerObject = nullptr;
    AudioListener* listener = nullptr;
    GameObject* speaker = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthThenStops) {
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Voice(source->voice()).clip, "beep");
    EXPECT_EQ(Voice(source->voice()).state, NullAudioBackend::VoiceState::Playing);
    Frames(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    // 61 frames in total, one more than the clip's 60, so rounding in the summed frame times
    // cannot leave it just short of the end.
    Frames(31);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    EXPECT_EQ(Voice(source->voice()).state, NullAudioBackend::VoiceState::Stopped);
    EXPECT_EQ(backend->Count("Play", source->voice()), 1);
}

TEST_F(AudioSourceTest, PitchSetsThePaceOfClipTime) {
    struct Case {
        float pitch;
        int framesUntilDone;  // a one-second clip; -1: never ends
    };
    // Frames needed are 60 / pitch, rounded up: 60 / 1.7 = 35.3 gives 36 and 60 / 0.7 = 85.7 gives
    // 86. At pitch 0 clip time stands still and the source keeps playing.
    for (const Case c : {Case{1.7f, 36}, Case{0.7f, 86}, Case{0.0f, -1}}) {
        SCOPED_TRACE(c.pitch);
        source->pitch = c.pitch;
        source->Play();
        int frames = 0;
        // The limit of 200 ends the loop for pitch 0, which would otherwise not finish.
        while (source->isPlaying() && frames < 200) {
            Frames(1);
            ++frames;
        }
        if (c.framesUntilDone < 0) {
            EXPECT_TRUE(source->isPlaying());
            EXPECT_FLOAT_EQ(source->time(), 0.0f);
        } else {
            EXPECT_EQ(frames, c.framesUntilDone);
        }
        EXPECT_FLOAT_EQ(Voice(source->voice()).pitch, c.pitch);
        // Rewinds the source so that the next pitch starts from zero.
        source->Stop();
    }
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndKeepsPlaying) {
    source->loop = true;
    source->Play();
    // 90 frames are 1.5 s, which wraps to 0.5 s in a one-second clip.
    Frames(90);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    EXPECT_TRUE(Voice(source->voice()).loop);
}

TEST_F(AudioSourceTest, PauseHoldsTimeAndPlayResumes) {
    source->Play();
    Frames(15);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Half a second passes while paused, yet the time stays at the 0.25 s reached before.
    Frames(30);
    EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
    EXPECT_EQ(Voice(source->voice()).state, NullAudioBackend::VoiceState::Paused);
    source->Play();
    // Resuming hands the held position to the back end, so the voice continues where the source's
    // own clock stands.
    EXPECT_NEAR(Voice(source->voice()).offset, 0.25f, 1e-3f);
    Frames(15);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);

    source->Play();
    EXPECT_FLOAT_EQ(source->time(), 0.0f) << "Play while playing starts over";
    Frames(6);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, SetTimeSeeksWhilePlaying) {
    source->Play();
    // From 0.75 s a quarter second remains, which is 15 frames; the 16th is the margin for
    // rounding.
    source->SetTime(0.75f);
    EXPECT_NEAR(Voice(source->voice()).offset, 0.75f, 1e-6f);
    Frames(16);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SoundKeepsItsPaceWhileGameTimeIsPaused) {
    // The smallest positive float brings game time practically to a stop without a scale of zero;
    // the sound must still advance by 0.5 s.
    Time::SetTimeScale(std::numeric_limits<float>::denorm_min());
    source->Play();
    Frames(30);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheClipOnTheirOwnVoices) {
    auto shot = SilentClip("shot", 0.25f);
    source->PlayOneShot(shot, 0.5f);
    // A source counts as playing while a one-shot runs, but its clip time stays at 0 because the
    // clip itself was not started.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->PlayOneShot(shot);
    // Two one-shots, two voices: the source's own voice is not created before the first Play.
    EXPECT_EQ(backend->voiceCount(), 2);
    Frames(16);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(backend->voiceCount(), 0) << "finished one-shots give their voices back";

    source->Play();
    source->PlayOneShot(shot);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // The voice left over is the source's own, which Stop keeps for the next Play.
    EXPECT_EQ(backend->voiceCount(), 1) << "Stop ends the one-shots too";
}

TEST_F(AudioSourceTest, OneShotGainIsScaled) {
    source->volume = 0.8f;
    source->PlayOneShot(SilentClip("shot", 0.5f), 0.5f);
    const auto& calls = backend->calls();
    // Searched from the newest call backwards, since the latest SetGain is the one that matters.
    auto it = std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.op == "SetGain"; });
    ASSERT_NE(it, calls.rend());
    // Source volume times one-shot scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(it->value, 0.4f);
}

TEST_F(AudioSourceTest, DisabledSourcesDoNotPlay) {
    source->SetEnabled(false);
    ScopedLogCapture capture;
    source->Play();
    source->PlayOneShot(SilentClip("shot", 0.25f));
    EXPECT_FALSE(source->isPlaying());
    // Play and PlayOneShot are each refused with their own log line.
    EXPECT_EQ(capture.sink().Count("disabled audio source"), 2);
}

TEST_F(AudioSourceTest, SwitchingOffStopsAndPlayOnAwakeStartsAgain) {
    // The car's engine loop: disabled on pause, enabled again on resume.
    source->loop = true;
    source->playOnAwake = true;
    source->Play();
    Frames(10);
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // Disabling gives the voice back, unlike Stop, which keeps it.
    EXPECT_EQ(backend->voiceCount(), 0);
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    // Enabling again starts from the beginning and does not resume the old position.
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    speaker->SetActive(false);
    EXPECT_FALSE(source->isPlaying());

    // Added while the object is inactive, so playOnAwake can be cleared before activation would
    // start the sound.
    auto* quiet = speaker->AddComponent<AudioSource>();
    quiet->playOnAwake = false;
    quiet->SetClip(SilentClip("quiet", 1));
    speaker->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsAndRewinds) {
    source->Play();
    Frames(10);
    source->SetClip(SilentClip("other", 2));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->Play();
    EXPECT_EQ(Voice(source->voice()).clip, "other");
}

TEST_F(AudioSourceTest, VolumeFadesWithDistanceIn3D) {
    struct Case {
        float blend, distance, expected;
    };
    // In 3D the volume is minDistance / distance, with the distance held between the two limits: 2
    // / 20 = 0.1, full volume inside 2, and 2 / 500 = 0.004 beyond 500. spatialBlend mixes this
    // with full volume: half of 1 plus half of 0.1 is 0.55.
    const std::vector<Case> cases = {
        {1, 0.5f, 1}, {1, 2, 1},         {1, 20, 0.1f}, {1, 5000, 0.004f},  // min 2, max 500
        {0, 20, 1},   {0.5f, 20, 0.55f},
    };
    source->minDistance = 2;
    source->maxDistance = 500;
    source->volume = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.blend) + " at " + std::to_string(c.distance));
        source->spatialBlend = c.blend;
        speaker->transform()->SetPosition({0, 0, c.distance});
        EXPECT_NEAR(source->AudibleVolume(listenerObject->transform()->position()), c.expected, 1e-5f);
    }
    // The back end receives the attenuated gain, and positions only for sounds placed in the world.
    source->spatialBlend = 1;
    speaker->transform()->SetPosition({0, 0, 20});
    source->Play();
    Frames(1);
    EXPECT_NEAR(Voice(source->voice()).gain, 0.1f, 1e-5f);
    EXPECT_TRUE(Voice(source->voice()).spatial);
    EXPECT_FLOAT_EQ(Voice(source->voice()).position.z, 20.0f);
    // The distance halves from 20 to 10, so the gain must rise to 2 / 10 = 0.2 although the source
    // itself did not change.
    listenerObject->transform()->SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_NEAR(Voice(source->voice()).gain, 0.2f, 1e-5f) << "the listener moved closer";
}

TEST_F(AudioSourceTest, OnlyChangesReachTheBackEnd) {
    source->loop = true;
    source->Play();
    // Lets the calls that belong to starting the sound go through before the record is cleared.
    Frames(2);
    backend->ClearCalls();
    Frames(10);
    EXPECT_TRUE(backend->calls().empty());
    source->volume = 0.3f;
    Frames(3);
    EXPECT_EQ(backend->Count("SetGain"), 1);
    // The gain is sent once over three frames, and no other call comes with it.
    EXPECT_EQ(backend->calls().size(), 1u);
}

TEST_F(AudioSourceTest, ListenerFollowsItsObjectAndCarriesTheMasterGain) {
    AudioListener::SetVolume(0.25f);
    listenerObject->transform()->SetPosition({3, 4, 5});
    // A quarter turn about the y axis points the listener's forward vector along +x.
    listenerObject->transform()->SetEulerAngles({0, 90, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    EXPECT_FLOAT_EQ(backend->listener().gain, 0.25f);
    EXPECT_FLOAT_EQ(backend->listener().position.x, 3.0f);
    EXPECT_NEAR(backend->listener().forward.x, 1.0f, 1e-5f);
}

TEST_F(AudioSourceTest, TheLastEnabledListenerIsHeardAndNoneMeansSilence) {
    GameObject* second = GameObject::Create("VehicleCamera");
    second->transform()->SetPosition({100, 0, 0});
    // In place before the component is added, because adding it is what logs the warning.
    ScopedLogCapture capture;
    auto* other = second->AddComponent<AudioListener>();
    EXPECT_TRUE(capture.Contains("2 audio listeners"));
    EXPECT_EQ(AudioSystem::Current().activeListener(), other);
    Frames(1);
    EXPECT_FLOAT_EQ(backend->listener().position.x, 100.0f);

    second->SetActive(false);
    // With the newer listener inactive, the earlier one takes over again at once, without a frame
    // in between.
    EXPECT_EQ(AudioSystem::Current().activeListener(), listener);
    listener->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(AudioSystem::Current().activeListener(), nullptr);
    // Silence is reached by sending a gain of zero, as no listener is left to supply one.
    EXPECT_FLOAT_EQ(backend->listener().gain, 0.0f);
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceReleasesItsVoices) {
    source->Play();
    source->PlayOneShot(SilentClip("shot", 0.5f));
    Object::Destroy(speaker);
    // Destruction takes effect by the end of this frame, so the voices are counted after it.
    Frames(1);
    EXPECT_EQ(backend->voiceCount(), 0);
    // Further updates have to run without touching the destroyed source.
    Frames(5);
}

}  // namespace
