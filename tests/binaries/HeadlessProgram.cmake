cmake_minimum_required(VERSION 3.22)

# Checks that a program carries no GUI code: no function of JUCE's component, window,
# drawing, font or picture classes, of the art face framework (qz) or of the face in its
# symbol table, and no display, toolkit or audio device library among those it loads. The symbol check run on a program that has a window
# (CONTROL) must find such functions, so that a check gone blind (a stripped binary, a
# changed name) fails instead of passing.
#
# (JUCE 7.0.5's processor class lives in a module that depends on the GUI modules, so a few
# of their static objects stay in any program with a processor; their classes' code does
# not.)
#
# cmake -DNM=... -DLDD=... -DPROGRAM=... -DCONTROL=... -P HeadlessProgram.cmake

set(gui_classes Component ComponentPeer Desktop TopLevelWindow AudioProcessorEditor Graphics
                LookAndFeel LookAndFeel_V4 Slider Button Label Font Typeface Image)
string(REPLACE ";" "|" gui_class_pattern "${gui_classes}")
set(gui_libraries libX11 libXext libXrandr libXcursor libXinerama libgtk libgdk libwebkit libGL libasound)

# The GUI classes' functions (text, weak and unique symbols) defined in the binary.
function(gui_functions_in binary out_var)
    execute_process(COMMAND "${NM}" -C --defined-only "${binary}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
    if(NOT result EQUAL 0 OR symbols STREQUAL "")
        message(FATAL_ERROR "${NM} could not read the symbols of ${binary} (${result}): ${errors}")
    endif()
    string(REGEX MATCHALL "\n[0-9a-f]+ [tTwW] (juce::(${gui_class_pattern})::|qz::|TamselEditor::)[^\n]*" found "\n${symbols}")
    set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

gui_functions_in("${CONTROL}" in_control)
list(LENGTH in_control control_count)
if(control_count EQUAL 0)
    message(FATAL_ERROR "the check finds no GUI function in ${CONTROL}, which has a window: it cannot see any")
endif()

gui_functions_in("${PROGRAM}" in_program)
if(in_program)
    list(LENGTH in_program program_count)
    list(SUBLIST in_program 0 10 first)
    message(FATAL_ERROR "${PROGRAM} carries ${program_count} GUI functions, e.g.${first}")
endif()

execute_process(COMMAND "${LDD}" "${PROGRAM}" RESULT_VARIABLE result OUTPUT_VARIABLE libraries ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT libraries MATCHES "libc\\.so")
    message(FATAL_ERROR "${LDD} could not list the libraries of ${PROGRAM} (${result}): ${errors}")
endif()
foreach(library IN LISTS gui_libraries)
    string(FIND "${libraries}" "${library}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} loads ${library}:\n${libraries}")
    endif()
endforeach()

message(STATUS "${PROGRAM}: no function of ${gui_classes}, qz or the face (${CONTROL} has ${control_count}), none of ${gui_libraries} loaded")
