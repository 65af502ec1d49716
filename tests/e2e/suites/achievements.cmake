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

# Statistics feed the stores through the binding: police kills rise through the progress reports to the
# unlock, money and the airfield mission move their achievements, the kills and money their leaderboards. A
# damaged line appended to the counters' file is skipped, the file kept beside itself and written clean.
string(ASCII 31 unit_separator)
set(stats_data ${CMAKE_CURRENT_BINARY_DIR}/data-statistics)
add_test(NAME e2e.statistics_feed_achievements_and_survive_a_damaged_file
         COMMAND ${CMAKE_COMMAND} -DBIN=${TOLVARAN_BIN} -DDATA_DIR=${stats_data}
                 "-DARGS=--headless;--trace-events;--frames;2000;--data-dir;${stats_data};--script;${e2e_dir}/statistics_script.txt"
                 "-DEXPECT=stat PlayingDaysInARow = 1;stat KilledPolice = 0;achievement KillPolice progress=90 confirmed=yes;achievement OpenSettings progress=100 confirmed=yes;achievement AirfieldMissions progress=33.3333 confirmed=yes;achievement KillPolice progress=100 confirmed=yes;stat OpenedSettings = True;stat MoneyEarned = 500;stat MaxMoneyInAccount = 3500;stat KilledNpcs = 10;stat KilledPedestrians = 0;stat KilledPolice = 10;stat KilledEnemies = 0;stat FinishedAirfieldMissions = 1;leaderboard MostKills value=10 confirmed=yes;leaderboard MostMoney value=3500 confirmed=yes;ach_killpolice 10 ;ach_killpolice 20 ;ach_killpolice 30 ;ach_killpolice 40 ;ach_killpolice 50 ;ach_killpolice 60 ;ach_killpolice 70 ;ach_killpolice 80 ;ach_killpolice 90 ;ach_killpolice 100 "
                 "-DEXPECT_REGEX=achievement EarnMoney progress=5 confirmed=yes;achievement HoldMoney progress=7 confirmed=yes"
                 -DTEXT_FILE=KeltraFiles/Statistics/IntStats.txt
                 "-DTEXT_FILE_REGEX1=KilledPolice.10\n"
                 "-DEDIT_REGEX=KilledPolice"
                 "-DEDIT_TO=Broken${unit_separator}x\nKilledPolice"
                 "-DARGS2=--headless;--trace-events;--frames;1000;--data-dir;${stats_data};--script;${e2e_dir}/statistics_relaunch_script.txt"
                 "-DEXPECT2=skipped a damaged line of 'Statistics/IntStats.txt';kept a copy of damaged 'Statistics/IntStats.txt' as 'Statistics/IntStats.txt.damaged-1';stat KilledPolice = 11"
                 "-DTEXT_FILE_REGEX=KilledPolice.11\n"
                 -DTEXT_FILE_REJECT=Broken
                 -P ${e2e_dir}/run_and_expect.cmake)
