# Installs the built plug-in into an empty folder, as `cmake --install` under a prefix
# and as the `user` component into a home folder, and checks that each bundle arrives
# there whole, with its libraries still executable, and that nothing else is installed.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DVST3_BUNDLE=... -DLV2_BUNDLE=... -P InstallTest.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(home "${WORK_DIR}/home")
file(MAKE_DIRECTORY "${home}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
    endif()
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
run("${CMAKE_COMMAND}" -E env "HOME=${home}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component user)

# Without a home folder the user install stops instead of filling /.vst3 and /.lv2.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=HOME "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component user
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "HOME is not set")
    message(FATAL_ERROR "a user install without HOME gave (${result}):\n${output}")
endif()

# Every file of the built bundle, byte for byte, at the same place in the installed one.
function(expect_bundle built installed)
    if(NOT IS_DIRECTORY "${built}")
        message(FATAL_ERROR "no bundle was built at ${built}")
    endif()

    file(GLOB_RECURSE files RELATIVE "${built}" "${built}/*")
    if(NOT files)
        message(FATAL_ERROR "the bundle ${built} is empty")
    endif()

    foreach(file IN LISTS files)
        if(NOT EXISTS "${installed}/${file}")
            message(FATAL_ERROR "${installed}/${file} was not installed")
        endif()

        file(SHA256 "${built}/${file}" built_hash)
        file(SHA256 "${installed}/${file}" installed_hash)
        if(NOT built_hash STREQUAL installed_hash)
            message(FATAL_ERROR "${installed}/${file} differs from ${built}/${file}")
        endif()

        if(file MATCHES "\\.so$")
            execute_process(COMMAND test -x "${installed}/${file}" RESULT_VARIABLE not_executable)
            if(not_executable)
                message(FATAL_ERROR "${installed}/${file} is not executable")
            endif()
        endif()
    endforeach()
endfunction()

# Nothing but the two bundles lands in the folder.
function(expect_only root allowed_pattern)
    file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*")
    foreach(file IN LISTS files)
        if(NOT file MATCHES "${allowed_pattern}")
            message(FATAL_ERROR "installing also put ${root}/${file} there")
        endif()
    endforeach()
endfunction()

get_filename_component(vst3_name "${VST3_BUNDLE}" NAME)
get_filename_component(lv2_name "${LV2_BUNDLE}" NAME)

expect_bundle("${VST3_BUNDLE}" "${prefix}/lib/vst3/${vst3_name}")
expect_bundle("${LV2_BUNDLE}" "${prefix}/lib/lv2/${lv2_name}")
expect_only("${prefix}" "^lib/(vst3/${vst3_name}|lv2/${lv2_name})/")

expect_bundle("${VST3_BUNDLE}" "${home}/.vst3/${vst3_name}")
expect_bundle("${LV2_BUNDLE}" "${home}/.lv2/${lv2_name}")
expect_only("${home}" "^(\\.vst3/${vst3_name}|\\.lv2/${lv2_name})/")

message(STATUS "installed ${vst3_name} and ${lv2_name} under ${prefix} and ${home}")
