# SPDX-License-Identifier: GPL-3.0-or-later
# The system libraries the layers link, one target each: tracinor_fonts_libraries (fontconfig
# and FreeType), tracinor_jpeg_library, tracinor_acl_library and tracinor_zlib_library. A
# program links the shared libraries, or, where its TRACINOR_STATIC_SYSTEM_LIBRARIES property is
# on (with the option of that name), their archives and those of the libraries they need.
set(tracinor_static_program "$<BOOL:$<TARGET_PROPERTY:TRACINOR_STATIC_SYSTEM_LIBRARIES>>")

function(tracinor_system_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SHARED;ARCHIVES")
  add_library(${name} INTERFACE)
  foreach(shared IN LISTS arg_SHARED)
    target_include_directories(${name} SYSTEM INTERFACE
      $<TARGET_PROPERTY:${shared},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${name} INTERFACE
      $<TARGET_PROPERTY:${shared},INTERFACE_COMPILE_OPTIONS>)
    target_link_libraries(${name} INTERFACE "$<$<NOT:${tracinor_static_program}>:${shared}>")
  endforeach()
  if(TRACINOR_STATIC_SYSTEM_LIBRARIES)
    foreach(archive IN LISTS arg_ARCHIVES)
      find_library(TRACINOR_ARCHIVE_${archive} NAMES lib${archive}.a REQUIRED)
      target_link_libraries(${name} INTERFACE
        "$<${tracinor_static_program}:${TRACINOR_ARCHIVE_${archive}}>")
    endforeach()
  endif()
endfunction()

find_package(ZLIB REQUIRED)
# In the order the linker needs: each archive before those it uses.
tracinor_system_library(tracinor_fonts_libraries
  SHARED PkgConfig::FONTCONFIG PkgConfig::FREETYPE
  ARCHIVES fontconfig expat freetype png16 brotlidec brotlicommon z)
tracinor_system_library(tracinor_jpeg_library SHARED JPEG::JPEG ARCHIVES jpeg)
tracinor_system_library(tracinor_acl_library SHARED PkgConfig::ACL ARCHIVES acl)
tracinor_system_library(tracinor_zlib_library SHARED ZLIB::ZLIB ARCHIVES z)
