# The city's streets fill to 25 cars and 60 walkers, the traffic clears at once and comes back, and the walkers
# follow a lower target; a car or walker just removed at the edge of the loaded cells may leave a count up to
# two short of its target, never above it. The same in every run.
add_test(NAME e2e.city_traffic_and_walkers_keep_their_targets
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-population
                 "-DARGS=--headless;--trace-events;--seed;9;--frames;3400;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-population;--script;${CMAKE_CURRENT_LIST_DIR}/../population_script.txt"
                 "-DEXPECT=raised GameLoadFinished;traffic.count = 2;pedestrians.count = ;raised VehicleStopSpawningRemoveAll;traffic.count = 0;raised VehicleResumeSpawning;traffic.count = 2;pedestrians.count = ;pedestrians.target = 10"
                 "-DEXPECT_REGEX=traffic.count = 2[345]\n\\[Console\\] pedestrians.count = (5[89]|60)\n;traffic.count = 0\n;traffic.count = 2[345]\n\\[Console\\] pedestrians.count = (8|9|10)\n\\[Console\\] pedestrians.target = 10\n"
                 -DREPEAT_SAME=ON
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.city_traffic_and_walkers_keep_their_targets PROPERTIES LABELS e2e TIMEOUT 600)
