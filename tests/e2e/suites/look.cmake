# Jointed figures: the player walking forward swings its thighs in opposite phase by more than 10 degrees
# each way; the walker on the range is posed too. A run prints the same twice.
set(look_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.look_the_player_walks_with_swinging_thighs
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN}
                 "-DARGS=--headless;--frames;700;--script;${look_dir}/look_pose_script.txt"
                 "-DEXPECT=PlayerCharacter state=walk;PlayerCharacter state=walk;aimed;TurretWalker state="
                 -DREPEAT_SAME=ON
                 "-DPOSE_NAME=PlayerCharacter" "-DPOSE_SPLIT=aimed" -DPOSE_SWING=10
                 -P ${look_dir}/pose_swing_check.cmake)
set_tests_properties(e2e.look_the_player_walks_with_swinging_thighs PROPERTIES LABELS e2e TIMEOUT 200)
