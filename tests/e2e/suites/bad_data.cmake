# Damage from outside: saves damaged between runs, a kill -9 in the middle of saving, wrongly typed scenes.
set(BAD_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.damaged_saves_are_set_aside
         COMMAND bash ${BAD_DATA_DIR}/damaged_saves.sh ${TOLVARAN_BIN} ${CMAKE_CURRENT_BINARY_DIR}/damaged-saves)
add_test(NAME e2e.kill_during_saves_leaves_whole_files
         COMMAND bash ${BAD_DATA_DIR}/crash_saves.sh ${TOLVARAN_BIN} ${CMAKE_CURRENT_BINARY_DIR}/crash-saves 37)
# A Money file of three random bytes: logged, kept beside, and the game plays on with the starting 3000.
add_test(NAME e2e.random_money_file_plays_on_with_3000
         COMMAND bash ${BAD_DATA_DIR}/random_money.sh ${TOLVARAN_BIN} ${CMAKE_CURRENT_BINARY_DIR}/random-money)
set_tests_properties(e2e.damaged_saves_are_set_aside e2e.kill_during_saves_leaves_whole_files
                     e2e.random_money_file_plays_on_with_3000 PROPERTIES LABELS e2e TIMEOUT 600)
