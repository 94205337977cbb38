# SPDX-License-Identifier: GPL-3.0-or-later
# Every library of the tree publishes only its own folder. A file includes a header as
# "<folder>/<Header>.h", and the only include folders it sees are those of the libraries its
# target links, each holding a single link to that library's source folder. A header of a
# library the target does not link, above all one of a front end, is not found: the build fails.
function(tracinor_publish_folder target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
