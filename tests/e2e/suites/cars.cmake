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

# The parked car shot to 0: it burns, explodes five seconds later and is gone five seconds after that; the
# player, 20 units away, keeps full health.
add_test(NAME e2e.a_shot_car_burns_explodes_and_is_taken_away
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-cars-burn
                 "-DARGS=--headless;--trace-events;--frames;1400;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-cars-burn;--script;${CMAKE_CURRENT_LIST_DIR}/../cars_burn_script.txt"
                 "-DEXPECT=raised PlayerSpawned;ParkedSedan type=Car health=0 armor=0 targetable=no;vehicle ParkedSedan position=;health=0 armor=0 state=burning;vehicle ParkedSedan position=;health=0 armor=0 state=exploded;ParkedSedan = none;player.health = 100"
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
# The player inside the car when it is blown up: dead, respawned and on foot.
add_test(NAME e2e.a_car_blown_up_with_the_player_inside_kills_and_respawns_them
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-cars-kill
                 "-DARGS=--headless;--trace-events;--frames;1400;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-cars-kill;--script;${CMAKE_CURRENT_LIST_DIR}/../cars_kill_driver_script.txt"
                 "-DEXPECT=raised PlayerSpawned;raised EnteredVehicle;raised PlayerDied;raised RespawnPlayer;raised PlayerSpawned;player.inVehicle = false;player.possessed = PlayerCharacter"
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.a_shot_car_burns_explodes_and_is_taken_away
                     e2e.a_car_blown_up_with_the_player_inside_kills_and_respawns_them
                     PROPERTIES LABELS e2e TIMEOUT 200)
