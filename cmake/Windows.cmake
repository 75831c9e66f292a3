# The Windows build's own setting, included by the top-level list when cross-building for Windows.
enable_language(RC)

# Everything the modules need from the compiler's run time goes into them, so that they import only
# the DLLs that every Windows has.
add_link_options(-static -static-libgcc -static-libstdc++)

# The C library keeps M_PI and its kin behind this switch on Windows; glibc shows them to C++ anyway.
add_compile_definitions(_USE_MATH_DEFINES)

# The emulator that the toolchain file names: runs this build's programs under Wine in a private
# prefix inside the build tree, for the tests and their discovery alike.
find_program(ZQ_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT ZQ_WINE)
  find_program(ZQ_WINE NAMES wine64 wine)
endif()
find_program(ZQ_WINESERVER NAMES wineserver PATHS /usr/lib/wine /usr/lib64/wine)
if(NOT ZQ_WINE OR NOT ZQ_WINESERVER)
  message(STATUS "Wine not found: the Windows programs build, but the tests cannot run here")
  set(ZQ_WINE wine)
  set(ZQ_WINESERVER wineserver)
endif()
set(ZQ_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)

# The tools that run at build time (the art's generator, zqpic) are this machine's programs: a native
# build of the project in native/ makes the art, which the Windows modules take as resources, and, for
# the tests and the figure, the Linux plug-in with the programs that render and time it.
include(ExternalProject)
set(zq_native_targets qorv_art)
if(ZQ_BUILD_TESTS OR ZQ_BUILD_BENCHMARKS)
  set(zq_native_helpers ON)
  list(APPEND zq_native_targets qorv_vst qorv_reference_render qorv_process_timing qorv_block_timing)
else()
  set(zq_native_helpers OFF)
endif()
set(ZQ_NATIVE_BUILD_DIR "${CMAKE_BINARY_DIR}/native")
set(ZQ_NATIVE_JOBS 4 CACHE STRING "Parallel jobs of the native build (the outer make cannot share its own)")
ExternalProject_Add(zq_native
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${ZQ_NATIVE_BUILD_DIR}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCHMARKS=OFF
             -DZQ_WARNINGS_AS_ERRORS=${ZQ_WARNINGS_AS_ERRORS} -DZQ_WINDOWS_HELPERS=${zq_native_helpers}
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${ZQ_NATIVE_BUILD_DIR}" --parallel ${ZQ_NATIVE_JOBS}
                --target ${zq_native_targets}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  USES_TERMINAL_BUILD TRUE)
