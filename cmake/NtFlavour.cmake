# The NT flavour's set-up: 32-bit Windows, cross-built with
# cmake/toolchains/i686-w64-mingw32.cmake. It builds the system's logic, the driver Kvo.sys and
# their tests (NtParts.cmake); CTest runs the tests under Wine (the toolchain's cross-compiling
# emulator).

# The NT headers' oldest system with everything the program calls: NT 4.0.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0400)

include(cmake/NtShip.cmake)

enable_testing()
# Test programs are asked for their tests when CTest runs, under the Wine server it keeps alive,
# rather than under Wine at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
include(GoogleTest)
# GoogleTest from the sources that libgtest-dev ships, cross-built with the rest.
set(VT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# The -win32 thread model has no std::mutex: GoogleTest takes its start signal from the port
# hook in cmake/nt-gtest/, which every target finds before GoogleTest's own.
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/cmake/nt-gtest)
add_subdirectory(${VT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Header-only packages of the build machine serve the cross build, through a folder that holds
# their headers alone (the build machine's /usr/include must not meet the cross compiler).
set(VT_NT_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VT_NT_HOST_HEADERS}/include)
file(CREATE_LINK /usr/include/nlohmann ${VT_NT_HOST_HEADERS}/include/nlohmann SYMBOLIC)
file(WRITE ${VT_NT_HOST_HEADERS}/nlohmann_jsonConfig.cmake
"if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${VT_NT_HOST_HEADERS}/include)
endif()
")
file(WRITE ${VT_NT_HOST_HEADERS}/nlohmann_jsonConfigVersion.cmake
"set(PACKAGE_VERSION 3)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
")
set(nlohmann_json_DIR ${VT_NT_HOST_HEADERS})
