# Cars driving themselves in the drive test (seeded, and the same on a second run): the parked car wanders
# with physics, a car spawned 350 units out moves without a body at two steps a second, on the ground.
add_test(NAME e2e.cars_drive_themselves_near_and_far
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-cars-ai
                 "-DARGS=--headless;--seed;4;--frames;1100;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-cars-ai;--script;${CMAKE_CURRENT_LIST_DIR}/../cars_ai_script.txt"
                 "-DEXPECT=vehicle ParkedSedan drives itself;vehicle AiSedan spawned;vehicle ParkedSedan position=;vehicle AiSedan position=;vehicle ParkedSedan position=;physics=on driver=Ai ai=on;vehicle AiSedan position=;physics=off driver=Ai ai=on"
                 "-DEXPECT_REGEX=vehicle AiSedan position=[^\n]* physics=off [^\n]* rate=2\\.0+"
                 -DREPEAT_SAME=ON -DMIN_TRAVEL=5 -DMAX_HEIGHT_GAP_MM=300
                 -P ${CMAKE_CURRENT_LIST_DIR}/../cars_ai_check.cmake)
set_tests_properties(e2e.cars_drive_themselves_near_and_far PROPERTIES LABELS e2e TIMEOUT 200)
