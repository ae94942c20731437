# Every target reaches headers as "folder/header.h" from the project root, but
# only through an include root of its own in the build tree that holds links to
# the headers it offers. A target thus sees its own headers and those of what it
# links, and nothing else: a wrong-way include fails to compile.

set(OSTRUM_OFFERED_HEADERS_DIR "${PROJECT_BINARY_DIR}/offered-headers")
# Rebuilt at every configure, so a removed header cannot linger.
file(REMOVE_RECURSE "${OSTRUM_OFFERED_HEADERS_DIR}")

# ostrum_offer_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <header>...)
# Headers are named relative to the calling folder. PRIVATE headers are seen by
# the target's own sources only.
function(ostrum_offer_headers target scope)
    if(scope STREQUAL "PRIVATE")
        set(root "${OSTRUM_OFFERED_HEADERS_DIR}/${target}-private")
    else()
        set(root "${OSTRUM_OFFERED_HEADERS_DIR}/${target}")
    endif()
    foreach(header IN LISTS ARGN)
        set(source "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
        get_filename_component(folder "${root}/${relative}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(CREATE_LINK "${source}" "${root}/${relative}" SYMBOLIC COPY_ON_ERROR)
    endforeach()
    target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${root}>")
endfunction()
