# The NT flavour's parts above the layers that both flavours build: the stand-in kernel, the
# driver (Kvo.sys and its sources over the stand-in) and the cross-built tests: the shared
# logic's (records, snapshots and the used-DLL index over the recorded provider, the snapshot
# command's output form) and the NT layer's own.
add_subdirectory(platform/ntkernel)
add_subdirectory(driver)
add_subdirectory(tests/support)
add_subdirectory(tests/sysinfo)
add_subdirectory(tests/snapshot)
add_subdirectory(tests/driver)
add_subdirectory(tests/win32)
add_subdirectory(tests/driver_host)
# The window: the window classes, the common-controls backend and Vantorel.exe.
include(cmake/NtWindow.cmake)

# The files the NT flavour ships, against what NT 4.0 SP6 offers: imports, instructions, debug
# sections and the driver's checksum.
if(TARGET Vantorel)
  add_test(NAME nt.shipped_files
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-nt-binaries
                   ${CMAKE_SOURCE_DIR}/packaging/nt/nt4-imports.txt ${CMAKE_BINARY_DIR}/debug
                   $<TARGET_FILE:Kvo> $<TARGET_FILE:Vantorel> $<TARGET_FILE:vantorel-snapshot>)
endif()
