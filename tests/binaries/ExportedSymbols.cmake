cmake_minimum_required(VERSION 3.22)

# Checks that a plug-in binary exports exactly its format's entry points: every name in
# EXPECTED is there, and nothing else is, apart from the marks the linker adds to every
# shared object. Anything more (our classes, JUCE's, the embedded art) could meet another
# plug-in's copy of the same name in the host's process.
#
# cmake -DNM=... -DBINARY=... -DEXPECTED=name,name,... -P ExportedSymbols.cmake

string(REPLACE "," ";" EXPECTED "${EXPECTED}")

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${BINARY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${BINARY} (${result}): ${errors}")
endif()

# posix format: "name type value size", one symbol a line.
string(REPLACE "\n" ";" lines "${output}")
set(exported)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()

# The marks the linker defines in every binary; and in a program, the C++ library's objects
# copied into it at load time (named with the library's version, "...@GLIBCXX_3.4").
set(linker_marks _init _fini _edata _end __bss_start _IO_stdin_used)
set(unexpected)
foreach(name IN LISTS exported)
    if(NOT name IN_LIST EXPECTED AND NOT name IN_LIST linker_marks AND NOT name MATCHES "@")
        list(APPEND unexpected "${name}")
    endif()
endforeach()

set(missing)
foreach(name IN LISTS EXPECTED)
    if(NOT name IN_LIST exported)
        list(APPEND missing "${name}")
    endif()
endforeach()

if(unexpected OR missing)
    list(LENGTH unexpected unexpected_count)
    string(REPLACE ";" "\n  " unexpected_lines "${unexpected}")
    message(FATAL_ERROR "${BINARY}:\nmissing entry points: ${missing}\n"
                        "${unexpected_count} exported beyond the entry points:\n  ${unexpected_lines}")
endif()

message(STATUS "${BINARY} exports ${EXPECTED} and nothing else")
