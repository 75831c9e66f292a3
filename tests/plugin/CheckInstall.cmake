# Installs the build into a scratch prefix and checks that the plug-ins land where hosts look for them
# (the VST 2.x file, the LV2 bundle) and the stand-alone program beside them. Run as: cmake -DBUILD=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE failed
                OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()
foreach(installed lib/vst/qorv.so bin/qorv lib/lv2/qorv.lv2/manifest.ttl lib/lv2/qorv.lv2/qorv.ttl
                  lib/lv2/qorv.lv2/qorv_dsp.so)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "${installed} was not installed")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
