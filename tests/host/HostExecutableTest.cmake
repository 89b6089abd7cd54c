# The host and the application server as a user meets them: the command line, and an
# installation to a scratch prefix that then runs for a user with a scratch home folder.
#   cmake -DHOST=... -DBUILD=... -DWORK=... -P HostExecutableTest.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")

function(expect_exit code)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME
                --unset=XDG_STATE_HOME --unset=KOVI_REGISTRY "HOME=${WORK}/home"
                QT_QPA_PLATFORM=offscreen ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL code)
        message(FATAL_ERROR "${ARGN}: exit ${result}, expected ${code}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

expect_exit(0 "${HOST}" --help)
if(NOT out MATCHES "usage: vantorhost" OR NOT out MATCHES "--server HOST:PORT")
    message(FATAL_ERROR "--help does not print the usage to stdout: ${out}")
endif()
expect_exit(0 "${HOST}" --version)
if(NOT out MATCHES "^vantorhost [0-9]")
    message(FATAL_ERROR "--version: ${out}")
endif()
expect_exit(2 "${HOST}" --no-such-option)
if(NOT err MATCHES "unknown option \"--no-such-option\"; see vantorhost --help")
    message(FATAL_ERROR "an unknown option does not point to --help: ${err}")
endif()
expect_exit(1 "${HOST}" --user NOBODY)
if(NOT err MATCHES "no user \"NOBODY\"")
    message(FATAL_ERROR "a refused login does not say which: ${err}")
endif()

# The installation runs on its own: no data beside its programs, the module and the shared data
# in the prefix layout.
set(prefix "${WORK}/prefix")
expect_exit(0 "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")
foreach(installed bin/vantorhost bin/appserver lib/libkplatform.so lib/kovi/KOVI27C.so
        share/kovi/messages.txt share/kovi/phrases.txt share/kovi/Language
        share/kovi/MultiLanguage/CHS share/kovi/seed/accounts.csv)
    if(NOT EXISTS "${prefix}/${installed}")
        message(FATAL_ERROR "the installation lacks ${installed}")
    endif()
endforeach()
expect_exit(0 "${prefix}/bin/vantorhost" --screenshot "${WORK}/form.png")
if(NOT EXISTS "${WORK}/form.png" OR NOT EXISTS "${WORK}/home/.local/share/kovi/vantor-demo.db")
    message(FATAL_ERROR "the installed host did not show the form: ${out}${err}")
endif()
expect_exit(0 "${prefix}/bin/appserver" --init-db "${WORK}/served.db")
file(REMOVE_RECURSE "${WORK}")
