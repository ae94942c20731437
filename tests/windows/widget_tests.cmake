# The widget tests under Wine, on Qt's offscreen platform: the same sources as
# on Linux, on the virtual interface (parlec's own code over sim/'s bus), with
# the Qt for Windows of scripts/build-qt-windows.sh. Included from
# tests/windows/CMakeLists.txt when the build has Qt.
#
# Left out whole, with the reason:
#   the udev watch's tests (tests/hotplug/udev_interface_watch_test.cpp):
#     libudev is Linux's;
#   the access diagnosis from the kernel's hidraw listing
#     (tests/app/interface_access_test.cpp): hidraw is Linux's;
#   the RealtimeKit tests (tests/realtime/): RealtimeKit is Linux's;
#   the OLA bridge's tests (tests/olabridge/): Debian has no Windows OLA;
#   the command-line scripts (tests/app/check_command_line.sh): they run the
#     Linux programs (the installer's test runs the Windows ones);
#   the check that no window clips a text (tests/app/unclipped_text_test.cpp):
#     it measures with the Linux build's fonts; Wine's are neither.
# Single tests left out are named beside their program, with the reason.
include(GoogleTest)
set(widget_test_dir ${CMAKE_BINARY_DIR}/widget-tests-bin)

# Beside what the logic tests' support offers (logic_tests.cmake).
ostrum_offer_headers(ostrum_test_support PUBLIC
    ../support/fake_hidraw.h ../support/file_permissions.h)

add_library(ostrum_widget_test_support STATIC
    ${tests_root}/support/modal_driver.cpp ${tests_root}/support/qt_test_main.cpp
    ${tests_root}/support/test_ticks.cpp ${tests_root}/support/widget_lookup.cpp)
ostrum_offer_headers(ostrum_widget_test_support PUBLIC
    ../support/modal_driver.h ../support/test_ticks.h ../support/widget_lookup.h)
target_link_libraries(ostrum_widget_test_support PUBLIC ostrum_app ostrum_test_support Qt6::Test)
# The desktop-sized offscreen screen. Its path has no drive (a colon would end
# the platform's argument): under Wine it is on the drive of the build tree,
# Z:, the machine's own files.
target_compile_definitions(ostrum_widget_test_support PRIVATE
    OSTRUM_DESKTOP_SCREEN="${tests_root}/support/desktop_screen.json")

add_library(console_test_support STATIC ${tests_root}/console/console_fixture.cpp)
ostrum_offer_headers(console_test_support PUBLIC ../console/console_fixture.h)
target_link_libraries(console_test_support PUBLIC ostrum_logic ostrum_test_support)

add_library(setup_test_support STATIC ${tests_root}/setup/setup_calls.cpp)
ostrum_offer_headers(setup_test_support PUBLIC ../setup/setup_calls.h ../setup/setup_logic_fixture.h)
target_link_libraries(setup_test_support PUBLIC ostrum_logic ostrum_test_support)

add_library(flasher_test_pacer INTERFACE)
ostrum_offer_headers(flasher_test_pacer INTERFACE ../flasher/counting_pacer.h)
target_link_libraries(flasher_test_pacer INTERFACE ostrum_flasher)

# ostrum_widget_test(<name> <source>... LIBRARIES <library>... LEAVE_OUT <Suite.Test>...)
function(ostrum_widget_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;LEAVE_OUT")
    list(TRANSFORM arg_UNPARSED_ARGUMENTS PREPEND ${tests_root}/)
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} ostrum_widget_test_support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${widget_test_dir})
    set(filter "*")
    if(arg_LEAVE_OUT)
        list(JOIN arg_LEAVE_OUT ":" left_out)
        set(filter "-${left_out}")
    endif()
    # One at a time, with the other Windows tests (see CMakeLists.txt).
    gtest_discover_tests(${name} TEST_FILTER "${filter}" DISCOVERY_TIMEOUT 120
        PROPERTIES TIMEOUT 120 RESOURCE_LOCK windows_interface_lock)
endfunction()

# Permissions taken away with chmod, which Windows' files do not have: they
# have access control lists.
set(permission_tests
    ConsoleDialogTest.AFailedSaveOrOpenNamesTheFileAndKeepsTheTitle
    FirmwareUpgradeDialogTest.AFileWithoutReadPermissionSaysSo)

ostrum_widget_test(app_widget_tests
    app/application_icon_test.cpp app/interface_choice_test.cpp
    app/main_menu_test.cpp app/orderly_termination_test.cpp app/startup_test.cpp
    app/tool_session_test.cpp
    LIBRARIES console_test_support ostrum_sim_watch
    # hidraw nodes and the udev rule it asks for are Linux's.
    LEAVE_OUT StartupTest.WithoutAnInterfaceStandardErrorSaysWhyAndAnUnopenableNodeIsExplained)
ostrum_widget_test(console_widget_tests
    console/console_concurrency_test.cpp console/console_dialog_test.cpp
    LIBRARIES console_test_support
    LEAVE_OUT ${permission_tests})
ostrum_widget_test(dmxline_tests
    dmxline/dmx_line_window_test.cpp dmxline/frame_description_test.cpp
    LIBRARIES ostrum_dmxline ostrum_sim_watch firmware_test_files)
ostrum_widget_test(fault_tests
    faults/failing_startup_test.cpp faults/fault_fixture.cpp faults/interface_return_test.cpp
    faults/stalled_transfer_test.cpp faults/vanishing_interface_test.cpp
    LIBRARIES console_test_support firmware_test_files ostrum_sim_watch)
ostrum_offer_headers(fault_tests PRIVATE ../faults/fault_fixture.h)
ostrum_widget_test(firmware_dialog_tests
    firmware/firmware_upgrade_dialog_test.cpp firmware/firmware_upgrade_dialog_file_test.cpp
    LIBRARIES firmware_test_files
    LEAVE_OUT ${permission_tests})
ostrum_offer_headers(firmware_dialog_tests PRIVATE ../firmware/firmware_dialog_fixture.h)
ostrum_widget_test(flasher_dialog_tests flasher/speed_and_file_as_dialog_test.cpp
    LIBRARIES flasher_test_pacer firmware_test_files)
ostrum_widget_test(interface_notifier_tests hotplug/interface_watch_notifier_test.cpp
    LIBRARIES ostrum_interface_notifier ostrum_sim_watch)
ostrum_widget_test(session_tests session/scripted_session_test.cpp
    LIBRARIES console_test_support firmware_test_files)
ostrum_widget_test(setup_dialog_tests
    setup/setup_chooser_dialog_test.cpp setup/auto_address_setup_dialog_test.cpp
    setup/entry_pair_controls_test.cpp setup/fixture_standard_setup_dialog_test.cpp
    setup/manual_address_setup_dialog_test.cpp setup/setup_dialog_fixture.cpp
    setup/setup_dialog_test.cpp
    LIBRARIES setup_test_support)
ostrum_offer_headers(setup_dialog_tests PRIVATE ../setup/setup_dialog_fixture.h)
ostrum_widget_test(viewer_dialog_tests viewer/viewer_dialog_test.cpp)
