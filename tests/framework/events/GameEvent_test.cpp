/*
 * Checks two contracts of the event layer: the text behind each listed event constant, and the
 * payload class sent with a currency purchase. The first test walks a table that pairs constants
 * with their own identifiers, then counts distinct texts so that two events cannot share one. The
 * second builds a payload on the stack, reads its fields back and passes it through the checked
 * downcast that listeners depend on. Neither test needs a running engine or shares state with the
 * other.
 */
#include "framework/events/GameEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/events/GameEventArgs.h"

namespace {

// Every catalogue constant must be spelled as its name: senders and listeners of different subsystems meet
// only through these texts. Written out here once more so a typo on either side shows up.
#define NAMED(n) \
    { GameEvent::n, #n }
// NAMED(PlayMusic) expands to { GameEvent::PlayMusic, "PlayMusic" }: the first half is the text
// the program really uses, the second is the identifier turned into a string by the preprocessor.
// A renamed constant stops compiling here, while a changed text compiles and fails the comparison
// below. OnRewardCollected has no row because its text differs from its identifier. A new constant
// needs its own row, and the total in the test has to grow with it.
const std::pair<const char*, const char*> kCatalogue[] = {
    NAMED(LoadGameMap),
    NAMED(GameMapLoaded),
    NAMED(GameLoadFinished),
    NAMED(RespawnPlayer),
    NAMED(PlayerDied),
    NAMED(ShowGameUi),
    NAMED(GameUiShown),
    NAMED(HideGameUi),
    NAMED(GameUiHidden),
    NAMED(ScreenFaded),
    NAMED(ScreenUnFaded),
    NAMED(TimePaused),
    NAMED(TimeResumed),
    NAMED(ShowLoadingScreen),
    NAMED(LoadingScreenShown),
    NAMED(HideLoadingScreen),
    NAMED(LoadingScreenHidden),
    NAMED(MenuSceneLoaded),
    NAMED(ShowMenu),
    NAMED(MenuShown),
    NAMED(HideMenu),
    NAMED(MenuHidden),
    NAMED(ShootPressed),
    NAMED(ShootReleased),
    NAMED(SprintPressed),
    NAMED(SprintReleased),
    NAMED(JumpPressed),
    NAMED(JumpReleased),
    NAMED(NextWeaponPressed),
    NAMED(PreviousWeaponPressed),
    NAMED(ReloadPressed),
    NAMED(ThrowGrenade),
    NAMED(AimWeapon),
    NAMED(InteractPressed),
    NAMED(LeaveVehiclePressed),
    NAMED(BrakePressed),
    NAMED(BrakeReleased),
    NAMED(LiftUpPressed),
    NAMED(LiftUpReleased),
    NAMED(LiftDownPressed),
    NAMED(LiftDownReleased),
    NAMED(PointerDownOnUIButton),
    NAMED(PointerUpOnUIButton),
    NAMED(PauseButtonPressed),
    NAMED(BuyAmmoButtonPressed),
    NAMED(SkipButtonPressed),
    NAMED(ResetTiltRotation),
    NAMED(SwipeLeft),
    NAMED(SwipeRight),
    NAMED(LeftVehicle),
    NAMED(EquipJetPack),
    NAMED(UnEquipJetPack),
    NAMED(JetPackEquipped),
    NAMED(JetPackUnEquipped),
    NAMED(BlockJetPack),
    NAMED(UnBlockJetPack),
    NAMED(StaminaBarRemoved),
    NAMED(MedkitUsed),
    NAMED(ArmorkitUsed),
    NAMED(WeaponsDisabled),
    NAMED(WeaponsEnabled),
    NAMED(ReloadFinished),
    NAMED(AmmoUpdated),
    NAMED(WeaponAmmoLow),
    NAMED(GrenadeThrown),
    NAMED(DirectionClearTarget),
    NAMED(CutsceneTimelineFinished),
    NAMED(TaxiMissionStarted),
    NAMED(TaxiMissionStartFailed),
    NAMED(TaxiMissionCompleted),
    NAMED(TaxiMissionFailed),
    NAMED(TaxiMissionAborted),
    NAMED(TaxiMissionKilled),
    NAMED(StopMusic),
    NAMED(ShowRewardedVideoInShop),
    NAMED(LoadGameScene),
    NAMED(GameSceneLoaded),
    NAMED(OnPurchasedBuilding),
    NAMED(PlayMusic),
    NAMED(LoadingProgressUpdate),
    NAMED(FadeScreen),
    NAMED(UnFadeScreen),
    NAMED(SensitivityXChanged),
    NAMED(SensitivityYChanged),
    NAMED(MasterVolumeChanged),
    NAMED(SFXVolumeChanged),
    NAMED(MusicVolumeChanged),
    NAMED(AddAmmoMag),
    NAMED(AddAmmo),
    NAMED(AirfieldMissionStart),
    NAMED(ArenaMissionStart),
    NAMED(FragmentLoading),
    NAMED(FragmentUnloading),
    NAMED(PlayerSpawned),
    NAMED(PossessedControllable),
    NAMED(EnteredVehicle),
    NAMED(StaminaBarAdded),
    NAMED(InteractableInRange),
    NAMED(InteractableOutOfRange),
    NAMED(Interacting),
    NAMED(AimingTargetChanged),
    NAMED(WeaponChanged),
    NAMED(WeaponFired),
    NAMED(EnemySpawned),
    NAMED(EnemyDespawned),
    NAMED(DirectionSetTarget),
    NAMED(ShowingRewardedVideoEquipment),
    NAMED(PlaySoundAtPosition),
    NAMED(MapLoad_TrackGameObject),
    NAMED(TrackedGameObjectFragmentChanged),
    NAMED(SpawnHitFromPool),
    NAMED(ReturnObjectToPool),
    NAMED(HumanKilled),
    NAMED(PossessControllable),
    NAMED(UnPossessControllable),
    NAMED(AimingStateChanged),
    NAMED(PlayerHealthUpdated),
    NAMED(ItemCountUpdateRequest),
    NAMED(ItemCountUpdated),
    NAMED(ClickOnScreen),
    NAMED(ItemPurchased),
    NAMED(BuyItemWithCurrency),
    NAMED(OnUIButtonClick),
    NAMED(BackButtonPressed),
    NAMED(MenuSlotClicked),
    NAMED(MenuButtonClicked),
    NAMED(ConfigUpdated),
    NAMED(ButtonOpenShop),
    NAMED(ButtonGamePad),
    NAMED(ButtonOpenOptions),
    NAMED(ButtonOpenArmory),
    NAMED(ButtonOpenAchievements),
    NAMED(ButtonOpenDailyBonus),
    NAMED(ButtonOpenProfile),
    NAMED(ButtonOpenMissions),
    NAMED(ButtonPlay),
    NAMED(ButtonTestWorld),
    NAMED(ButtonMenu),
    NAMED(PedestrianKilled),
    NAMED(CopKilled),
    NAMED(CarStolen),
    NAMED(GrenadeCountUpdated),
    NAMED(CheckDistanceFromCamera),
    NAMED(MedkitBought),
    NAMED(ArmorkitBought),
    NAMED(ClaimButtonClicked),
    NAMED(OnWeaponClaimed),
    NAMED(OnSkinClaimed),
};
#undef NAMED

// Spelling and uniqueness are separate checks. A table row repeated by mistake would pass every
// string comparison and show up only in the size of the set.
TEST(GameEvent, EveryConstantIsItsOwnNameButOnRewardCollected) {
    std::set<std::string> distinct;
    for (const auto& [value, name] : kCatalogue) {
        // EXPECT_STREQ compares characters. Comparing the two const char* values directly would
        // compare addresses, which may differ for equal text.
        EXPECT_STREQ(value, name);
        distinct.insert(value);
    }
    // The one exception drops the On prefix in its text, so a listener that spells out
    // "OnRewardCollected" by hand would never match it.
    EXPECT_STREQ(GameEvent::OnRewardCollected, "RewardCollected");
    distinct.insert(GameEvent::OnRewardCollected);
    // The table has 148 rows and the exception above adds one, giving 149. Two constants with the
    // same text would collapse into one set element and leave 148.
    EXPECT_EQ(distinct.size(), 149u);
}

// Three different values in three positions show that the constructor stores each argument in its
// own field, in the order item, amount, currency.
TEST(GameEventArgs, BuyItemWithCurrencyTakesItemAmountCurrency) {
    BuyItemWithCurrencyArgs a(nullptr, 3, "Money");
    EXPECT_EQ(a.currency, "Money");
    // A null item is accepted and kept as null, so code that reads this payload cannot assume an
    // item is present.
    EXPECT_EQ(a.item, nullptr);
    EXPECT_EQ(a.amount, 3);
    const Keltra::Events::EventArgs<>* asBase = &a;
    // Listeners receive the base pointer, so the conversion back has to go by the real type of the
    // object. Asking for the sibling ItemPurchasedArgs must give null instead of a wrongly typed
    // pointer, which is what lets a handler test the result and ignore foreign payloads.
    EXPECT_NE(Keltra::Events::ArgsAs<BuyItemWithCurrencyArgs>(asBase), nullptr);
    EXPECT_EQ(Keltra::Events::ArgsAs<ItemPurchasedArgs>(asBase), nullptr);
}

}  // namespace
