# zq_add_resources(target directory)
#
# Embeds the regular files directly under `directory` (hidden files and READMEs left out) into
# `target` as its resource table. The folder is globbed again at build time, so adding or removing a
# file needs no manual re-configure; a changed file or a rebuilt tool regenerates the table.
function(zq_add_resources target directory)
  get_filename_component(directory "${directory}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${directory}")
    message(FATAL_ERROR "zq_add_resources(${target}): no resource folder ${directory}")
  endif()

  file(GLOB candidates CONFIGURE_DEPENDS LIST_DIRECTORIES false "${directory}/*")
  set(files "")
  foreach(path IN LISTS candidates)
    get_filename_component(name "${path}" NAME)
    if(NOT name MATCHES "^(\\.|README)")
      list(APPEND files "${path}")
    endif()
  endforeach()
  list(SORT files)

  get_filename_component(source_root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND zq_embed_resources "${output}" ${files}
    DEPENDS zq_embed_resources ${files}
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  # The generated source includes ZQ_cfuncs/ResourceTable.h from the source tree.
  set_source_files_properties("${output}" PROPERTIES INCLUDE_DIRECTORIES "${source_root}")
  target_sources(${target} PRIVATE "${output}")
endfunction()
