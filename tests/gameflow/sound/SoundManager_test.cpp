/*
 * Checks volume settings, pooled sound effects and the music player, with its fades and its timer
 * for the next radio track. The fixture builds a manager by hand from silent clips of known
 * length. Init must come after the manager exists and after any volume entries a test wants it to
 * pick up. Music changes take many frames, so a test makes a request, steps frames until a
 * condition holds, and then compares the source's volume, the track type and the timer interval.
 * The last test loads the manager from the game's own scene data instead.
 */
#include "gameflow/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/pool/PoolManager.h"
#include "gameflow/sound/AmbientSound.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::GlobalConfigs::GlobalConfig;
using Keltra::Sound::AmbientSound;
using Keltra::Sound::Sound;
using Keltra::Sound::SoundCollection;
using Keltra::Sound::SoundManager;

namespace {

// A silent mono clip of exactly `seconds` (1000 frames a second), so track lengths are known to the frame.
std::shared_ptr<Engine::AudioClip> Clip(const std::string& name, double seconds) {
    // One channel at 1000 frames a second, so 0.25 s gives 250 samples and 1.5 s gives 1500. The
    // cast drops any fraction of a frame.
    return std::make_shared<Engine::AudioClip>(name, 1, 1000,
                                               std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 0));
}

class SoundManagerTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The listener volume is static and would carry over from a test that lowered it, such as
        // the one that applies 0.3.
        Engine::AudioListener::SetVolume(1);
        Keltra::MainThreads::MainThreadQueue::Init();
    }
    void TearDown() override { RuntimeTest::TearDown(); }

    // The pool manager with the game's sound player template under "sound".
    void AddSoundPool() {
        Engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
        // The pool starts with no copies, so finding no audio source under the pool manager means
        // that nothing was ever played.
        PoolManager::CreateNewObjectPool(SoundManager::kSoundPoolName, Engine::Templates::Get("SoundPlayer"),
                                         0);
    }

    SoundManager* CreateManager(const char* name = "SoundManager") {
        Engine::GameObject* root = Engine::GameObject::Create(name);
        Engine::GameObject* music = Engine::GameObject::Create("Music", root->transform());
        auto* source = music->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
        // Starts disabled, so a test can tell from the enabled flag whether the manager has
        // switched the source on.
        source->SetEnabled(false);
        // The first manager becomes the instance as soon as it is added, before Init. Its fields
        // are filled in next, so Init must wait until this method is done.
        auto* manager = root->AddComponent<SoundManager>();
        manager->musicAudioSource = source;
        // One collection has no sounds, for the case of a known name with nothing to play.
        manager->allSoundsInspector = {
            {"snack", {{snack, 1}}},
            {"footstep", {{step0, 1}, {step1, 1}}},
            {"silence", {}},
        };
        // The tracks have a volume of their own, below one, so a test can tell the setting alone
        // from the setting times the track.
        manager->musicCollection = {
            {"Menu", {{menu, 0.8f}}},
            {"Radio", {{radio0, 0.8f}, {radio1, 0.8f}}},
        };
        return manager;
    }

    SoundManager* StartManager() {
        SoundManager* manager = CreateManager();
        // Runs after the collections are filled. Volume entries that should count as already saved
        // must be set before this helper is called.
        SoundManager::Init();
        return manager;
    }

    // Looks the source up through the instance, so a manager must exist first.
    Engine::AudioSource* Music() { return SoundManager::Instance()->musicAudioSource.Get(); }

    // Runs frames until `done` holds (at most `maxFrames`); the frames it took.
    template <class F>
    int FramesUntil(F done, int maxFrames = 1200) {
        // The condition is tested before each frame, so 0 means it already held and -1 that it was
        // not seen within the limit. Callers therefore check for a result of at least 0.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return i;
            Frames(1);
        }
        return -1;
    }

    void Raise(const char* name) { EventSystem::CallEvent(name); }

    // Lengths fit the waits in the tests: an effect is over within half a second, a radio track
    // ends during a test, and the menu track outlasts the checks made on it.
    std::shared_ptr<Engine::AudioClip> snack = Clip("snack", 0.25);
    std::shared_ptr<Engine::AudioClip> step0 = Clip("step0", 0.1);
    std::shared_ptr<Engine::AudioClip> step1 = Clip("step1", 0.1);
    std::shared_ptr<Engine::AudioClip> menu = Clip("menu", 5.0);
    std::shared_ptr<Engine::AudioClip> radio0 = Clip("radio0", 1.5);
    std::shared_ptr<Engine::AudioClip> radio1 = Clip("radio1", 1.5);
};

TEST_F(SoundManagerTest, InitCreatesTheVolumeEntriesAndAppliesThem) {
    // Two entries exist before Init and must survive it. The effects entry is missing, so Init has
    // to create it with 1.
    GlobalConfig::Set<float>(SoundManager::kMasterVolumeName, 0.3f);
    GlobalConfig::Set<float>(SoundManager::kMusicVolumeName, 0.6f);
    StartManager();

    EXPECT_FLOAT_EQ(GlobalConfig::Get<float>(SoundManager::kSfxVolumeName)->value, 1.0f);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.3f);
    // No track is playing, so the source holds the plain music setting with no track volume
    // multiplied in.
    EXPECT_FLOAT_EQ(Music()->volume, 0.6f);
    EXPECT_EQ(SoundManager::CurrentMusicType(), "");
}

TEST_F(SoundManagerTest, VolumeEventsUpdateEntriesAndIgnoreOtherPayloads) {
    StartManager();
    EventSystem::CallEvent(GameEvent::MasterVolumeChanged, EventArgs<float>(0.25f));
    EventSystem::CallEvent(GameEvent::SFXVolumeChanged, EventArgs<float>(0.5f));
    EventSystem::CallEvent(GameEvent::MusicVolumeChanged, EventArgs<float>(0.75f));
    // The right event with an int instead of a float, then one with no payload. Had the int been
    // taken, the master volume would be 0 and not 0.25.
    EventSystem::CallEvent(GameEvent::MasterVolumeChanged, EventArgs<int>(0));
    EventSystem::CallEvent(GameEvent::MusicVolumeChanged);

    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.25f);
    EXPECT_FLOAT_EQ(GlobalConfig::Get<float>(SoundManager::kMasterVolumeName)->value, 0.25f);
    EXPECT_FLOAT_EQ(GlobalConfig::Get<float>(SoundManager::kSfxVolumeName)->value, 0.5f);
    EXPECT_FLOAT_EQ(GlobalConfig::Get<float>(SoundManager::kMusicVolumeName)->value, 0.75f);
    EXPECT_FLOAT_EQ(Music()->volume, 0.75f);
}

TEST_F(SoundManagerTest, ALaterManagerIsNotTheInstance) {
    SoundManager* first = CreateManager();
    CreateManager("SecondSoundManager");
    EXPECT_EQ(SoundManager::Instance(), first);
}

TEST_F(SoundManagerTest, EffectPlaysAtThePositionWithTheEffectsVolumeAndGoesBackToThePool) {
    AddSoundPool();
    StartManager();
    EventSystem::CallEvent(GameEvent::SFXVolumeChanged, EventArgs<float>(0.4f));
    EventSystem::CallEvent(GameEvent::PlaySoundAtPosition,
                           EventArgs<std::string, Engine::Vector3>("snack", Engine::Vector3(1, 2, 3)));

    // A reference to the list of free copies: a copy in use is not in it, and one that has played
    // out is.
    auto& pool = PoolManager::objectPool[SoundManager::kSoundPoolName];
    Engine::AudioSource* playing = nullptr;
    for (Engine::AudioSource* s :
         Engine::GameObject::Find("PoolManager")->GetComponentsInChildren<Engine::AudioSource>())
        if (s->isPlaying()) playing = s;
    // The pointer is used from here on, so the test has to stop if no copy is playing.
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->clip(), snack);
    // The effects setting times the sound's own volume: 0.4 * 1.
    EXPECT_FLOAT_EQ(playing->volume, 0.4f);
    EXPECT_EQ(playing->transform()->position(), Engine::Vector3(1, 2, 3));
    EXPECT_TRUE(playing->gameObject()->activeSelf());

    // Once the clip has played out its copy is free again, so steady play does not grow the pool.
    RunSeconds(0.5);
    // Half a second covers the 0.25 s clip. A returned copy is inactive and counted in the pool
    // again.
    EXPECT_FALSE(playing->gameObject()->activeSelf());
    EXPECT_EQ(pool.size(), 1u);
    SoundManager::PlaySoundAtPosition("snack", Engine::Vector3());
    // The second effect took the only free copy, and the old pointer plays again, so the copy was
    // reused and no new one made.
    EXPECT_TRUE(pool.empty());
    EXPECT_TRUE(playing->isPlaying());
}

TEST_F(SoundManagerTest, UnknownOrEmptyEffectsAndAMissingPoolPlayNothing) {
    StartManager();
    // Must return quietly when there is no pool manager to ask for a copy.
    SoundManager::PlaySoundAtPosition("snack", Engine::Vector3());  // no pool manager yet
    AddSoundPool();
    SoundManager::PlaySoundAtPosition("nope", Engine::Vector3());
    SoundManager::PlaySoundAtPosition("silence", Engine::Vector3());
    // Neither the unknown name nor the empty collection may take a copy from the pool, not even a
    // silent one.
    EXPECT_TRUE(
        Engine::GameObject::Find("PoolManager")->GetComponentsInChildren<Engine::AudioSource>().empty());
}

TEST_F(SoundManagerTest, AmbientSoundPlaysEachTimeItIsSwitchedOn) {
    AddSoundPool();
    StartManager();
    Engine::GameObject* fountain = Engine::GameObject::Create("Fountain");
    fountain->transform()->SetPosition(Engine::Vector3(5, 0, 5));
    // Switched off before the component is added, so the sound does not start until its name is
    // set.
    fountain->SetActive(false);
    fountain->AddComponent<AmbientSound>()->ambientName = "footstep";
    auto playingCount = [] {
        int n = 0;
        for (auto* s :
             Engine::GameObject::Find("PoolManager")->GetComponentsInChildren<Engine::AudioSource>())
            n += s->isPlaying() ? 1 : 0;
        return n;
    };
    fountain->SetActive(true);
    EXPECT_EQ(playingCount(), 1);
    fountain->SetActive(false);
    fountain->SetActive(true);
    // No frame has run, so the first 0.1 s clip is still playing when the second starts, and each
    // has its own copy.
    EXPECT_EQ(playingCount(), 2);
}

TEST_F(SoundManagerTest, FadeInEndsAtMusicEntryTimesTrackVolume) {
    GlobalConfig::Set<float>(SoundManager::kMusicVolumeName, 0.5f);
    StartManager();
    SoundManager::PlayMusic("Menu");
    ASSERT_GE(FramesUntil([] { return SoundManager::IsMusicPlaying(); }), 0);
    // The setting times the track's own volume: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(Music()->volume, 0.4f);

    // The change fades the first track out to silence (the fade-in starts within that frame), then the new
    // one in over about 0.4 s of real time, also while game time is paused.
    Engine::Time::SetTimeScale(1.4e-45f);
    SoundManager::PlayMusic("Radio");
    // Waits for the old track to become almost silent, so the count that follows covers the
    // fade-in alone.
    ASSERT_GE(FramesUntil([&] { return Music()->volume < 0.02f; }), 0);
    int fadeIn = FramesUntil([] { return !SoundManager::IsChangingMusic(); });
    Engine::Time::SetTimeScale(1);
    // 0.4 s at 60 frames a second is 24 frames.
    EXPECT_NEAR(fadeIn, 24, 2);
    EXPECT_FLOAT_EQ(Music()->volume, 0.4f);
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Radio");
}

TEST_F(SoundManagerTest, RadioTrackIsFollowedByAnotherRadioTrackWhenItEnds) {
    StartManager();
    Raise(GameEvent::EnteredVehicle);
    EXPECT_TRUE(SoundManager::IsInVehicle());
    ASSERT_GE(FramesUntil([] { return SoundManager::IsMusicPlaying(); }), 0);
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Radio");
    // The interval is in milliseconds, one less than the track length: 1500 - 1.
    EXPECT_DOUBLE_EQ(SoundManager::NextMusicInterval(), 1499.0);

    // Within the track nothing changes; after it the timer queues the next track, which fades the old out.
    RunSeconds(1.3);
    EXPECT_FALSE(SoundManager::IsChangingMusic());
    // At 1.3 s the timer has not fired yet. Sixty frames give it one more second, well past the
    // end of the track.
    ASSERT_GE(FramesUntil([] { return SoundManager::IsChangingMusic(); }, 60), 0);
    // The type reads Radio before and after, so the drop to silence is what shows that a change
    // took place.
    ASSERT_GE(FramesUntil([&] { return Music()->volume < 0.02f; }), 0);
    ASSERT_GE(FramesUntil([] { return !SoundManager::IsChangingMusic(); }), 0);
    EXPECT_TRUE(SoundManager::IsMusicPlaying());
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Radio");
    const Engine::AudioClip* clip = SoundManager::CurrentMusicClip();
    // Either track may follow, so the test accepts both and does not rely on the choice.
    EXPECT_TRUE(clip == radio0.get() || clip == radio1.get());
    EXPECT_FLOAT_EQ(Music()->volume, 0.8f);
    // The timer is set again for the new track, which keeps the radio going from one track to the
    // next.
    EXPECT_DOUBLE_EQ(SoundManager::NextMusicInterval(), 1499.0);
}

TEST_F(SoundManagerTest, MenuInACarReturnsToTheRadioAndOnFootStops) {
    StartManager();
    // A failed assertion in here leaves only the lambda and is still recorded, but the test body
    // goes on.
    auto settle = [&] { ASSERT_GE(FramesUntil([] { return !SoundManager::IsChangingMusic(); }), 0); };

    Raise(GameEvent::EnteredVehicle);
    settle();
    Raise(GameEvent::MenuShown);
    settle();
    EXPECT_EQ(SoundManager::CurrentMusicClip(), menu.get());
    // What closing the menu does depends on where the player is: in a car the radio returns, while
    // on foot, further down, the music stops.
    Raise(GameEvent::MenuHidden);
    settle();
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Radio");
    EXPECT_TRUE(SoundManager::IsMusicPlaying());

    Raise(GameEvent::LeftVehicle);
    settle();
    EXPECT_FALSE(SoundManager::IsMusicPlaying());
    Raise(GameEvent::MenuShown);
    settle();
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Menu");
    Raise(GameEvent::MenuHidden);
    settle();
    EXPECT_FALSE(SoundManager::IsMusicPlaying());
    EXPECT_FALSE(Music()->enabled());
    EXPECT_FLOAT_EQ(Music()->volume, 0.0f);
    // Zero means that no next track is scheduled.
    EXPECT_EQ(SoundManager::NextMusicInterval(), 0.0);
    // The type keeps the last music played even after the stop, so it cannot be used to tell
    // whether anything is playing.
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Menu");
}

TEST_F(SoundManagerTest, MenuOpenedInTheLastSecondOfARadioTrackPlaysTheMenuMusic) {
    StartManager();
    Raise(GameEvent::EnteredVehicle);
    ASSERT_GE(FramesUntil([] { return !SoundManager::IsChangingMusic(); }), 0);
    // The radio track ends during the menu's fade-out: its timer must not win over the menu.
    RunSeconds(0.3);
    Raise(GameEvent::MenuShown);
    // Checked before any frame runs: the radio timer is dropped with the request itself, not when
    // the menu track starts.
    EXPECT_EQ(SoundManager::NextMusicInterval(), 0.0);
    ASSERT_GE(FramesUntil([] { return !SoundManager::IsChangingMusic(); }), 0);
    // Runs past the point where the radio track would have ended, so a timer still alive would
    // have replaced the menu music by now.
    RunSeconds(1.0);
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Menu");
    EXPECT_EQ(SoundManager::CurrentMusicClip(), menu.get());
    // The timer now belongs to the five-second menu track: 5000 - 1.
    EXPECT_DOUBLE_EQ(SoundManager::NextMusicInterval(), 4999.0);
}

TEST_F(SoundManagerTest, LoadingAGameSceneStopsTheMusic) {
    StartManager();
    EventSystem::CallEvent(GameEvent::PlayMusic, EventArgs<std::string>("Menu"));
    ASSERT_GE(FramesUntil([] { return SoundManager::IsMusicPlaying(); }), 0);
    EventSystem::CallEvent(GameEvent::LoadGameScene, EventArgs<std::string>("City"));
    // The stop is a fade and not a cut, so the test steps frames until the music is off.
    ASSERT_GE(FramesUntil([] { return !SoundManager::IsMusicPlaying(); }), 0);
    EXPECT_FALSE(Music()->enabled());
}

TEST_F(SoundManagerTest, MusicVolumeChangeWhilePlayingAppliesAtOnce) {
    StartManager();
    SoundManager::PlayMusic("Menu");
    ASSERT_GE(FramesUntil([] { return SoundManager::IsMusicPlaying(); }), 0);
    EventSystem::CallEvent(GameEvent::MusicVolumeChanged, EventArgs<float>(0.3f));
    // No frame runs in between. The source takes the new setting as it is, without the track's own
    // 0.8.
    EXPECT_FLOAT_EQ(Music()->volume, 0.3f);
}

TEST_F(SoundManagerTest, TrackAskedForDuringTheStopFadeKeepsPlaying) {
    StartManager();
    SoundManager::PlayMusic("Menu");
    ASSERT_GE(FramesUntil([] { return SoundManager::IsMusicPlaying(); }), 0);
    Raise(GameEvent::StopMusic);
    // A few frames into the stop fade, so the next request arrives while the old track is still
    // being faded out.
    Frames(5);
    SoundManager::PlayMusic("Radio");
    ASSERT_GE(FramesUntil([] { return !SoundManager::IsChangingMusic(); }), 0);
    // Half a second more, in which an end of the stop fade still pending would switch the source
    // off under the new track.
    Frames(30);
    EXPECT_TRUE(SoundManager::IsMusicPlaying());
    EXPECT_TRUE(Music()->enabled());
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_EQ(SoundManager::CurrentMusicType(), "Radio");
    EXPECT_GT(SoundManager::NextMusicInterval(), 0.0);
}

TEST_F(SoundManagerTest, UnknownMusicTypeChangesNothing) {
    StartManager();
    SoundManager::PlayMusic("Opera");
    // An unknown type is turned down within the call, so the state can be checked without running
    // a frame. The source stays disabled and the current type stays as it was.
    EXPECT_FALSE(SoundManager::IsChangingMusic());
    EXPECT_EQ(SoundManager::CurrentMusicType(), "");
    EXPECT_FALSE(Music()->enabled());
}

// The sound manager as the game's "Setup" scene authors it: its music source, its effects and both music
// types resolve to real clips.
TEST_F(SoundManagerTest, SetupSceneDataLoadsAndPlays) {
    std::ifstream file(Engine::ContentPath("scenes/Setup.json"));
    const Engine::Json setup = Engine::Json::parse(file);
    Engine::Json doc = {{"objects", Engine::Json::array()}};
    // Copies just the sound manager's object into a small document of the same shape, so the rest
    // of the scene is not loaded.
    for (const auto& object : setup["objects"])
        if (object["name"] == "SoundManager") doc["objects"].push_back(object);
    // Exactly one is needed: with none there is nothing to test, and a second manager would not
    // become the instance.
    ASSERT_EQ(doc["objects"].size(), 1u);
    ASSERT_TRUE(Engine::LoadSceneContent(doc, *Engine::SceneManager::GetActiveScene()));

    SoundManager* manager = SoundManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->musicAudioSource.Get(), nullptr);
    for (const auto& list : {manager->allSoundsInspector, manager->musicCollection})
        for (const SoundCollection& collection : list)
            for (const Sound& sound : collection.sounds)
                EXPECT_TRUE(sound.clip && sound.clip->length() > 0) << collection.name;

    // Called only after loading, since the manager and its music source come from the scene data
    // here.
    SoundManager::Init();
    // Plays only if the scene data has a collection under this exact name, which ties the constant
    // in the code to the authored content.
    SoundManager::PlayMusic(SoundManager::kMenuMusic);
    ASSERT_GE(FramesUntil([] { return SoundManager::IsMusicPlaying(); }), 0);
    EXPECT_TRUE(Music()->isPlaying());
}

}  // namespace
