# Runs the probe under the emulator with exit statuses 0, 1 and 3 and checks
# that each comes through.
foreach(status 0 1 3)
    execute_process(COMMAND ${EMULATOR} ${PROBE} ${status} RESULT_VARIABLE result)
    if(NOT result EQUAL status)
        message(FATAL_ERROR "exit status ${status} came through as ${result}")
    endif()
endforeach()
