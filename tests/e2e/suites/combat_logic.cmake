# The player's combat by button on the range: the first press raises the pistol and auto-aim takes the walker
# ahead, the held trigger fires through the shoot animation until the walker dies (once) and the magazine runs
# into a reload, a reload by hand finishes, and one of two grenades leaves the hand.
set(combat_logic_out
    "raised WeaponChanged;raised AimingTargetChanged;raised AimingStateChanged;combat.target = RangeWalker"
    "combat.aiming = yes;raised WeaponFired;raised WeaponFired;raised WeaponFired;raised WeaponFired"
    "raised WeaponFired;RangeWalker type=Human health=0;raised ReloadFinished;raised ReloadPressed"
    "combat.reloading = yes;raised ReloadFinished;raised ThrowGrenade;raised GrenadeThrown;Grenade=1"
    "combat.reloading = no")
add_test(NAME e2e.combat_logic_aims_fires_reloads_and_throws
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-combat-logic
                 "-DARGS=--headless;--trace-events;--frames;1500;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-combat-logic;--script;${CMAKE_CURRENT_LIST_DIR}/../combat_logic_script.txt"
                 "-DEXPECT=${combat_logic_out}"
                 "-DCOUNT=1:raised HumanKilled"
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.combat_logic_aims_fires_reloads_and_throws PROPERTIES LABELS e2e TIMEOUT 200)

# A tap on the 3D view picks through the game UI's tap picker: the walker tapped is fixed against auto-aim's
# choice, and a tap on the sky drops it and lowers the gun.
add_test(NAME e2e.combat_tap_fixes_a_target_and_a_tap_on_the_sky_lowers
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-combat-tap
                 "-DARGS=--headless;--trace-events;--frames;1500;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-combat-tap;--script;${CMAKE_CURRENT_LIST_DIR}/../combat_tap_script.txt"
                 "-DEXPECT=raised ClickOnScreen;raised AimingTargetChanged;raised AimingStateChanged;combat.target = TurretWalker;combat.aiming = yes;combat.target = TurretWalker;raised ClickOnScreen;raised AimingTargetChanged;raised AimingStateChanged;combat.target = none;combat.aiming = no"
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.combat_tap_fixes_a_target_and_a_tap_on_the_sky_lowers PROPERTIES LABELS e2e TIMEOUT 200)
