# Writes the installed copy of a header: each quoted include of another
# installed header becomes <drowsmere/NAME>, found from the prefix's include
# folder alone (why: cmake/DrowsmereInstall.cmake, "the public headers").
#   cmake -DSOURCE=header -DOUTPUT=copy -DINSTALLED=name,name,... -P installed_header.cmake
# INSTALLED lists the names under include/drowsmere/, as the sources write
# them ("toolkit/draw.h"). A quoted include of anything else stops the build:
# installed, it could not be found.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" installed "${INSTALLED}")
file(READ "${SOURCE}" text)
# A leading newline lets every directive be matched at the start of a line,
# so an include quoted in a comment is left as it is.
set(text "\n${text}")
string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*\"[^\"\n]+\"" directives "${text}")
foreach(directive IN LISTS directives)
  string(REGEX REPLACE ".*\"([^\"]+)\"$" "\\1" name "${directive}")
  if(NOT name IN_LIST installed)
    message(FATAL_ERROR "${SOURCE} includes \"${name}\", which is not installed: "
                        "install it beside the public headers or include it only from a source file")
  endif()
  string(REGEX REPLACE "\"[^\"]+\"$" "<drowsmere/${name}>" rewritten "${directive}")
  string(REPLACE "${directive}" "${rewritten}" text "${text}")
endforeach()
string(SUBSTRING "${text}" 1 -1 text)
file(WRITE "${OUTPUT}" "${text}")
