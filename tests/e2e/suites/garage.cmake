# The garage keeps a car across runs: driven into the parking space, left there and walked away from, the
# door shuts on it, its name and pose go to the storage file and the car is removed (the one parked beside the
# garage is gone for good); at the next start, walking up to the garage opens the door and brings it back.
set(e2e_dir ${CMAKE_CURRENT_LIST_DIR}/..)
string(ASCII 31 garage_us)
set(garage_data ${CMAKE_CURRENT_BINARY_DIR}/data-garage)
add_test(NAME e2e.garage_stores_the_car_and_restores_it_next_run
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${garage_data}
                 "-DARGS=--headless;--trace-events;--frames;1500;--data-dir;${garage_data};--script;${e2e_dir}/garage_store_script.txt"
                 "-DEXPECT=raised GameLoadFinished;raised EnteredVehicle;raised LeftVehicle;garages = Garage_01 door=0 closed parked=false name=Sedan vehicle=none;GarageSedan = none"
                 -DTEXT_FILE=KeltraFiles/VehicleStorage/Garage_01
                 "-DTEXT_FILE_REGEX1=^Sedan${garage_us}[{][^${garage_us}\n]*\"x\":171[.][^${garage_us}\n]*${garage_us}[{][^${garage_us}\n]*\"y\":(89[.]9|90[.]0)[^${garage_us}\n]*[}]$"
                 "-DARGS2=--headless;--trace-events;--frames;1400;--data-dir;${garage_data};--script;${e2e_dir}/garage_restore_script.txt"
                 "-DEXPECT2=raised GameLoadFinished;garages = Garage_01 door=92 open parked=true name=Sedan vehicle=171.00,"
                 "-DTEXT_FILE_REGEX=^Sedan${garage_us}"
                 -P ${e2e_dir}/run_and_expect.cmake)
set_tests_properties(e2e.garage_stores_the_car_and_restores_it_next_run PROPERTIES LABELS e2e TIMEOUT 240)
