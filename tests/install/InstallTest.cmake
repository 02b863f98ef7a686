# Installs a build into an empty folder, as `cmake --install` under a prefix and as the
# `user` component into a home folder, and checks that what the build made arrives there
# whole (each bundle with its libraries still executable, the programs in bin), that
# nothing else is installed (not even an empty folder), and that the README's uninstall
# step (the files of the install manifest, then the bundle folders) leaves nothing behind.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DVST3_BUNDLE=... -DLV2_BUNDLE=... -DRENDER_TOOL=...
#       [-DBUNDLES_BUILT=ON -DSTANDALONE=...] [-DSOURCE_DIR=... -DBUILD_TARGET=... -DGENERATOR=... -DCONFIG=...
#       -DCXX_COMPILER=... -DC_COMPILER=... -DLAUNCHER=... -DLAYOUT_OF=...] -P InstallTest.cmake
#
# With BUILD_TARGET, BUILD_DIR is a build folder of its own, configured from SOURCE_DIR and
# built for that one target, as the README's first command builds the render tool alone;
# the paths given are those of the build folder LAYOUT_OF, and lie at the same places in it.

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

if(BUILD_TARGET)
    set(configure_args -G "${GENERATOR}" "-DCMAKE_BUILD_TYPE=${CONFIG}"
        -DTAMSEL_BUILD_TESTS=OFF -DTAMSEL_BUILD_BENCH=OFF
        "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_C_COMPILER=${C_COMPILER}")
    if(LAUNCHER)
        list(APPEND configure_args "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}")
    endif()
    run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" ${configure_args})
    run("${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${BUILD_TARGET}" --parallel 2)
    foreach(path VST3_BUNDLE LV2_BUNDLE RENDER_TOOL)
        string(REPLACE "${LAYOUT_OF}/" "${BUILD_DIR}/" ${path} "${${path}}")
    endforeach()
endif()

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

# Nothing but the expected files and bundles, and the folders that hold them, lands under
# root: an empty bundle folder counts as something else.
function(expect_only root)
    file(GLOB_RECURSE found RELATIVE "${root}" LIST_DIRECTORIES true "${root}/*")
    foreach(path IN LISTS found)
        set(allowed FALSE)
        foreach(expected IN LISTS ARGN)
            string(FIND "${expected}/" "${path}/" at_start)
            string(FIND "${path}" "${expected}/" inside)
            if(at_start EQUAL 0 OR inside EQUAL 0)
                set(allowed TRUE)
            endif()
        endforeach()
        if(NOT allowed)
            message(FATAL_ERROR "installing also put ${root}/${path} there")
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

    run(rm -rf ${ARGN})
    file(GLOB_RECURSE left RELATIVE "${root}" LIST_DIRECTORIES true "${root}/*")
    list(FILTER left EXCLUDE REGEX "^(lib|lib/vst3|lib/lv2|bin|\\.vst3|\\.lv2)$")
    if(left)
        message(FATAL_ERROR "uninstalling left ${left} in ${root}")
    endif()
endfunction()

get_filename_component(vst3_name "${VST3_BUNDLE}" NAME)
get_filename_component(lv2_name "${LV2_BUNDLE}" NAME)

set(in_prefix "")
set(in_home "")
if(BUNDLES_BUILT)
    expect_bundle("${VST3_BUNDLE}" "${prefix}/lib/vst3/${vst3_name}")
    expect_bundle("${LV2_BUNDLE}" "${prefix}/lib/lv2/${lv2_name}")
    expect_bundle("${VST3_BUNDLE}" "${home}/.vst3/${vst3_name}")
    expect_bundle("${LV2_BUNDLE}" "${home}/.lv2/${lv2_name}")
    list(APPEND in_prefix "lib/vst3/${vst3_name}" "lib/lv2/${lv2_name}")
    list(APPEND in_home ".vst3/${vst3_name}" ".lv2/${lv2_name}")
endif()
if(STANDALONE)
    get_filename_component(standalone_name "${STANDALONE}" NAME)
    expect_file("${STANDALONE}" "${prefix}/bin/${standalone_name}" EXECUTABLE)
    list(APPEND in_prefix "bin/${standalone_name}")
endif()
get_filename_component(render_name "${RENDER_TOOL}" NAME)
expect_file("${RENDER_TOOL}" "${prefix}/bin/${render_name}" EXECUTABLE)
list(APPEND in_prefix "bin/${render_name}")
# The installed tool runs from its new place (it needs nothing from the build folder).
run("${prefix}/bin/${render_name}" --help)
expect_only("${prefix}" ${in_prefix})
expect_only("${home}" ${in_home})

uninstall("${WORK_DIR}/install_manifest.txt" "${prefix}" "${prefix}/lib/vst3/${vst3_name}" "${prefix}/lib/lv2/${lv2_name}")
uninstall("${WORK_DIR}/install_manifest_user.txt" "${home}" "${home}/.vst3/${vst3_name}" "${home}/.lv2/${lv2_name}")

message(STATUS "installed and uninstalled ${in_prefix} under ${prefix} and ${in_home} under ${home}")
