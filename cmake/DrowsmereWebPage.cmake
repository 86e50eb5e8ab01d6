# A program's web page, made with emscripten: the show's (src/web) and, through
# the web package's find_package(Drowsmere), drowsmere_add_program's for
# anyone's own program.
#
#   drowsmere_web_page(TARGET FOLDER [PAGE_FILES file...]
#                      [FROM source_folder FILES name...])
#
# TARGET, an executable linking Drowsmere::web, becomes FOLDER/drowsmere.js
# and drowsmere.wasm, the names page.js loads, beside copies of PAGE_FILES
# (by their base names) and of each of FILES, a path under source_folder
# copied to the same path under FOLDER ("data/level.dat" to
# FOLDER/data/level.dat), where the page fetches it.
#
# The program stops with exceptions (the DOS exit call), and waits by handing
# the browser back its thread (asyncify): every piece of it, the program's own
# code too, is compiled and linked with DROWSMERE_WEB_FLAGS.
set(DROWSMERE_WEB_FLAGS -fexceptions)
set(DROWSMERE_WEB_LINK_FLAGS ${DROWSMERE_WEB_FLAGS}
  -sASYNCIFY -sMODULARIZE=1 -sEXPORT_NAME=createDrowsmere -sENVIRONMENT=web
  -sASYNCIFY_STACK_SIZE=65536 -sINITIAL_MEMORY=16777216 -sFILESYSTEM=0)

# Debian's emscripten runs its JavaScript tools, which an optimised link
# uses, with Debian's acorn, found only through NODE_PATH.
set(DROWSMERE_WEB_NODE_PATH /usr/share/nodejs)
if(DEFINED ENV{NODE_PATH})
  string(APPEND DROWSMERE_WEB_NODE_PATH ":$ENV{NODE_PATH}")
endif()

function(drowsmere_web_page target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FROM" "PAGE_FILES;FILES")
  if(arg_FILES AND NOT arg_FROM)
    message(FATAL_ERROR "drowsmere_web_page(${target}): FILES are paths under a folder, which FROM names")
  endif()
  target_link_options(${target} PRIVATE ${DROWSMERE_WEB_LINK_FLAGS})
  # A page is made for others to load: small and quick even when the build
  # names no type.
  if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    target_compile_options(${target} PRIVATE -O2)
    target_link_options(${target} PRIVATE -O2)
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${DROWSMERE_WEB_NODE_PATH}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME drowsmere SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${folder})
  set(sources)
  set(copies)
  foreach(file IN LISTS arg_PAGE_FILES)
    get_filename_component(name ${file} NAME)
    list(APPEND sources ${file})
    list(APPEND copies ${folder}/${name})
  endforeach()
  foreach(name IN LISTS arg_FILES)
    list(APPEND sources ${arg_FROM}/${name})
    list(APPEND copies ${folder}/${name})
  endforeach()
  set(copied)
  foreach(file copy IN ZIP_LISTS sources copies)
    # cmake -E copy makes the folders a copy lands in.
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file} VERBATIM)
    list(APPEND copied ${copy})
  endforeach()
  add_custom_target(${target}_page_files ALL DEPENDS ${copied})
  add_dependencies(${target} ${target}_page_files)
endfunction()

# drowsmere_add_program's page for TARGET, in the web package: the folder
# TARGET/ in the current build folder, with the show's page around the
# program (the scripts and style sheets of the package's page/ folder) and
# its own files: each of FILES ("NAME (what it is)") that the current source
# folder has is copied to the same path under the page's folder, which
# fetches them for the program; a picture drowsmere_add_pictures converts is
# written there too. A NAME that could lead out of that folder (absolute,
# with an empty, "." or ".." part, or a backslash) is left out, with a
# warning: the page would not fetch it either.
#   drowsmere_program_page(TARGET TITLE [FILES file...])
function(drowsmere_program_page target title)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES")
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target})
  target_link_libraries(${target} PRIVATE Drowsmere::web Drowsmere::toolkit)
  if(NOT title)
    set(title ${target})
  endif()
  string(REPLACE "&" "&amp;" title "${title}")
  string(REPLACE "<" "&lt;" title "${title}")
  string(REPLACE "\"" "&quot;" title "${title}")
  set(DROWSMERE_PAGE_TITLE "${title}")
  set(DROWSMERE_PAGE_PROGRAM "${target}")
  configure_file(${DROWSMERE_WEB_PAGE_FOLDER}/program_page.html.in ${folder}/index.html @ONLY)
  file(GLOB page_parts ${DROWSMERE_WEB_PAGE_FOLDER}/*.js ${DROWSMERE_WEB_PAGE_FOLDER}/*.css)
  set(names)
  foreach(entry IN LISTS arg_FILES)
    string(REGEX REPLACE " .*" "" name "${entry}")
    drowsmere_page_file_problem(problem "${name}")
    if(problem)
      message(WARNING "drowsmere_add_program(${target}): \"${name}\" is not put on the page, as ${problem}: "
        "a file on the page is named by its path inside the program's folder, such as data/level.dat")
    elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name} AND NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${name})
      list(APPEND names ${name})
    endif()
  endforeach()
  drowsmere_web_page(${target} ${folder} PAGE_FILES ${page_parts} FROM ${CMAKE_CURRENT_SOURCE_DIR} FILES ${names})
endfunction()

# Why the page would not fetch the file NAME (the same rules as the page's
# own, web/page_file_url.h), or nothing when it would.
function(drowsmere_page_file_problem out name)
  set(problem "")
  if(name STREQUAL "")
    set(problem "the name is empty")
  elseif(name MATCHES "\\\\")
    set(problem "it has a backslash")
  elseif(name MATCHES "^/")
    set(problem "it is absolute")
  elseif(name MATCHES "(^|/)(\\.\\.?)?(/|$)")
    set(problem "it has an empty, . or .. part")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()
