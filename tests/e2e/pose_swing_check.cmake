# Runs run_and_expect.cmake, then reads the "NAME state=... lthigh=A rthigh=B larm=C rarm=D" lines that
# pose.info printed for POSE_NAME before POSE_SPLIT: some line must have the left thigh more than
# POSE_SWING degrees forward while the right is as far back, and another the other way round. With
# POSE_RARM_MIN, the first such line after POSE_SPLIT must show the right arm above that pitch.
include(${CMAKE_CURRENT_LIST_DIR}/run_and_expect.cmake)

set(number "-?[0-9]+\\.[0-9]")
string(FIND "${out}" "${POSE_SPLIT}" split)
if(split EQUAL -1)
  message(FATAL_ERROR "expected '${POSE_SPLIT}' on stdout:\n${out}")
endif()
string(SUBSTRING "${out}" 0 ${split} before)
string(SUBSTRING "${out}" ${split} -1 after)

# Whole degrees of a printed pitch (the decimals do not change which side of the limit it lies).
function(whole_degrees text result)
  string(REGEX MATCH "^(-?[0-9]+)" whole "${text}")
  set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

string(REGEX MATCHALL "${POSE_NAME} state=[a-z]+ speed=[0-9.]+ lthigh=${number} rthigh=${number}" lines "${before}")
set(left_leads FALSE)
set(right_leads FALSE)
foreach(line IN LISTS lines)
  string(REGEX MATCH "lthigh=(${number}) rthigh=(${number})" pitches "${line}")
  whole_degrees("${CMAKE_MATCH_1}" left)
  whole_degrees("${CMAKE_MATCH_2}" right)
  if(left GREATER ${POSE_SWING} AND right LESS -${POSE_SWING})
    set(left_leads TRUE)
  endif()
  if(right GREATER ${POSE_SWING} AND left LESS -${POSE_SWING})
    set(right_leads TRUE)
  endif()
endforeach()
if(NOT left_leads OR NOT right_leads)
  message(FATAL_ERROR "the thighs of ${POSE_NAME} did not swing ${POSE_SWING} degrees each way in opposite phase:\n${lines}")
endif()

if(DEFINED POSE_RARM_MIN)
  string(REGEX MATCH "${POSE_NAME} state=[^\n]* rarm=(${number})" aimed "${after}")
  if(NOT aimed)
    message(FATAL_ERROR "no pose of ${POSE_NAME} after '${POSE_SPLIT}':\n${after}")
  endif()
  whole_degrees("${CMAKE_MATCH_1}" rarm)
  if(NOT rarm GREATER ${POSE_RARM_MIN})
    message(FATAL_ERROR "the right arm of ${POSE_NAME} is at ${rarm} degrees, not above ${POSE_RARM_MIN}:\n${aimed}")
  endif()
endif()
