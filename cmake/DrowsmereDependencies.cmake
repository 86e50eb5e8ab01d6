# The outside libraries a layer links, recorded as they are found, so that the
# installed package and the pkg-config file find the same ones again for the
# programs built against the installed libraries (they are static).
#
#   drowsmere_find_pkg(PREFIX module...)  pkg-config modules; target PkgConfig::PREFIX,
#                                         global, so tests and benchmarks may link it too
#   drowsmere_find_package(Name [version] TARGET target PKG_CONFIG_LIBS flags...)
#                                       a CMake find module; its libraries for pkg-config users
#
# Both append the target to the list named by DROWSMERE_LIBRARIES_VAR in the
# caller's scope (default DROWSMERE_HOST_LIBRARIES).
find_package(PkgConfig REQUIRED)

macro(_drowsmere_append_library target)
  if(NOT DROWSMERE_LIBRARIES_VAR)
    set(DROWSMERE_LIBRARIES_VAR DROWSMERE_HOST_LIBRARIES)
  endif()
  list(APPEND ${DROWSMERE_LIBRARIES_VAR} ${target})
endmacro()

macro(drowsmere_find_pkg prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  string(JOIN " " _dfp_modules ${ARGN})
  set_property(GLOBAL APPEND PROPERTY DROWSMERE_CONFIG_FINDS
    "pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${_dfp_modules})")
  set_property(GLOBAL APPEND PROPERTY DROWSMERE_PC_REQUIRES ${ARGN})
  _drowsmere_append_library(PkgConfig::${prefix})
endmacro()

macro(drowsmere_find_package name)
  cmake_parse_arguments(_dfp "" "TARGET" "PKG_CONFIG_LIBS" ${ARGN})
  find_package(${name} ${_dfp_UNPARSED_ARGUMENTS} REQUIRED)
  list(JOIN _dfp_UNPARSED_ARGUMENTS " " _dfp_version)
  set_property(GLOBAL APPEND PROPERTY DROWSMERE_CONFIG_FINDS "find_dependency(${name} ${_dfp_version})")
  set_property(GLOBAL APPEND PROPERTY DROWSMERE_PC_LIBS ${_dfp_PKG_CONFIG_LIBS})
  _drowsmere_append_library(${_dfp_TARGET})
endmacro()
