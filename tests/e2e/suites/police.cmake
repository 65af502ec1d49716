# The wanted level in the city: 1 then 4 stars from three walkers killed by the player, one to four officers
# aimed at the character, every officer aimed at the car once the player sits in it, none left after the
# clear; the star changes are announced.
set(police_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.police_chase_the_player_and_leave_on_the_clear
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-police
                 "-DARGS=--headless;--trace-events;--seed;5;--frames;3000;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-police;--script;${police_dir}/police_script.txt"
                 "-DEXPECT=raised GameLoadFinished;raised PoliceStarsUpdated;police.stars = 1;raised PoliceStarsUpdated;police.stars = 4;level=75.00 stars=4 counting=yes decaying=no units=;unit=;level=75.00 stars=4;unit=;raised PoliceClearStars;raised PoliceStarsUpdated;police.units = 0"
                 -DFIRST_TARGET=PlayerCharacter -DFIRST_MIN=1 -DFIRST_MAX=4 -DSECOND_TARGET=ChaseCar
                 -P ${police_dir}/police_check.cmake)
set_tests_properties(e2e.police_chase_the_player_and_leave_on_the_clear PROPERTIES LABELS e2e TIMEOUT 180)
