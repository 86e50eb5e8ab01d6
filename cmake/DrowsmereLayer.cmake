# One static library per layer of the program: src/NAME becomes drowsmere_NAME
# (alias Drowsmere::NAME), linking only the layers it names below it. A layer
# may sit in a folder of a folder: src/host/base is the layer host/base, the
# library drowsmere_host_base, its headers "host/base/...".
#
# Each layer sees headers through an include root of its own that holds just
# its folder, so "NAME/file.h" resolves only for NAME and the layers it links:
# an include that climbs to a layer above fails to compile.
#
#   drowsmere_add_layer(NAME [BELOW layer...] [LINKS other targets...]
#                       [EXCEPT file...])
#
# EXCEPT leaves sources of the folder out of the library: code that builds
# only on one platform (the browser's side of the page), whose stand-in the
# other builds bring.
#
# Every layer is recorded with the layers it names below it, in the global
# properties DROWSMERE_LAYERS and DROWSMERE_LAYER_BELOW_<id>, so that the check
# of the includes is made from the same lists the libraries are linked from.

# "host/base" -> "host_base": the part of a target's name a layer gives.
function(drowsmere_layer_id out name)
  string(REPLACE "/" "_" id "${name}")
  set(${out} ${id} PARENT_SCOPE)
endfunction()

function(drowsmere_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW;LINKS;EXCEPT")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A program's process entry is not part of its layer's library.
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  foreach(left_out IN LISTS arg_EXCEPT)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${left_out})
  endforeach()

  drowsmere_layer_id(id ${name})
  set(target drowsmere_${id})
  add_library(${target} STATIC ${sources})
  add_library(Drowsmere::${id} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${id})

  set(root ${CMAKE_BINARY_DIR}/layer-include/${id})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # Made anew at each configure, so a moved source tree leaves no stale link.
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)

  foreach(lower IN LISTS arg_BELOW)
    drowsmere_layer_id(lower_id ${lower})
    target_link_libraries(${target} PUBLIC drowsmere_${lower_id})
  endforeach()
  if(arg_LINKS)
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  endif()

  set_property(GLOBAL APPEND PROPERTY DROWSMERE_LAYERS ${name})
  set_property(GLOBAL PROPERTY DROWSMERE_LAYER_BELOW_${id} ${arg_BELOW})
endfunction()
