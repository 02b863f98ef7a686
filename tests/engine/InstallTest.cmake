# Installs the built plug-in into an empty folder, as `cmake --install` under a prefix
# and as the `user` component into a home folder, and checks that each bundle arrives
# there whole, with its libraries still executable, that the Standalone and the render
# tool arrive in bin, that nothing else is installed, and that the README's uninstall
# step (the files of the install manifest, then the bundle folders) leaves nothing behind.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DVST3_BUNDLE=... -DLV2_BUNDLE=... -DSTANDALONE=...
#       -DRENDER_TOOL=... -P InstallTest.cmake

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

# An install writes its manifest into the build folder, where the README's uninstall step
# reads it: the test keeps its own manifest and puts back one a real install left there.
function(run_install manifest_name)
    set(built "${BUILD_DIR}/${manifest_name}")
    set(saved "${WORK_DIR}/saved-${manifest_name}")
    if(EXISTS "${built}")
        file(RENAME "${built}" "${saved}")
    endif()

    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

    if(EXISTS "${built}")
        file(RENAME "${built}" "${WORK_DIR}/${manifest_name}")
    endif()
    if(EXISTS "${saved}")
        file(RENAME "${saved}" "${built}")
    endif()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
    endif()
endfunction()

run_install(install_manifest.txt "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
run_install(install_manifest_user.txt "${CMAKE_COMMAND}" -E env "HOME=${home}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component user)

# Without a home folder the user install stops instead of filling /.vst3 and /.lv2.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=HOME "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component user
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "HOME is not set")
    message(FATAL_ERROR "a user install without HOME gave (${result}):\n${output}")
endif()

# One installed file, byte for byte the built one, and executable where it must be.
function(expect_file built installed)
    if(NOT EXISTS "${installed}")
        message(FATAL_ERROR "${installed} was not installed")
    endif()

    file(SHA256 "${built}" built_hash)
    file(SHA256 "${installed}" installed_hash)
    if(NOT built_hash STREQUAL installed_hash)
        message(FATAL_ERROR "${installed} differs from ${built}")
    endif()

    if(ARGV2 STREQUAL "EXECUTABLE")
        execute_process(COMMAND test -x "${installed}" RESULT_VARIABLE not_executable)
        if(not_executable)
            message(FATAL_ERROR "${installed} is not executable")
        endif()
    endif()
endfunction()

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
        if(file MATCHES "\\.so$")
            expect_file("${built}/${file}" "${installed}/${file}" EXECUTABLE)
        else()
            expect_file("${built}/${file}" "${installed}/${file}")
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

# The README's uninstall step: the manifest's files, then the bundle folders.
function(uninstall manifest root)
    if(NOT EXISTS "${manifest}")
        message(FATAL_ERROR "the install wrote no manifest ${manifest}")
    endif()
    run(sh -c "xargs -d '\\n' rm -f < \"$1\"" uninstall "${manifest}")
    file(GLOB_RECURSE files_left RELATIVE "${root}" "${root}/*")
    if(files_left)
        message(FATAL_ERROR "the manifest ${manifest} missed ${files_left} in ${root}")
    endif()

    file(REMOVE_RECURSE ${ARGN})
    file(GLOB_RECURSE left RELATIVE "${root}" LIST_DIRECTORIES true "${root}/*")
    list(FILTER left EXCLUDE REGEX "^(lib|lib/vst3|lib/lv2|bin|\\.vst3|\\.lv2)$")
    if(left)
        message(FATAL_ERROR "uninstalling left ${left} in ${root}")
    endif()
endfunction()

get_filename_component(vst3_name "${VST3_BUNDLE}" NAME)
get_filename_component(lv2_name "${LV2_BUNDLE}" NAME)
get_filename_component(standalone_name "${STANDALONE}" NAME)
get_filename_component(render_name "${RENDER_TOOL}" NAME)

expect_bundle("${VST3_BUNDLE}" "${prefix}/lib/vst3/${vst3_name}")
expect_bundle("${LV2_BUNDLE}" "${prefix}/lib/lv2/${lv2_name}")
expect_file("${STANDALONE}" "${prefix}/bin/${standalone_name}" EXECUTABLE)
expect_file("${RENDER_TOOL}" "${prefix}/bin/${render_name}" EXECUTABLE)
expect_only("${prefix}" "^(lib/(vst3/${vst3_name}|lv2/${lv2_name})/|bin/(${standalone_name}|${render_name})$)")

# The installed tool runs from its new place (it needs nothing from the build folder).
run("${prefix}/bin/${render_name}" --help)

expect_bundle("${VST3_BUNDLE}" "${home}/.vst3/${vst3_name}")
expect_bundle("${LV2_BUNDLE}" "${home}/.lv2/${lv2_name}")
expect_only("${home}" "^(\\.vst3/${vst3_name}|\\.lv2/${lv2_name})/")

uninstall("${WORK_DIR}/install_manifest.txt" "${prefix}" "${prefix}/lib/vst3/${vst3_name}" "${prefix}/lib/lv2/${lv2_name}")
uninstall("${WORK_DIR}/install_manifest_user.txt" "${home}" "${home}/.vst3/${vst3_name}" "${home}/.lv2/${lv2_name}")

message(STATUS "installed and uninstalled ${vst3_name}, ${lv2_name}, ${standalone_name} and ${render_name} under ${prefix} and ${home}")
