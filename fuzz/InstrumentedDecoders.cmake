# The decoders drowsmere-picture reads files with (zlib, libpng, libjpeg-turbo),
# built from Debian's own sources with AddressSanitizer and libFuzzer's
# coverage, so that the fuzzer sees which of their branches an input takes:
# a harness over the machine's uninstrumented libraries sees only our side of
# the call and soon stops finding anything new.
#
# They are built once per build folder, while this project is configured,
# static, into DECODER_PREFIX; CMAKE_PREFIX_PATH then puts their pkg-config
# files ahead of the machine's, so the picture layer, which finds its
# libraries by pkg-config, links these without a change of its own.
#
# DROWSMERE_FUZZ_DECODERS=OFF skips all of it and links the machine's
# libraries (a build without the network; coverage then stops at the calls).
option(DROWSMERE_FUZZ_DECODERS "Build the picture decoders from Debian's sources, instrumented" ON)
set(DROWSMERE_FUZZ_JOBS 8 CACHE STRING "Parallel jobs for building the instrumented decoders")
if(NOT DROWSMERE_FUZZ_DECODERS)
  message(WARNING "the picture fuzzer links the machine's decoders: it cannot see inside them")
  return()
endif()

set(DECODER_PREFIX ${CMAKE_BINARY_DIR}/decoders)
set(_decoder_sources ${CMAKE_BINARY_DIR}/decoder-sources)
set(_decoder_builds ${CMAKE_BINARY_DIR}/decoder-builds)
# Debian's source package names, in build order (libpng needs zlib).
set(_decoder_packages zlib libpng1.6 libjpeg-turbo)
# The same instrumentation as our own code, less UndefinedBehaviorSanitizer:
# this is Debian's C, and a report of its own style from inside it would
# stop every run without being ours to fix. Comparisons are traced here,
# unlike in our pixel loops: they are what lets the fuzzer guess a chunk
# name or a marker.
set(_decoder_flags "-g -O2 -fno-omit-frame-pointer -fsanitize=address,fuzzer-no-link")

# Built again when the compiler or this recipe changes.
file(SHA256 ${CMAKE_CURRENT_LIST_FILE} _decoder_recipe_file)
string(SHA256 _decoder_recipe "${CMAKE_C_COMPILER};${CMAKE_C_COMPILER_VERSION};${_decoder_recipe_file}")
set(_decoder_stamp ${DECODER_PREFIX}/built-with)
if(EXISTS ${_decoder_stamp})
  file(READ ${_decoder_stamp} _decoder_built)
endif()

# Runs one step of the build, its output in a log that is shown only when it fails.
function(_decoder_step what log)
  execute_process(COMMAND ${ARGN} OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(READ ${log} output)
    string(LENGTH "${output}" length)
    if(length GREATER 6000)
      math(EXPR from "${length} - 6000")
      string(SUBSTRING "${output}" ${from} 6000 output)
    endif()
    message(FATAL_ERROR "${what} failed (the whole log is ${log}):\n${output}")
  endif()
endfunction()

# PACKAGE [-D options...]: configures, builds and installs one CMake project.
function(_build_decoder package)
  set(build ${_decoder_builds}/${package})
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${_decoder_builds})
  _decoder_step("configuring instrumented ${package}" ${build}-configure.log
    ${CMAKE_COMMAND} -S ${_decoder_sources}/${package} -B ${build} -G ${CMAKE_GENERATOR}
      -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_BUILD_TYPE=RelWithDebInfo
      "-DCMAKE_C_FLAGS=${_decoder_flags}" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,fuzzer-no-link"
      -DCMAKE_INSTALL_PREFIX=${DECODER_PREFIX} -DCMAKE_INSTALL_LIBDIR=${DECODER_PREFIX}/lib
      -DCMAKE_PREFIX_PATH=${DECODER_PREFIX} -DCMAKE_POSITION_INDEPENDENT_CODE=ON ${ARGN})
  _decoder_step("building instrumented ${package}" ${build}-build.log
    ${CMAKE_COMMAND} --build ${build} --parallel ${DROWSMERE_FUZZ_JOBS})
  _decoder_step("installing instrumented ${package}" ${build}-install.log ${CMAKE_COMMAND} --install ${build})
endfunction()

if(NOT _decoder_built STREQUAL _decoder_recipe)
  string(TIMESTAMP _decoder_start "%s")
  message(STATUS "Building the decoders from Debian's sources, instrumented (once per build folder)")
  file(REMOVE_RECURSE ${DECODER_PREFIX} ${_decoder_builds})
  _decoder_step("fetching Debian's sources of ${_decoder_packages}" ${CMAKE_BINARY_DIR}/decoder-fetch.log
    ${CMAKE_CURRENT_SOURCE_DIR}/fetch_debian_sources.sh ${_decoder_sources} ${_decoder_packages})

  # Debian's zlib source leaves out what its CMake build needs; its own
  # configure script is what Debian builds it with. Static only: a shared
  # library beside it would be found first.
  set(_zlib_build ${_decoder_builds}/zlib)
  file(MAKE_DIRECTORY ${_zlib_build})
  _decoder_step("configuring instrumented zlib" ${_zlib_build}-configure.log
    ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER} "CFLAGS=${_decoder_flags} -fPIC"
      sh -c "cd '${_zlib_build}' && '${_decoder_sources}/zlib/configure' --static --prefix='${DECODER_PREFIX}' --libdir='${DECODER_PREFIX}/lib'")
  _decoder_step("building and installing instrumented zlib" ${_zlib_build}-build.log
    make -C ${_zlib_build} -j${DROWSMERE_FUZZ_JOBS} libz.a install)
  _build_decoder(libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT=${DECODER_PREFIX})
  # Without SIMD every decoding step is C the fuzzer can see.
  _build_decoder(libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF)

  # Static libraries carry what they need in the private fields, which a
  # plain pkg-config query leaves out: they become the public ones here.
  file(GLOB _pc_files ${DECODER_PREFIX}/lib/pkgconfig/*.pc)
  foreach(pc IN LISTS _pc_files)
    if(IS_SYMLINK ${pc})
      continue()
    endif()
    file(STRINGS ${pc} lines)
    set(private_libs "")
    set(private_requires "")
    set(kept "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^Libs\\.private:(.*)$")
        string(APPEND private_libs " ${CMAKE_MATCH_1}")
      elseif(line MATCHES "^Requires\\.private:(.*)$")
        string(APPEND private_requires " ${CMAKE_MATCH_1}")
      else()
        list(APPEND kept "${line}")
      endif()
    endforeach()
    set(text "")
    set(has_requires FALSE)
    foreach(line IN LISTS kept)
      if(line MATCHES "^Libs:")
        string(APPEND line "${private_libs}")
      elseif(line MATCHES "^Requires:")
        string(APPEND line "${private_requires}")
        set(has_requires TRUE)
      endif()
      string(APPEND text "${line}\n")
    endforeach()
    string(STRIP "${private_requires}" private_requires)
    if(NOT has_requires AND private_requires)
      string(APPEND text "Requires: ${private_requires}\n")
    endif()
    file(WRITE ${pc} "${text}")
  endforeach()

  # pkg-config's answers from before are of other libraries: ask again.
  get_cmake_property(_cached CACHE_VARIABLES)
  foreach(variable IN LISTS _cached)
    if(variable MATCHES "^(__pkg_config_checked_|pkgcfg_lib_)")
      unset(${variable} CACHE)
    endif()
  endforeach()

  file(WRITE ${_decoder_stamp} "${_decoder_recipe}")
  string(TIMESTAMP _decoder_end "%s")
  math(EXPR _decoder_seconds "${_decoder_end} - ${_decoder_start}")
  message(STATUS "Instrumented decoders built in ${_decoder_seconds} s")
endif()

list(PREPEND CMAKE_PREFIX_PATH ${DECODER_PREFIX})
