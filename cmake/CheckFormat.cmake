# The formatting check: every C++ file of the tree is as clang-format leaves it with the
# repository's .clang-format; the files it would change are listed.
# Usage: cmake -DSOURCE_DIR=<project> -DCLANG_FORMAT=<clang-format> -P CheckFormat.cmake
cmake_minimum_required(VERSION 3.25)
set(folders text vm sysfuncs compiler integrations document cli platform help editor app web
    tests bench)
set(sources "")
foreach(folder ${folders})
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
endforeach()
list(FILTER sources EXCLUDE REGEX "/node_modules/")

# One clang-format for all the files; it names each file it would change in its messages.
execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run --Werror ${sources}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
    string(REGEX MATCHALL "[^\n]*:[0-9]+:[0-9]+: error:" places "${messages}")
    set(faults "")
    foreach(place ${places})
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${place}")
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        list(APPEND faults "${name}")
    endforeach()
    list(REMOVE_DUPLICATES faults)
    list(JOIN faults "\n  " text)
    string(SUBSTRING "${messages}" 0 4000 messages)
    message(FATAL_ERROR "Not formatted (clang-format -i FILE):\n  ${text}\n${messages}")
endif()
