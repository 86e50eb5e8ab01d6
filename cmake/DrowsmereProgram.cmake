# drowsmere_add_program(NAME [SOURCES] source... [TITLE title] [VERSION version]
#                       [ENTRY function] [DESCRIPTION text]
#                       [FILES "file (what it is)"...]
#                       [STATUSES statuses meaning [statuses meaning]...]
#                       [DATA_FOLDER folder])
#
# An executable NAME that runs the program `int ENTRY()` (default: dos_main)
# on the virtual PC, with the whole command line of every program there: the
# window, the terminal, --record, --frames, --key-at, --memory, --dir, --help,
# --version and the exit statuses. TITLE is the window's title (default: made
# from NAME); VERSION is what --version prints (default: the project's).
#
# What --help (and so a manual page made from it) says of the program itself:
# DESCRIPTION, a sentence or two of what it does; FILES, the files it reads
# through --dir; STATUSES, pairs of exit statuses and their meaning, such as
#   STATUSES "0" "the player won" "1" "the player gave up"
# Installed, the program looks for its files after --dir in
# PREFIX/share/DATA_FOLDER (default: NAME), found from the executable's own
# place, so the installed tree can be moved.
#
# The same function builds the project's own programs and, through
# find_package(Drowsmere), anyone else's. Under emscripten's toolchain, with
# the package scripts/build_web.sh --install makes, NAME is a web page
# instead: the folder NAME/ with index.html, the program and the FILES of the
# current source folder (cmake/DrowsmereWebPage.cmake).
set(DROWSMERE_PROGRAM_ENTRY_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/program_entry.cpp.in)

# `text` as it stands inside a C++ string literal.
function(_drowsmere_c_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(drowsmere_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TITLE;VERSION;ENTRY;DESCRIPTION;DATA_FOLDER" "SOURCES;FILES;STATUSES")
  set(sources ${arg_SOURCES} ${arg_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "drowsmere_add_program(${name}): no sources given")
  endif()
  if(NOT name MATCHES "^[A-Za-z0-9_.+-]+$")
    message(FATAL_ERROR "drowsmere_add_program(${name}): a program's name is letters, digits and . _ + -")
  endif()

  set(DROWSMERE_PROGRAM_NAME ${name})
  set(version "${arg_VERSION}")
  if(NOT version)
    set(version "${PROJECT_VERSION}")
  endif()
  if(NOT version)
    set(version "0")
  endif()
  _drowsmere_c_string(DROWSMERE_PROGRAM_TITLE "${arg_TITLE}")
  _drowsmere_c_string(DROWSMERE_PROGRAM_VERSION "${version}")
  set(DROWSMERE_PROGRAM_ENTRY "${arg_ENTRY}")
  if(NOT DROWSMERE_PROGRAM_ENTRY)
    set(DROWSMERE_PROGRAM_ENTRY dos_main)
  endif()

  _drowsmere_c_string(DROWSMERE_PROGRAM_DESCRIPTION "${arg_DESCRIPTION}")
  _drowsmere_c_string(DROWSMERE_PROGRAM_DATA_FOLDER "${arg_DATA_FOLDER}")
  set(DROWSMERE_PROGRAM_FILES "")
  foreach(file IN LISTS arg_FILES)
    _drowsmere_c_string(file "${file}")
    string(APPEND DROWSMERE_PROGRAM_FILES "\"${file}\", ")
  endforeach()
  list(LENGTH arg_STATUSES status_words)
  math(EXPR odd "${status_words} % 2")
  if(odd)
    message(FATAL_ERROR "drowsmere_add_program(${name}): STATUSES are pairs of statuses and their meaning")
  endif()
  set(DROWSMERE_PROGRAM_STATUSES "")
  set(statuses "")
  foreach(word IN LISTS arg_STATUSES)
    _drowsmere_c_string(word "${word}")
    if(statuses STREQUAL "")
      set(statuses "${word}")
    else()
      string(APPEND DROWSMERE_PROGRAM_STATUSES "{\"${statuses}\", \"${word}\"}, ")
      set(statuses "")
    endif()
  endforeach()

  set(entry_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_process_entry.cpp)
  configure_file(${DROWSMERE_PROGRAM_ENTRY_TEMPLATE} ${entry_file} @ONLY)
  add_executable(${name} ${sources} ${entry_file})
  if(EMSCRIPTEN)
    if(NOT COMMAND drowsmere_program_page)
      message(FATAL_ERROR "drowsmere_add_program(${name}): this Drowsmere package is the native one; "
                          "scripts/build_web.sh --install PREFIX installs the one for the web")
    endif()
    drowsmere_program_page(${name} "${arg_TITLE}" FILES ${arg_FILES})
    return()
  endif()
  target_link_libraries(${name} PRIVATE Drowsmere::host Drowsmere::toolkit)
endfunction()
