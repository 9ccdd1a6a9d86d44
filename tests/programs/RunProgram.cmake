# Runs one program test: kavro-run on CASE.kvr in its own folder on ENGINE (a value of
# KAVRO_ENGINE), with CASE.in as standard input when it exists, and compares standard output with
# CASE.out, the exit status with CASE.status (0 when absent) and standard error with CASE.err
# (empty when absent).
# Usage: cmake -DRUNNER=... -DCASE=/path/to/case.kvr -DENGINE=native -DSECONDS=20 -P RunProgram.cmake
get_filename_component(dir "${CASE}" DIRECTORY)
get_filename_component(name "${CASE}" NAME_WE)
get_filename_component(file "${CASE}" NAME)

if(NOT SECONDS)
    set(SECONDS 20)
endif()
set(input /dev/null)
if(EXISTS "${dir}/${name}.in")
    set(input "${dir}/${name}.in")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env KAVRO_ENGINE=${ENGINE} "${RUNNER}" "${file}"
    WORKING_DIRECTORY "${dir}"
    INPUT_FILE "${input}"
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status
    TIMEOUT ${SECONDS})

set(expected_out "")
if(EXISTS "${dir}/${name}.out")
    file(READ "${dir}/${name}.out" expected_out)
endif()
set(expected_err "")
if(EXISTS "${dir}/${name}.err")
    file(READ "${dir}/${name}.err" expected_err)
endif()
set(expected_status 0)
if(EXISTS "${dir}/${name}.status")
    file(STRINGS "${dir}/${name}.status" expected_status LIMIT_COUNT 1)
endif()

set(failed FALSE)
if(NOT "${status}" STREQUAL "${expected_status}")
    message("exit status ${status}, expected ${expected_status}")
    set(failed TRUE)
endif()
if(NOT "${out}" STREQUAL "${expected_out}")
    message("standard output:\n[${out}]\nexpected:\n[${expected_out}]")
    set(failed TRUE)
endif()
if(NOT "${err}" STREQUAL "${expected_err}")
    message("standard error:\n[${err}]\nexpected:\n[${expected_err}]")
    set(failed TRUE)
endif()
if(failed)
    message(FATAL_ERROR "${CASE} failed")
endif()
