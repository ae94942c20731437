# The tools' logic tests of tests/, built for Windows as they are for Linux, on
# the virtual interface (the library's own code on sim/, as ostrum-virtual
# has it), and run under Wine. What is left out, and why, is said beside it.
set(tests_root ${PROJECT_SOURCE_DIR}/tests)

add_library(ostrum_test_support STATIC
    ${tests_root}/support/bus_fixture.cpp ${tests_root}/support/temporary_folder.cpp)
ostrum_offer_headers(ostrum_test_support PUBLIC
    ../support/bus_fixture.h ../support/temporary_folder.h)
target_link_libraries(ostrum_test_support PUBLIC ostrum_logic parlec_virtual ostrum_sim GTest::gtest)

add_library(firmware_test_files STATIC ${tests_root}/firmware/firmware_files.cpp)
ostrum_offer_headers(firmware_test_files PUBLIC ../firmware/firmware_files.h)
target_link_libraries(firmware_test_files PUBLIC ostrum_test_support)

# ostrum_logic_test(<name> <source under tests/>...)
function(ostrum_logic_test name)
    list(TRANSFORM ARGN PREPEND ${tests_root}/)
    add_executable(${name} ${ARGN})
    # The logic before the library's virtual build that it calls.
    target_link_libraries(${name} PRIVATE
        firmware_test_files ostrum_test_support ostrum_logic parlec_virtual GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/logic-tests-bin)
    add_test(NAME ${name} COMMAND ${name})
endfunction()

# Left out of parlec's tests: missing_strings_test.cpp (hidapi's Linux backend
# reading a missing string as an empty one, and the C.UTF-8 locale, neither of
# which Windows has; parlec.dll's own search is tested in tests/windows/).
ostrum_logic_test(parlec_virtual_tests
    parlec/command_reports_test.cpp parlec/device_search_test.cpp
    parlec/interface_handles_test.cpp parlec/no_device_test.cpp parlec/receive_test.cpp)
ostrum_logic_test(firmware_logic_tests
    firmware/upgrade_frame_test.cpp firmware/upgrade_transfer_test.cpp)
ostrum_logic_test(console_logic_tests
    console/chase_playback_test.cpp console/periodic_timer_test.cpp console/time_text_test.cpp
    console/console_fixture.cpp)
ostrum_offer_headers(console_logic_tests PRIVATE ../console/console_fixture.h)
ostrum_logic_test(setup_logic_tests
    setup/address_entry_test.cpp setup/auto_address_run_test.cpp
    setup/manual_address_run_test.cpp setup/setup_frames_test.cpp setup/setup_calls.cpp)
ostrum_offer_headers(setup_logic_tests PRIVATE ../setup/setup_calls.h ../setup/setup_logic_fixture.h)
ostrum_logic_test(viewer_logic_tests viewer/viewer_state_test.cpp)
ostrum_logic_test(interface_identity_tests dmx/interface_identity_test.cpp)
ostrum_logic_test(held_interface_tests dmx/held_interface_test.cpp)
ostrum_logic_test(flasher_logic_tests flasher/flasher_test.cpp)
ostrum_logic_test(flasher_several_interfaces_tests flasher/several_interfaces_test.cpp)
foreach(test IN ITEMS flasher_logic_tests flasher_several_interfaces_tests)
    target_link_libraries(${test} PRIVATE ostrum_flasher ostrum_sim_watch)
    ostrum_offer_headers(${test} PRIVATE ../flasher/counting_pacer.h)
endforeach()

# Left out, with their Windows counterparts where there are any:
# - dmx/file_reader_test.cpp: FIFOs, sockets, device nodes and mmap'd large
#   pages, which Windows does not have; windows/platform_pieces_test.cpp
#   tests its reader on pipes, folders and wide names.
# - console/chase_file_test.cpp, chase_save_test.cpp: owners, modes, ACLs and
#   extended attributes, and the traced system calls of the Linux save;
#   windows/platform_pieces_test.cpp tests ReplaceFileW's save.
# - sim/ and hotplug/ tests: the eventfd and libudev; windows/interface_watch_test.cpp
#   delivers Windows' device notifications to its watch.
# - realtime/: RealtimeKit over D-Bus, which Windows does not have.
# - flasher/check_command.sh: signals and pipes of a Linux shell;
#   windows/check_flasher_under_wine.sh runs ostrum-upgrade.exe with Ctrl-C.
# - parlec/two_threads_test.cpp, one_handle_two_threads_test.cpp: built for the
#   ThreadSanitizer run of the Linux build.

ostrum_logic_test(windows_platform_tests windows/platform_pieces_test.cpp)
target_link_libraries(windows_platform_tests PRIVATE ostrum_flasher ostrum_sim_watch shell32)
