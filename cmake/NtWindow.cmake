# The NT flavour's window: the window classes and the common-controls backend, with their tests
# under Wine (label nt_gui, run on a virtual X server by scripts/run-nt-smoke), the window
# inspector of the smoke tests and the list benchmark; and, where the system's logic is built
# for NT too, the components and the application with Vantorel.exe.
if(NOT TARGET vt_rtl)
  add_subdirectory(platform/rtl)
endif()
add_subdirectory(platform/ui)
add_subdirectory(platform/ui/win32)
if(TARGET vt_sysinfo AND TARGET vt_kernel AND NOT TARGET vt_app)
  add_subdirectory(program/components)
  add_subdirectory(program/app)
endif()
add_subdirectory(tests/ui_win32)
add_subdirectory(tests/nt_smoke)
add_subdirectory(bench/nt)
