# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake, see
# scripts/build-windows.sh): what runs there without Qt, and its tests, which
# run under Wine. Included from the top-level CMakeLists.txt in place of the
# Linux targets. The tool folders add their dialogs only where the target
# ostrum_dialogs exists, so a build with a Qt for Windows (its prefix in
# CMAKE_PREFIX_PATH) makes the Qt layers here before the tool folders.

# hidapi's header alone, for the virtual interface, which offers hidapi's
# functions to the library's hidapi backend as on Linux. It is Debian's, from
# outside the mingw tree; nothing of hidapi is linked.
find_path(HIDAPI_INCLUDE_DIRS hidapi.h PATHS /usr/include/hidapi NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The products (parlec.dll and the programs) in bin/, the tests and the fake
# HID DLLs beside them in tests-bin/.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# CLI11's header alone (Debian's, header-only), through a folder that holds
# nothing else: the build machine's /usr/include must stay out of a mingw build.
set(cli11_root ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${cli11_root})
file(CREATE_LINK /usr/include/CLI ${cli11_root}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${cli11_root})

add_subdirectory(parlec)
add_subdirectory(sim)

# The tools' logic, as on Linux, without Qt; the tool folders add to it.
add_library(ostrum_logic STATIC)
target_link_libraries(ostrum_logic PUBLIC parlec_api)

# The desktop programs and their dialogs, where a Qt for Windows is given
# (scripts/build-windows.sh gives the one scripts/build-qt-windows.sh built)
# and the virtual interface's watch, which ostrum-virtual follows, builds; the
# layers as on Linux, made before the tool folders that add to them.
find_package(Qt6 6.4 QUIET COMPONENTS Widgets Test)
set(OSTRUM_WINDOWS_DESKTOP OFF)
if(Qt6_FOUND AND TARGET ostrum_sim_watch)
    set(OSTRUM_WINDOWS_DESKTOP ON)
    ostrum_add_window_layers()
endif()
add_subdirectory(dmx)
add_subdirectory(console)
add_subdirectory(firmware)
add_subdirectory(setup)
add_subdirectory(viewer)
add_subdirectory(hotplug)
add_subdirectory(flasher)
if(OSTRUM_WINDOWS_DESKTOP)
    add_subdirectory(ui)
    add_subdirectory(resources)
    add_subdirectory(app)
    add_subdirectory(dmxline)
    if(OSTRUM_BUILD_SCREENSHOT_TOOL)
        add_subdirectory(docs)
    endif()
endif()

if(OSTRUM_BUILD_TESTS)
    # GoogleTest from Debian's sources (package googletest), built with mingw.
    set(OSTRUM_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${OSTRUM_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_subdirectory(tests/windows)
endif()
