# Run as a script: the art's file list resolved against folders of empty stand-in files.
# A folder without one of the files must stop the configuration naming that file; the
# complete folder gives every file's path, in the list's order.
#   cmake -D ART_FILES_MODULE=<assets/ArtFiles.cmake> -D SCRATCH_DIR=<dir> -P MissingArtFile.cmake
include("${ART_FILES_MODULE}")

set(probe "${SCRATCH_DIR}/probe.cmake")
file(WRITE "${probe}" "
include(\"${ART_FILES_MODULE}\")
tamsel_find_art_files(paths \"\${ART_DIR}\" \${tamsel_art_files})
message(\"found: \${paths}\")
")

list(GET tamsel_art_files 0 first)
list(GET tamsel_art_files 5 middle)
list(GET tamsel_art_files -1 last)
set(failures 0)

# "-" stands for the complete folder.
foreach(missing IN ITEMS - ${first} ${middle} ${last})
    set(dir "${SCRATCH_DIR}/art")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    foreach(file IN LISTS tamsel_art_files)
        if(NOT file STREQUAL missing)
            file(TOUCH "${dir}/${file}")
        endif()
    endforeach()

    execute_process(COMMAND "${CMAKE_COMMAND}" -D "ART_DIR=${dir}" -P "${probe}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

    if(missing STREQUAL "-")
        list(TRANSFORM tamsel_art_files PREPEND "${dir}/" OUTPUT_VARIABLE expected)
        string(FIND "${output}" "found: ${expected}\n" at)
        if(NOT result EQUAL 0 OR at EQUAL -1)
            message(SEND_ERROR "the complete art folder gave (${result}):\n${output}")
            math(EXPR failures "${failures} + 1")
        endif()
    else()
        string(FIND "${output}" "missing: ${missing}" at)
        if(result EQUAL 0 OR at EQUAL -1)
            message(SEND_ERROR "without ${missing} (${result}):\n${output}")
            math(EXPR failures "${failures} + 1")
        endif()
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} art folder(s) not handled as expected")
endif()
