# Jointed figures: the player walking forward swings its thighs in opposite phase by more than 10 degrees
# each way; stopped, with the pistol out and shooting, it holds the right arm above 60 degrees. The walker
# on the range is posed too. A run prints the same twice.
set(look_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.look_the_player_swings_its_legs_and_raises_the_pistol
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN}
                 "-DARGS=--headless;--frames;700;--script;${look_dir}/look_pose_script.txt"
                 "-DEXPECT=PlayerCharacter state=walk;PlayerCharacter state=walk;aimed;PlayerCharacter state=aim;TurretWalker state=walk"
                 -DREPEAT_SAME=ON
                 "-DPOSE_NAME=PlayerCharacter" "-DPOSE_SPLIT=aimed" -DPOSE_SWING=10 -DPOSE_RARM_MIN=60
                 -P ${look_dir}/pose_swing_check.cmake)
set_tests_properties(e2e.look_the_player_swings_its_legs_and_raises_the_pistol PROPERTIES LABELS e2e TIMEOUT 200)

# Under the virtual display the player and the range's walker are drawn as jointed figures: at least ten
# renderers each, with pixels on screen.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/look_figures_script.txt
     "after MenuSceneLoaded +30 event.raise LoadGameScene CombatTest\n"
     "after PlayerSpawned +60 render.probe PlayerCharacter\n"
     "after PlayerSpawned +60 render.probe TurretWalker\n"
     "after PlayerSpawned +61 render.probe PlayerCharacter\n"
     "after PlayerSpawned +61 render.probe TurretWalker\n"
     "after PlayerSpawned +70 quit\n")
add_test(NAME e2e.look_figures_are_drawn_from_many_parts
         COMMAND ${CMAKE_COMMAND} -DBIN=xvfb-run -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-look-figures
                 "-DARGS=-a;-s;-screen 0 1280x720x24;${TOLVARAN_BIN};--consent;pass;--frames;3000;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-look-figures;--script;${CMAKE_CURRENT_BINARY_DIR}/look_figures_script.txt"
                 "-DEXPECT_REGEX=PlayerCharacter renderers=[1-9][0-9]+ drawn=[1-9][0-9]* rect=;TurretWalker renderers=[1-9][0-9]+ drawn=[1-9][0-9]* rect="
                 -P ${look_dir}/run_and_expect.cmake)
set_tests_properties(e2e.look_figures_are_drawn_from_many_parts PROPERTIES LABELS window TIMEOUT 200)
