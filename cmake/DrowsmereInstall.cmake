# What `cmake --install` puts under the prefix, the CMake package and the
# pkg-config file that programs build against, and the Debian package
# (cpack -G DEB).
#
#   bin/drowsmere, bin/toolkit-tour          the programs
#   share/drowsmere/                         their pictures (--dir)
#   include/drowsmere/toolkit.h, program.h   the public headers, and
#   include/drowsmere/{toolkit,pc,run}/      the ones they include
#   lib/libdrowsmere_{pc,toolkit,host}.a     the libraries (host: the process
#   lib/libdrowsmere_{monitor,host_*}.a       entry), and the parts it links
#   lib/cmake/Drowsmere/                     find_package(Drowsmere)
#   lib/pkgconfig/drowsmere.pc               pkg-config drowsmere
#   share/man/man6/, man1/                   the programs' manual pages
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DROWSMERE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Drowsmere)

# --- the public headers, laid out in the build as they are installed --------
set(public ${PROJECT_BINARY_DIR}/public-include)
# NAME under include/drowsmere/ for the layer TARGET's code, linked to SOURCE.
function(_drowsmere_link_public target name source)
  set(link ${public}/${target}/drowsmere/${name})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${source} ${link} SYMBOLIC)
endfunction()
_drowsmere_link_public(toolkit toolkit.h ${PROJECT_SOURCE_DIR}/src/toolkit/toolkit.h)
_drowsmere_link_public(toolkit toolkit ${PROJECT_SOURCE_DIR}/src/toolkit)
_drowsmere_link_public(toolkit pc ${PROJECT_SOURCE_DIR}/src/pc)
_drowsmere_link_public(host program.h ${PROJECT_SOURCE_DIR}/src/host/app/program.h)
target_include_directories(drowsmere_toolkit PUBLIC $<BUILD_INTERFACE:${public}/toolkit>)
target_include_directories(drowsmere_host_app PUBLIC $<BUILD_INTERFACE:${public}/host>)
# The headers are C++20; a program that links the toolkit is compiled as such.
target_compile_features(drowsmere_toolkit PUBLIC cxx_std_20)
foreach(layer pc toolkit host_app)
  target_include_directories(drowsmere_${layer} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

# Their installed copies, each quoted include rewritten (why: in the file).
include(cmake/DrowsmereHeaders.cmake)
drowsmere_install_headers(${PROJECT_SOURCE_DIR} dev)

# --- libraries and the CMake package ----------------------------------------
# A library of the project's own that one of these links (a piece split out
# of the host, say) joins them: set_property(GLOBAL APPEND PROPERTY
# DROWSMERE_EXPORTED_LIBRARIES target).
get_property(exported_more GLOBAL PROPERTY DROWSMERE_EXPORTED_LIBRARIES)
install(TARGETS drowsmere_pc drowsmere_toolkit drowsmere_host_app ${exported_more} EXPORT DrowsmereTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT DrowsmereTargets NAMESPACE Drowsmere:: DESTINATION ${DROWSMERE_INSTALL_CMAKEDIR} COMPONENT dev)

get_property(finds GLOBAL PROPERTY DROWSMERE_CONFIG_FINDS)
list(JOIN finds "\n" DROWSMERE_CONFIG_FIND_DEPENDENCIES)
configure_package_config_file(cmake/DrowsmereConfig.cmake.in ${PROJECT_BINARY_DIR}/DrowsmereConfig.cmake
  INSTALL_DESTINATION ${DROWSMERE_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/DrowsmereConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DrowsmereConfig.cmake ${PROJECT_BINARY_DIR}/DrowsmereConfigVersion.cmake
              cmake/DrowsmereProgram.cmake cmake/DrowsmerePictures.cmake cmake/program_entry.cpp.in
        DESTINATION ${DROWSMERE_INSTALL_CMAKEDIR} COMPONENT dev)

# --- pkg-config ---------------------------------------------------------------
get_property(requires GLOBAL PROPERTY DROWSMERE_PC_REQUIRES)
get_property(libs GLOBAL PROPERTY DROWSMERE_PC_LIBS)
list(JOIN requires " " DROWSMERE_PC_REQUIRES)
list(JOIN libs " " DROWSMERE_PC_LIBS)
# Our own libraries, each before the ones it needs.
set(own)
foreach(library drowsmere_host_app ${exported_more} drowsmere_toolkit drowsmere_pc)
  get_target_property(file_name ${library} OUTPUT_NAME)
  if(NOT file_name)
    set(file_name ${library})
  endif()
  list(APPEND own -l${file_name})
endforeach()
list(JOIN own " " DROWSMERE_PC_OWN_LIBS)
string(REGEX REPLACE "[^/]+" ".." DROWSMERE_PC_UP "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
configure_file(cmake/drowsmere.pc.in ${PROJECT_BINARY_DIR}/drowsmere.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/drowsmere.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# --- the programs, their pictures and their manual pages -------------------------
install(TARGETS drowsmere toolkit-tour RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES assets/eye.dat assets/sprites.pcx DESTINATION ${CMAKE_INSTALL_DATADIR}/drowsmere COMPONENT programs)
install(FILES docs/toolkit.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dev)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT dev
        PATTERN "build*" EXCLUDE)

# A program's manual page is made from its own --help, so the two never
# disagree; help2man (scripts/deps.sh package) writes it.
#   drowsmere_man_page(PROGRAM SECTION "what it is, in a few words")
find_program(DROWSMERE_HELP2MAN help2man)
if(NOT DROWSMERE_HELP2MAN)
  message(STATUS "help2man not found: no manual pages (scripts/deps.sh package installs it)")
endif()
function(drowsmere_man_page program section name)
  if(NOT DROWSMERE_HELP2MAN)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${program}.${section})
  # The sections --help has no place for (EXAMPLES, FILES), written by hand.
  set(include "")
  set(extra ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
  if(EXISTS ${extra})
    set(include --include=${extra})
  endif()
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            ${DROWSMERE_HELP2MAN} --no-info --section=${section} --source=Drowsmere
            --name=${name} ${include} --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${extra}
    COMMENT "Writing the manual page of ${program} from its --help"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT programs)
endfunction()
drowsmere_man_page(drowsmere 6 "a small VGA demo, played frame for frame on a virtual PC")
drowsmere_man_page(toolkit-tour 6 "a tour of the Drowsmere mode-13h toolkit on a virtual PC")

# --- the desktop's menu entry, and what every Debian package carries ----------
install(FILES packaging/drowsmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
install(FILES packaging/drowsmere.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT programs)
# Menus that take no SVG take these, rendered from it with librsvg's tool
# (Debian's librsvg2-bin) and kept beside it; after a change to the SVG:
#   for size in 48 256; do rsvg-convert --width=$size --height=$size \
#     --output=packaging/drowsmere-$size.png packaging/drowsmere.svg; done
foreach(size 48 256)
  install(FILES packaging/drowsmere-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME drowsmere.png COMPONENT programs)
endforeach()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
configure_file(packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
  COMMENT "Compressing the package's changelog" VERBATIM)
add_custom_target(drowsmere_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT programs)

# --- the Debian package: cpack -G DEB in the build folder -----------------------
set(CPACK_PACKAGE_NAME drowsmere)
set(CPACK_PACKAGE_VENDOR "Quillmarsh")
set(CPACK_PACKAGE_CONTACT "Ostermin <ostermin@quillmarsh.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mode-13h demo and toolkit on a virtual VGA PC")
set(CPACK_PACKAGE_DESCRIPTION "Drowsmere plays a small DOS-era VGA demo, frame for frame, on a virtual PC, in a window, a terminal or into a recording. It comes with the mode-13h toolkit it is made with, as a C++ library with a CMake package and a pkg-config file, for writing programs of your own.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's own revision, which packaging/changelog names too.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# A demo and a library to make demos with, not a game.
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries the programs use, as dpkg-shlibdeps (dpkg-dev) finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# And the ones loaded only when needed, which it cannot see (src/host/capture).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${DROWSMERE_LOADED_PACKAGES}")
# The libraries are static: a program built on them needs the development
# files of what they link.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++, cmake, pkg-config, libsdl2-dev, libchafa-dev, libgif-dev, libpng-dev, libswscale-dev, libavutil-dev")
set(CPACK_STRIP_FILES ON)
include(CPack)
