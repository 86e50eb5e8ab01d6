# What scripts/build_web.sh --install PREFIX puts under the prefix, included
# by the web project (src/web): the toolkit built with emscripten and a CMake
# package that find_package(Drowsmere) finds under emscripten's toolchain,
# beside the native one, which it leaves as it is.
#
#   include/drowsmere/                            the public headers (the same
#                                                 as the native package's)
#   lib/wasm32-emscripten/libdrowsmere_*.a        pc, toolkit, monitor, run, web
#   lib/wasm32-emscripten/cmake/Drowsmere/        find_package(Drowsmere)
#   lib/wasm32-emscripten/cmake/Drowsmere/page/   the page around a program
#
# The folder of the libraries is emscripten's CMAKE_LIBRARY_ARCHITECTURE,
# which find_package searches first; the native package's version file
# refuses a 32-bit build, so neither package is taken for the other.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${root}/cmake/DrowsmereHeaders.cmake)
drowsmere_install_headers(${root} "")

set(libdir ${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE})
set(cmakedir ${libdir}/cmake/Drowsmere)
set(installed_layers drowsmere_pc drowsmere_toolkit drowsmere_monitor drowsmere_run drowsmere_web)
foreach(layer IN LISTS installed_layers)
  target_include_directories(${layer} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
target_compile_features(drowsmere_toolkit PUBLIC cxx_std_20)
install(TARGETS ${installed_layers} EXPORT DrowsmereWebTargets ARCHIVE DESTINATION ${libdir})
install(EXPORT DrowsmereWebTargets NAMESPACE Drowsmere:: DESTINATION ${cmakedir} FILE DrowsmereTargets.cmake)

# A program's page is the tour's, naming the program instead: whatever the
# show's pages gain, a program's page has too. What must be there to be
# replaced stops the configure when it is not.
set(tour_page ${CMAKE_CURRENT_SOURCE_DIR}/page/tour.html)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tour_page})
file(READ ${tour_page} page)
foreach(needed "<title>[^<]*</title>" " data-program=\"[^\"]*\"")
  if(NOT page MATCHES "${needed}")
    message(FATAL_ERROR "${tour_page} has no ${needed}: a program's page is made from it")
  endif()
endforeach()
string(REGEX REPLACE "<title>[^<]*</title>" "<title>@DROWSMERE_PAGE_TITLE@</title>" page "${page}")
string(REGEX REPLACE " data-program=\"[^\"]*\"" " data-program=\"@DROWSMERE_PAGE_PROGRAM@\"" page "${page}")
# The program reads its own files; the show's link is the tour's alone.
string(REGEX REPLACE " data-picture=\"[^\"]*\"" "" page "${page}")
string(REGEX REPLACE "[ \n]*·[ ]*<a href=\"index.html\">[^<]*</a>" "" page "${page}")
string(REPLACE "the toolkit tour" "@DROWSMERE_PAGE_TITLE@" page "${page}")
string(REPLACE "the tour's" "the program's" page "${page}")
string(REPLACE "the tour" "the program" page "${page}")
file(WRITE ${PROJECT_BINARY_DIR}/program_page.html.in "${page}")
# With every script and style sheet the pages load.
file(GLOB page_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page/*.js ${CMAKE_CURRENT_SOURCE_DIR}/page/*.css)
install(FILES ${PROJECT_BINARY_DIR}/program_page.html.in ${page_parts} DESTINATION ${cmakedir}/page)

configure_package_config_file(${root}/cmake/DrowsmereWebConfig.cmake.in ${PROJECT_BINARY_DIR}/DrowsmereConfig.cmake
  INSTALL_DESTINATION ${cmakedir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/DrowsmereConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DrowsmereConfig.cmake ${PROJECT_BINARY_DIR}/DrowsmereConfigVersion.cmake
              ${root}/cmake/DrowsmereProgram.cmake ${root}/cmake/DrowsmerePictures.cmake
              ${root}/cmake/DrowsmereWebPage.cmake ${root}/cmake/program_entry.cpp.in
        DESTINATION ${cmakedir})
