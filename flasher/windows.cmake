# ostrum-upgrade.exe on parlec.dll, and ostrum-upgrade-virtual.exe, to which
# --virtual hands over, on the virtual interface. Each carries its C++ runtime.
add_executable(ostrum-upgrade ostrum_upgrade.cpp)
# parlec.dll's import library after the logic that calls it: with mingw it is
# an archive, which the linker searches only for what is undefined so far.
target_link_libraries(ostrum-upgrade PRIVATE ostrum_flasher ostrum_hotplug ostrum_logic parlec)
target_link_options(ostrum-upgrade PRIVATE -static)

install(TARGETS ostrum-upgrade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

add_executable(ostrum-upgrade-virtual ostrum_upgrade_virtual.cpp)
target_link_libraries(ostrum-upgrade-virtual PRIVATE
    ostrum_flasher ostrum_sim_watch ostrum_logic parlec_virtual ostrum_sim)
target_link_options(ostrum-upgrade-virtual PRIVATE -static)
install(TARGETS ostrum-upgrade-virtual RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
