# The parked helicopter of the drive test: on its pad and spinning up at 0.5 s, still on it at 3.8 s although
# lift is held, running and at least 1.5 higher at 6 s; 7 s after the player left it in the air its rotors
# have stopped and it is back within 0.5 of its pad height.
set(heli_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.the_player_flies_the_parked_helicopter_and_leaves_it_to_sink_back
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-heli
                 "-DARGS=--headless;--trace-events;--frames;1600;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-heli;--script;${heli_dir}/heli_flight_script.txt"
                 "-DEXPECT=raised PlayerSpawned;raised EnteredVehicle;vehicle Heli position=;rotor=starting;raised LiftUpPressed;rotor=starting;rotor=running;raised LiftUpReleased;raised LeaveVehiclePressed;raised LeftVehicle;vehicle Heli position="
                 -DHELI_NAME=Heli "-DHELI_STATES=starting;starting;running;stopped" -DHELI_CLIMB_LINE=2
                 -DHELI_CLIMB=1500 -DHELI_BACK_LINE=3 -DHELI_BACK=500
                 -P ${heli_dir}/heli_flight_check.cmake)
set_tests_properties(e2e.the_player_flies_the_parked_helicopter_and_leaves_it_to_sink_back
                     PROPERTIES LABELS e2e TIMEOUT 120)
