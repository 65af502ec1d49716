# The enemy yard: the passive gunman near the player wakes at the player's shot and turns on the player, the
# far one sleeps on, the aggressive gunman hurts the player and dies to the held trigger, and its body
# goes ten seconds later.
set(e2e_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.enemies_wake_shoot_and_fall
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-enemies
                 "-DARGS=--headless;--trace-events;--seed;5;--frames;1800;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-enemies;--script;${e2e_dir}/enemies_script.txt"
                 "-DEXPECT=raised EnemySpawned;raised EnemySpawned;raised EnemySpawned;PassiveNear health=100 armor=100 awakened=no target=none;raised WeaponFired;raised HumanKilled;Gunman health=0 armor=0 awakened=no;PassiveNear health=100 armor=100 awakened=yes target=PlayerCharacter;PassiveFar health=100 armor=100 awakened=no target=none;player.health = ;raised EnemyDespawned"
                 "-DEXPECT_REGEX=player.health = [1-9][0-9]?\n"
                 -P ${e2e_dir}/run_and_expect.cmake)
set_tests_properties(e2e.enemies_wake_shoot_and_fall PROPERTIES LABELS e2e)
