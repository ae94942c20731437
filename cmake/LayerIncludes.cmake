# The include rules the layers keep, checked on every source at configure
# time: the include roots of OfferedHeaders.cmake leave two ways round them
# (the system's include path, which holds hidapi, and a quoted include, which
# searches the including file's own folder), and one tool's logic shares its
# library with the others'.
#
# As a script, for the build's own test of the rules:
#   cmake -DSOURCE=<file> [-DTOOL=<tool folder>] -P LayerIncludes.cmake

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()

# The tool folders whose logic must not include each other.
set(OSTRUM_TOOL_FOLDERS console viewer firmware setup)

# ostrum_check_layer_includes(<file> <tool>)
# <file> sits in a layer above parlec/; <tool> is its tool folder when it is
# a tool's logic, else empty.
function(ostrum_check_layer_includes file tool)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
            set(included "${CMAKE_MATCH_1}")
        else()
            continue()
        endif()
        if(included MATCHES "(^|/)hidapi")
            message(FATAL_ERROR "${file}: includes ${included}: only parlec/ talks to hidapi")
        endif()
        if(NOT line MATCHES "\"")
            continue()
        endif()
        if(included MATCHES "^\\.\\.?/" OR NOT included MATCHES "/")
            message(FATAL_ERROR
                "${file}: includes \"${included}\": a quoted include names its folder "
                "from the project root (\"folder/header.h\")")
        endif()
        if(included MATCHES "^parlec/" AND NOT included STREQUAL "parlec/parlec.h")
            message(FATAL_ERROR
                "${file}: includes \"${included}\": parlec/parlec.h is the library's only "
                "public header")
        endif()
        if(tool AND included MATCHES "^([^/]+)/")
            set(folder "${CMAKE_MATCH_1}")
            if(folder IN_LIST OSTRUM_TOOL_FOLDERS AND NOT folder STREQUAL tool)
                message(FATAL_ERROR
                    "${file}: includes \"${included}\": one tool's logic never includes "
                    "another tool's")
            endif()
        endif()
    endforeach()
endfunction()

# ostrum_check_target_includes(<target> <logic>)
# Every source of the target, and the header of the same name beside it.
function(ostrum_check_target_includes target logic)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE "${source}")
            get_target_property(folder ${target} SOURCE_DIR)
            set(source "${folder}/${source}")
        endif()
        if(NOT EXISTS "${source}" OR source MATCHES "_autogen/")
            continue()
        endif()
        get_filename_component(folder "${source}" DIRECTORY)
        get_filename_component(name "${source}" NAME_WE)
        get_filename_component(folder_name "${folder}" NAME)
        set(tool "")
        if(logic AND folder_name IN_LIST OSTRUM_TOOL_FOLDERS)
            set(tool "${folder_name}")
        endif()
        ostrum_check_layer_includes("${source}" "${tool}")
        if(EXISTS "${folder}/${name}.h" AND NOT source STREQUAL "${folder}/${name}.h")
            ostrum_check_layer_includes("${folder}/${name}.h" "${tool}")
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SOURCE)
    ostrum_check_layer_includes("${SOURCE}" "${TOOL}")
endif()
