# One static library per layer of the program: src/NAME becomes drowsmere_NAME
# (alias Drowsmere::NAME), linking only the layers it names below it.
#
# Each layer sees headers through an include root of its own that holds just
# its folder, so "NAME/file.h" resolves only for NAME and the layers it links:
# an include that climbs to a layer above fails to compile.
#
#   drowsmere_add_layer(NAME [BELOW layer...] [LINKS other targets...])
function(drowsmere_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW;LINKS")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A program's process entry is not part of its layer's library.
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")

  set(target drowsmere_${name})
  add_library(${target} STATIC ${sources})
  add_library(Drowsmere::${name} ALIAS ${target})

  set(root ${CMAKE_BINARY_DIR}/layer-include/${name})
  file(MAKE_DIRECTORY ${root})
  # Made anew at each configure, so a moved source tree leaves no stale link.
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)

  foreach(lower IN LISTS arg_BELOW)
    target_link_libraries(${target} PUBLIC drowsmere_${lower})
  endforeach()
  if(arg_LINKS)
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  endif()
endfunction()
