# Cross build for 64-bit Windows with Debian's MinGW-w64 tool chain (the posix thread model, which
# std::thread and std::mutex need). Programs built here run on this machine under Wine: the emulator
# below gives every test and every test discovery a private Wine prefix inside the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zq_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zq_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zq_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zq_mingw}-windres)
set(CMAKE_OBJDUMP ${zq_mingw}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${zq_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The wrapper is written into the build tree when the project is configured (cmake/windows/).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
