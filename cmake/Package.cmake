# What a Linux installation carries beside the programs and plug-ins (whose own CMakeLists.txt install
# them): the user's documents, the manual pages, the desktop entry and its metadata, and the Debian
# package that CPack makes of it all (scripts/package.sh).
include(GNUInstallDirs)

# The release's date, in the two forms the metadata and the changelog want; one place to change.
set(QORV_RELEASE_DATE 2027-01-03)
set(QORV_RELEASE_RFC2822 "Sun, 03 Jan 2027 12:00:00 +0000")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/qorv)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)

install(FILES ${packaging}/copyright DESTINATION ${doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${doc_dir}/docs PATTERN man EXCLUDE)
file(GLOB example_scripts ${PROJECT_SOURCE_DIR}/examples/*.spc)
install(FILES ${example_scripts} ${PROJECT_SOURCE_DIR}/qorv/editor.spc ${PROJECT_SOURCE_DIR}/qorv/signal_path.spc
        DESTINATION ${doc_dir}/examples)
install(FILES ${packaging}/qorv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${packaging}/example.qorv.qorv.metainfo.xml.in ${generated}/example.qorv.qorv.metainfo.xml @ONLY)
install(FILES ${generated}/example.qorv.qorv.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages and the changelog carry the version; Debian wants them compressed, reproducibly.
find_program(GZIP gzip REQUIRED)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
set(compressed "")
foreach(source IN ITEMS docs/man/qorv.1 docs/man/spcpp.1 CHANGELOG)
  if(source STREQUAL "CHANGELOG")
    set(page ${generated}/changelog)
  else()
    get_filename_component(name ${source} NAME)
    set(page ${generated}/${name})
    configure_file(${PROJECT_SOURCE_DIR}/${source} ${page} @ONLY)
  endif()
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${GZIP} -9 -n -f -k ${page}
                     DEPENDS ${page}
                     VERBATIM)
  list(APPEND compressed ${page}.gz)
endforeach()
add_custom_target(qorv_documents ALL DEPENDS ${compressed})
install(FILES ${generated}/qorv.1.gz ${generated}/spcpp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz DESTINATION ${doc_dir})

# The Debian package. Its dependencies are what dpkg-shlibdeps finds the binaries linked against;
# libjack is only recommended, as the program opens it when a JACK server is there to use.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qorv)
set(CPACK_PACKAGE_VENDOR "The QORV developers")
set(CPACK_PACKAGE_CONTACT "The QORV developers <developers@qorv.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-order high-pass filter: plug-ins, stand-alone program, console")
set(CPACK_PACKAGE_DESCRIPTION
    "QORV is a first-order high-pass filter with one cutoff knob and a click-free\n"
    "on/off switch, computed in exact integer arithmetic. This package holds it as\n"
    "a VST 2.x plug-in and an LV2 plug-in, each with its editor, and as a\n"
    "stand-alone program that runs instances of it on live audio through JACK or\n"
    "ALSA, or renders sound files offline. The spcpp console scripts the whole\n"
    "effect library over sound files.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
# The error reports' dialogs and the file chooser are the desktop's own tools.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity | kdialog, jackd2 | pipewire-jack")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
