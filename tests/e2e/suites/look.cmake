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
