# The renderer's development commands. Windowed under the virtual display: the combat range's frame to a
# picture, and the player and the turret's walker found on screen by their pixels (each a jointed figure of ten
# parts or more). Headless: no GL, so each command says so in one line and nothing is written.
set(render_shot ${CMAKE_CURRENT_BINARY_DIR}/render_combat_look.png)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/render_look_script.txt
     "after MenuSceneLoaded +30 event.raise LoadGameScene CombatTest\n"
     "after PlayerSpawned +60 render.screenshot ${render_shot}\n"
     "after PlayerSpawned +61 render.probe PlayerCharacter\n"
     "after PlayerSpawned +61 render.probe TurretWalker\n"
     "after PlayerSpawned +61 render.screenshot ${PROJECT_SOURCE_DIR}/content/look.png\n"
     "after PlayerSpawned +70 quit\n")
add_test(NAME e2e.render_screenshot_and_probes_in_a_window
         COMMAND ${CMAKE_COMMAND} -DBIN=xvfb-run -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-render-look
                 "-DARGS=-a;-s;-screen 0 1280x720x24;${TOLVARAN_BIN};--consent;pass;--frames;3000;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-render-look;--script;${CMAKE_CURRENT_BINARY_DIR}/render_look_script.txt"
                 "-DEXPECT=Screenshot written: ${render_shot}"
                 "-DEXPECT_REGEX=PlayerCharacter renderers=[1-9][0-9]+ drawn=[1-9][0-9]* rect=[0-9]+,[0-9]+,[0-9]+,[0-9]+;TurretWalker renderers=[1-9][0-9]+ drawn=[1-9][0-9]* rect=;refused .*look.png: inside the game's content"
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.render_screenshot_and_probes_in_a_window PROPERTIES LABELS window TIMEOUT 200)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/render_headless_script.txt
     "10 render.screenshot ${CMAKE_CURRENT_BINARY_DIR}/render_headless.png\n"
     "10 render.probe Nobody\n")
add_test(NAME e2e.render_commands_headless_say_there_is_no_gl
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-render-headless
                 "-DARGS=--headless;--frames;60;--data-dir;${CMAKE_CURRENT_BINARY_DIR}/data-render-headless;--script;${CMAKE_CURRENT_BINARY_DIR}/render_headless_script.txt"
                 "-DEXPECT=render.screenshot: no GL context in this run (headless), nothing done;render.probe: no GL context"
                 "-DREJECT=Screenshot written"
                 -P ${CMAKE_CURRENT_LIST_DIR}/../run_and_expect.cmake)
set_tests_properties(e2e.render_commands_headless_say_there_is_no_gl PROPERTIES LABELS e2e TIMEOUT 100)
