# The embedded art's files. The order of this list is the order of
# BinaryData::namedResourceList, which the art store walks, so keep it as it stands.
set(tamsel_art_files
    art.json
    tamsel@1x.png
    tamsel@2x.png
    tamsel@3x.png
    panel@1x.png
    panel@2x.png
    panel@3x.png
    tab@1x.png
    tab@2x.png
    tab@3x.png
    charset.json
    common.json
    logo@1x.png
    logo@2x.png
    logo@3x.png)

# Sets out_var to the full paths of the given files in dir. A missing file stops the
# configuration with its name: left out, it would only show as a plug-in whose face has
# quietly fallen back to the knob.
function(tamsel_find_art_files out_var dir)
    set(paths)
    foreach(file IN LISTS ARGN)
        if(NOT EXISTS "${dir}/${file}")
            message(FATAL_ERROR "Embedded art file missing: ${file} (looked for ${dir}/${file})")
        endif()
        list(APPEND paths "${dir}/${file}")
    endforeach()
    set(${out_var} "${paths}" PARENT_SCOPE)
endfunction()
