# The rifle on the combat range: 40 rounds added and loaded (the item keeps all 40), a shot, one refused by
# the fire gate a frame later, another; a reload charges the two spent rounds; the turret fires between its
# events. A relaunch on the same saves rebuilds magazine and reserve from the item.
set(weapons_records_out
    "Rifle spawned=yes magazine=30 reserve=10 item=40;raised WeaponFired;Rifle fired;Rifle refused"
    "raised WeaponFired;Rifle fired;Rifle spawned=yes magazine=30 reserve=8 item=38;RangeWalker type=Human health=70"
    "raised SpawnHitFromPool;raised SpawnHitFromPool;TurretWalker type=Human health=40")
add_test(NAME e2e.weapon_records_rifle_and_turret_on_the_range
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-weapons
                 "-DARGS=--headless;--trace-events;--frames;1500;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-weapons;--script;${CMAKE_CURRENT_LIST_DIR}/../weapons_records_script.txt"
                 "-DEXPECT=${weapons_records_out}"
                 "-DCOUNT=2:raised WeaponFired"
                 "-DARGS2=--headless;--frames;1500;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-weapons;--script;${CMAKE_CURRENT_LIST_DIR}/../weapons_records_relaunch_script.txt"
                 "-DEXPECT2=Rifle spawned=yes magazine=30 reserve=8 item=38"
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.weapon_records_rifle_and_turret_on_the_range PROPERTIES LABELS e2e TIMEOUT 200)

# The roster: fists at possession, the pistol next, a magazine bought for 24 and two from a pickup, the rifle
# bought (the index stays at the pistol, so "previous" gives fists), each change announced. A relaunch lists
# the rifle and rebuilds the pistol's 72 rounds; the last selected weapon saved is the rifle (fists never are).
set(weapon_roster_out
    "raised WeaponChanged;weapon.current = Fists;weapon.available = Fists,Pistol;raised WeaponChanged"
    "weapon.current = Pistol;weapon.ammo = 12/60;money = 2976;raised WeaponChanged;weapon.current = Rifle"
    "raised WeaponChanged;weapon.current = Fists")
add_test(NAME e2e.weapon_roster_cycles_buys_and_keeps_its_weapons
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-roster
                 "-DARGS=--headless;--trace-events;--frames;1500;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-roster;--script;${CMAKE_CURRENT_LIST_DIR}/../weapon_roster_script.txt"
                 "-DEXPECT=${weapon_roster_out}"
                 "-DARGS2=--headless;--trace-events;--frames;1500;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-roster;--script;${CMAKE_CURRENT_LIST_DIR}/../weapon_roster_relaunch_script.txt"
                 "-DEXPECT2=weapon.available = Fists,Pistol,Rifle;raised WeaponChanged;weapon.ammo = 12/60"
                 -DTEXT_FILE=preferences.json
                 "-DTEXT_FILE_REGEX1=\"Keltra.Weapons.WeaponManager.lastSelectedWeapon\": {[^}]*\"Rifle\""
                 -DEXPECT_FILE=KeltraFiles/EquipmentManager.SavedData
                 -DEXPECT_HEX=576561706f6e2e46697374731f310a576561706f6e2e506973746f6c1f310a416d6d6f5f506973746f6c1f37320a576561706f6e2e5269666c651f310a416d6d6f5f5269666c651f36300a
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.weapon_roster_cycles_buys_and_keeps_its_weapons PROPERTIES LABELS e2e TIMEOUT 200)
