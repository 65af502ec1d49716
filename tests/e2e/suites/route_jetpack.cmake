# Route guidance in the city and the jetpack: a route through the roads with the arrow on the character, the
# jetpack equipped and lifting the player above roof height, where the route turns into the straight pair;
# clearing the target empties the route and takes the arrow away.
set(route_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME e2e.city_route_guidance_and_the_jetpack
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-route
                 "-DARGS=--headless;--trace-events;--frames;3000;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-route;--script;${route_dir}/route_jetpack_script.txt"
                 "-DEXPECT=raised GameLoadFinished;raised DirectionSetTarget;route.path = ;route.arrow = PlayerCharacter;raised EquipJetPack;raised JetPackEquipped;raised LiftUpPressed;raised LiftUpReleased;player.position = ;route.path = 2 ;raised DirectionClearTarget;route.path = 0;route.arrow = none"
                 "-DEXPECT_REGEX=route.path = ([3-9]|[1-9][0-9]+) [-0-9.,]+ ;player.position = [-0-9.]+,(1[3-9]|[2-9][0-9]|[1-9][0-9][0-9])\\.[0-9]+,;route.path = 0\n"
                 "-DFORBID_AFTER=raised LoadGameScene" "-DFORBID=Unknown component type"
                 -P ${route_dir}/run_and_expect.cmake)
set_tests_properties(e2e.city_route_guidance_and_the_jetpack PROPERTIES LABELS e2e TIMEOUT 200)
