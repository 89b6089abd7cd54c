# Runs the appserver executable's database commands: cmake -DAPPSERVER=... -DWORK=... -P
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(expect_exit code)
    execute_process(COMMAND "${APPSERVER}" ${ARGN} RESULT_VARIABLE result
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL code)
        message(FATAL_ERROR "appserver ${ARGN}: exit ${result}, expected ${code}\n${out}${err}")
    endif()
endfunction()

expect_exit(0 --init-db "${WORK}/demo.db")
if(NOT EXISTS "${WORK}/demo.db")
    message(FATAL_ERROR "--init-db made no database")
endif()
# An existing file is left alone, a missing database is not served without --seed, and a bad
# seed folder leaves no half-made file behind.
expect_exit(1 --init-db "${WORK}/demo.db")
expect_exit(1 --database "${WORK}/missing.db")
expect_exit(1 --init-db "${WORK}/bad.db" --seed-dir "${WORK}/no-such-folder")
if(EXISTS "${WORK}/bad.db")
    message(FATAL_ERROR "a failed --init-db left its file")
endif()
expect_exit(2 --port 0 --database "${WORK}/demo.db")
expect_exit(2 --unknown)
file(REMOVE_RECURSE "${WORK}")
