# drowsmere_add_pictures(TARGET FILE... [EXACT] [FOR show|any] [OPTIONS option...])
#
# Converts each PNG or JPEG FILE (relative to the current source folder) at
# build time with drowsmere-picture into a 320x200 PCX of the same name
# with the extension .pcx, written beside TARGET's executable: a program
# reads its files from its current folder (--dir), so run from its build
# folder it finds them, as load_pcx("NAME.pcx", ...) and file_exists do.
# Building TARGET converts its pictures first, and again when one changes.
#
#   EXACT       a 320x200 palette PNG kept as it is (--exact): its own
#               indexes and palette; for art and sprite sheets
#   FOR         show or any (--for): any, the default here, gives the picture
#               the whole palette; show keeps to the show's rules (eye.dat)
#   OPTIONS     more of drowsmere-picture's options, e.g. --fit pad, --tone sepia
#
# The converter is the Drowsmere::picture program: the installed one through
# find_package(Drowsmere), the one being built in Drowsmere's own build; for
# the web, the native one (cmake/DrowsmereWebConfig.cmake.in), else a .pcx
# already converted beside each picture.
# Set TARGET's RUNTIME_OUTPUT_DIRECTORY, if at all, before this call.
function(drowsmere_add_pictures target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXACT" "FOR" "OPTIONS")
  set(files ${arg_UNPARSED_ARGUMENTS})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "drowsmere_add_pictures(${target}): no target of that name (call it after drowsmere_add_program)")
  endif()
  if(NOT files)
    message(FATAL_ERROR "drowsmere_add_pictures(${target}): no pictures given")
  endif()
  if(NOT TARGET Drowsmere::picture AND NOT EMSCRIPTEN)
    message(FATAL_ERROR "drowsmere_add_pictures(${target}): the converter Drowsmere::picture is missing from the package")
  endif()
  set(for "${arg_FOR}")
  if(NOT for)
    set(for any)
  endif()
  if(NOT for MATCHES "^(show|any)$")
    message(FATAL_ERROR "drowsmere_add_pictures(${target}): FOR is show or any, not '${for}'")
  endif()
  set(flags)
  if(arg_EXACT)
    list(APPEND flags --exact)
  else()
    list(APPEND flags --for ${for})
  endif()
  list(APPEND flags ${arg_OPTIONS})

  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(dir ${target} BINARY_DIR)
  endif()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    string(APPEND dir "/$<CONFIG>")
  endif()

  set(outputs)
  set(unconverted)
  foreach(file IN LISTS files)
    get_filename_component(input ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${file} NAME_WLE)
    set(output ${dir}/${name}.pcx)
    if(output IN_LIST outputs)
      message(FATAL_ERROR "drowsmere_add_pictures(${target}): two pictures would both be ${name}.pcx")
    endif()
    if(NOT TARGET Drowsmere::picture)
      # Building for the web with no native converter: a picture already
      # converted beside its source is taken as it is.
      get_filename_component(source_dir ${input} DIRECTORY)
      if(EXISTS ${source_dir}/${name}.pcx)
        add_custom_command(OUTPUT ${output}
          COMMAND ${CMAKE_COMMAND} -E copy ${source_dir}/${name}.pcx ${output}
          DEPENDS ${source_dir}/${name}.pcx VERBATIM)
        list(APPEND outputs ${output})
      else()
        list(APPEND unconverted ${file})
      endif()
      continue()
    endif()
    add_custom_command(OUTPUT ${output}
      COMMAND Drowsmere::picture ${flags} ${input} ${output}
      DEPENDS ${input} $<TARGET_FILE:Drowsmere::picture>
      COMMENT "Converting ${file} into ${name}.pcx for ${target}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()

  if(unconverted)
    list(JOIN unconverted ", " unconverted)
    message(WARNING "drowsmere_add_pictures(${target}): ${unconverted} not converted: a converter built for the web "
                    "cannot run here and no native drowsmere-picture was found (install Drowsmere natively into "
                    "the same prefix, or put drowsmere-picture on the PATH, or the converted .pcx beside each "
                    "picture); the page will not find them")
  endif()
  if(NOT outputs)
    return()
  endif()

  # One target a call, so that a program may have pictures of several kinds.
  get_property(count TARGET ${target} PROPERTY DROWSMERE_PICTURE_SETS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY DROWSMERE_PICTURE_SETS ${count})
  set(pictures ${target}_pictures_${count})
  add_custom_target(${pictures} DEPENDS ${outputs})
  add_dependencies(${target} ${pictures})
endfunction()
