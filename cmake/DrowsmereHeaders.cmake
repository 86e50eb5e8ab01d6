# The headers a program includes, as <drowsmere/NAME>, and their installed
# copies: the same for the native package and the one for the web.
#
# Installed, a program's include path is the prefix's include folder alone,
# so only <drowsmere/...> resolves. The headers say "toolkit/draw.h",
# "pc/...", which in the tree each layer's include root finds; the compiler's
# rule for a quoted include (the including file's folder first) would not:
# from include/drowsmere/toolkit/ it looks for "pc/..." in toolkit/pc/. So
# the installed copies are written at build time with each quoted include of
# another installed header turned into <drowsmere/...>, and one naming a
# header not installed stops the build (cmake/installed_header.cmake). The
# sources and the in-tree build are left as they are.
#
#   drowsmere_install_headers(ROOT COMPONENT): the headers of the source tree
#   ROOT written into the build and installed under include/drowsmere/ as
#   part of COMPONENT (empty: the default one), built by the target
#   drowsmere_installed_headers.
set(DROWSMERE_INSTALLED_HEADER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/installed_header.cmake)

function(drowsmere_install_headers root component)
  set(names toolkit.h program.h)
  set(sources ${root}/src/toolkit/toolkit.h ${root}/src/host/app/program.h)
  file(GLOB toolkit_headers CONFIGURE_DEPENDS RELATIVE ${root}/src ${root}/src/toolkit/*.h)
  list(REMOVE_ITEM toolkit_headers toolkit/toolkit.h)
  foreach(header IN LISTS toolkit_headers ITEMS pc/hardware_numbers.h run/program_info.h)
    list(APPEND names ${header})
    list(APPEND sources ${root}/src/${header})
  endforeach()

  set(into)
  if(component)
    set(into COMPONENT ${component})
  endif()
  list(JOIN names "," installed_list)
  set(copies)
  foreach(name source IN ZIP_LISTS names sources)
    set(copy ${CMAKE_BINARY_DIR}/installed-include/drowsmere/${name})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${copy} -DINSTALLED=${installed_list}
              -P ${DROWSMERE_INSTALLED_HEADER_SCRIPT}
      DEPENDS ${source} ${DROWSMERE_INSTALLED_HEADER_SCRIPT}
      COMMENT "Writing the installed copy of drowsmere/${name}" VERBATIM)
    list(APPEND copies ${copy})
    get_filename_component(folder ${CMAKE_INSTALL_INCLUDEDIR}/drowsmere/${name} DIRECTORY)
    install(FILES ${copy} DESTINATION ${folder} ${into})
  endforeach()
  add_custom_target(drowsmere_installed_headers ALL DEPENDS ${copies})
endfunction()
