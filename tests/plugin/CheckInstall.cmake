# Installs the build into a scratch prefix and checks that the plug-ins land where hosts look for them
# (the VST 2.x file, the LV2 bundle), the programs beside them, and their manual pages, desktop entry and
# documents where desktops look. Run as: cmake -DBUILD=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE failed
                OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()
foreach(installed lib/vst/qorv.so bin/qorv bin/spcpp lib/lv2/qorv.lv2/manifest.ttl lib/lv2/qorv.lv2/qorv.ttl
                  lib/lv2/qorv.lv2/qorv_dsp.so share/man/man1/qorv.1.gz share/man/man1/spcpp.1.gz
                  share/applications/qorv.desktop share/metainfo/example.qorv.qorv.metainfo.xml
                  share/icons/hicolor/48x48/apps/qorv.png share/doc/qorv/copyright share/doc/qorv/examples/echo.spc)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "${installed} was not installed")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
