# drowsmere_add_program(NAME [SOURCES] source... [TITLE title] [VERSION version]
#                       [ENTRY function])
#
# An executable NAME that runs the program `int ENTRY()` (default: dos_main)
# on the virtual PC, with the whole command line of every program there: the
# window, the terminal, --record, --frames, --key-at, --memory, --dir, --help,
# --version and the exit statuses. TITLE is the window's title (default: made
# from NAME); VERSION is what --version prints (default: the project's).
#
# The same function builds the project's own programs and, through
# find_package(Drowsmere), anyone else's.
set(DROWSMERE_PROGRAM_ENTRY_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/program_entry.cpp.in)

# `text` as it stands inside a C++ string literal.
function(_drowsmere_c_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(drowsmere_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TITLE;VERSION;ENTRY" "SOURCES")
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

  set(entry_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_process_entry.cpp)
  configure_file(${DROWSMERE_PROGRAM_ENTRY_TEMPLATE} ${entry_file} @ONLY)
  add_executable(${name} ${sources} ${entry_file})
  target_link_libraries(${name} PRIVATE Drowsmere::host Drowsmere::toolkit)
endfunction()
