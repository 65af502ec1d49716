# Achievements and leaderboards over the stand-in game service: one report at a time, a late lower
# confirmation never lowers a stored value, a whole score confirms a fraction, a report that never answers
# times out after 30 s; the unconfirmed values are sent again 10 s into the next start.
set(e2e_dir ${CMAKE_CURRENT_LIST_DIR}/..)
set(ach_data ${CMAKE_CURRENT_BINARY_DIR}/data-achievements)
add_test(NAME e2e.achievements_confirm_and_resend
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${ach_data}
                 "-DARGS=--headless;--trace-events;--frames;3000;--data-dir;${ach_data};--script;${e2e_dir}/achievements_script.txt"
                 "-DEXPECT=raised GPGLoginStatusChanged;games signedin=yes inflight=none queued=0;achievement KillPolice progress=100 confirmed=no;leaderboard MostKills value=12 confirmed=yes;games signedin=yes inflight=EarnMoney queued=1;achievement KillPolice progress=100 confirmed=no;achievement EarnMoney progress=10 confirmed=no;achievement HoldMoney progress=20 confirmed=yes;games.sdk report ach_killpolice 40 ;result=ok;games.sdk report ach_killpolice 90 ;result=ok;games.sdk report ach_killpolice 100 ;result=fail;games.sdk report lb_mostkills 12 ;result=ok;games.sdk report ach_earnmoney 10 ;answered=- result=none;games.sdk report ach_holdmoney 20 ;result=ok"
                 "-DCOUNT=1:games.sdk report lb_mostkills"
                 "-DEXPECT_REGEX=ach_earnmoney 10 sent=([0-9]+) answered=- result=none"
                 -DTEXT_FILE=KeltraFiles/AchievementsAndLeaderboards/AchievementsData.txt
                 "-DTEXT_FILE_REGEX1=KillPolice.100.False\n"
                 "-DARGS2=--headless;--trace-events;--frames;1500;--data-dir;${ach_data};--script;${e2e_dir}/achievements_relaunch_script.txt"
                 "-DEXPECT2=achievement KillPolice progress=100 confirmed=yes;achievement EarnMoney progress=10 confirmed=yes;games.sdk report ach_killpolice 100 ;games.sdk report ach_earnmoney 10 "
                 "-DTEXT_FILE_REGEX=KillPolice.100.True\n;EarnMoney.10.True\n"
                 -P ${e2e_dir}/run_and_expect.cmake)

