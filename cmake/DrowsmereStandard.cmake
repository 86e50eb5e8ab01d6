# The language every build of the project compiles with: the whole tree, and
# the parts configured on their own (the web page, the fuzzers, the tools).
# Set DROWSMERE_DEFAULT_BUILD_TYPE first for the build type a configure that
# names none gets; left empty, it gets none.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(DROWSMERE_DEFAULT_BUILD_TYPE AND NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE ${DROWSMERE_DEFAULT_BUILD_TYPE} CACHE STRING "Build type" FORCE)
endif()
