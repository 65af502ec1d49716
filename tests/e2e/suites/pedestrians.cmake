# The drive test's walker: on physics near the player and walking, then shot dead with one of the bullet
# deaths, announced once, and gone after its clean-up.
set(walker_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.the_walker_walks_dies_once_and_is_cleaned_up
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-walker
                 "-DARGS=--headless;--trace-events;--frames;1300;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-walker;--script;${walker_dir}/walker_script.txt"
                 "-DEXPECT=raised PlayerSpawned;ped Walker position=;state=Walk;physics=on;ped Walker position=;physics=on;raised HumanKilled;Walker type=Human health=0;ped Walker;state=Dead anim=Death_;health=0;pedestrians.alive = 0"
                 "-DEXPECT_REGEX=state=Dead anim=Death_[0-2] "
                 "-DCOUNT=1:raised HumanKilled"
                 "-DMOVED_MARKER=ped Walker position=" -DMOVED_DISTANCE=3
                 -P ${walker_dir}/moved_check.cmake)
set_tests_properties(e2e.the_walker_walks_dies_once_and_is_cleaned_up PROPERTIES LABELS e2e TIMEOUT 120)
