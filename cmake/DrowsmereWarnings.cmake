# The warnings every unit of the project compiles clean with; CI's builds
# turn them into errors (DROWSMERE_WERROR).
option(DROWSMERE_WERROR "Treat warnings as errors (CI's builds)" OFF)
set(DROWSMERE_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Wpedantic)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Clang's -Wconversion also warns of every signed index into a container
  # (-Wsign-conversion), which GCC's does not for C++. Both compilers are held
  # to the same rule: conversions that can lose a value, not a sign.
  list(APPEND DROWSMERE_WARNINGS -Wno-sign-conversion)
endif()
add_compile_options(${DROWSMERE_WARNINGS})
if(DROWSMERE_WERROR)
  add_compile_options(-Werror)
endif()
