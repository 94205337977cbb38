# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening of Debian's packages (dpkg-buildflags with hardening=+all), for a build that is
# not made by dpkg-buildpackage, and control-flow protection (CET) where the compiler has it,
# which Debian 12's flags leave out: stack protector, fortified C library calls, position
# independent executables, read-only relocations and immediate binding. A flag the build's
# CXXFLAGS already carry (those of dpkg-buildflags in the package's build) is not repeated.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

if(NOT CMAKE_CXX_FLAGS MATCHES "-fstack-protector")
  add_compile_options(-fstack-protector-strong)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "format-security")
  add_compile_options(-Wformat -Werror=format-security)
endif()
check_cxx_compiler_flag(-fcf-protection=full TRACINOR_HAVE_CF_PROTECTION)
if(TRACINOR_HAVE_CF_PROTECTION AND NOT CMAKE_CXX_FLAGS MATCHES "-fcf-protection")
  add_compile_options(-fcf-protection=full)
endif()
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(LINKER:-z,relro LINKER:-z,now)
