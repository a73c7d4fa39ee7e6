cmake_minimum_required(VERSION 3.25)
# Runs one macro through kernel-run and compares its callback transcript with the expected one.
# A first line "// args: ..." in the macro, or OPTIONS, gives kernel-run its options. "@SOURCE_DIR@" in the macro
# stands for the source tree and "@MODEL@" for the bundled model, so that a macro (an example's among them) can
# name it; the filled-in copy goes to WORK_DIR.
# Progress lines (200) say when a poll fell into a run, not what the kernel did: they are left out, except
# with --stop-on-progress, where the one progress line that got the reply is kept without its plan and percent:
# on a busy machine the macro's own heartbeat (plan 0) can come before the first plan's progress, and either
# reply must stop the run the same way.
file(STRINGS ${MACRO} first LIMIT_COUNT 1)
set(options)
if(DEFINED OPTIONS)
  separate_arguments(options UNIX_COMMAND "${OPTIONS}")
endif()
if(first MATCHES "^// args: (.*)$")
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
get_filename_component(name ${MACRO} NAME)
file(READ ${MACRO} text)
string(REPLACE "@SOURCE_DIR@" "${SOURCE_DIR}" text "${text}")
string(REPLACE "@MODEL@" "${SOURCE_DIR}/examples/stepped_block.stl" text "${text}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/${name} "${text}")
execute_process(COMMAND ${RUNNER} ${options} ${WORK_DIR}/${name} OUTPUT_VARIABLE actual RESULT_VARIABLE status
                WORKING_DIRECTORY ${WORK_DIR})
file(READ ${EXPECTED} expected)
# A run the kernel reports a failure for (code 100, any status but 106, an empty boundary output) has failed,
# and kernel-run says so by its exit status.
set(wanted 0)
if(expected MATCHES "(^|\n)100 [-0-9]+ 10[1-5]\n")
  set(wanted 1)
endif()
if(NOT status EQUAL wanted)
  message(FATAL_ERROR "kernel-run exited with ${status}, expected ${wanted}")
endif()
string(REGEX MATCHALL "[^\n]*\n" lines "${actual}")
set(actual "")
foreach(line IN LISTS lines)
  if(line MATCHES "^200 ([-0-9]+) [-0-9]+ (.*)$")
    if("--stop-on-progress" IN_LIST options)
      string(APPEND actual "200 * * ${CMAKE_MATCH_2}")
    endif()
  else()
    string(APPEND actual "${line}")
  endif()
endforeach()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "transcript differs\n--- expected\n${expected}--- actual\n${actual}")
endif()
