# Checks one kernel area's layering, or one main folder's; run as a script:
#   cmake -DAREA=<area> -DDEPENDS=<areas> -DAREAS=<all areas, lowest first> -DFILES=<list file> [-DSTAMP=<file>]
#         [-DLAYER=Kernel|Main] [-DFOREIGN=<areas of the other side>] -P CheckAreaIncludes.cmake
# The area may declare only areas below it, and each of its files may include only its own area and the areas
# it declares directly: leaning on an area that a declared one happens to pull in is an error too, so that the
# DEPENDS line stays the true list of what the area uses; for the same reason a declared area that none of its
# files includes is an error. FILES names a file holding the area's source and
# header paths, one per line. An include of an area of FOREIGN is an error whatever the area declares: the
# program's folders are given the kernel's areas, for the program knows the kernel only through abi/. On success
# the STAMP file is written; on failure every fault is listed.

cmake_minimum_required(VERSION 3.25)

foreach(required AREA AREAS FILES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckAreaIncludes: ${required} is not given")
  endif()
endforeach()

if(NOT DEFINED LAYER)
  set(LAYER Kernel)
endif()
string(TOLOWER "${LAYER}" layer_name)

list(FIND AREAS "${AREA}" own_index)
set(faults "")
if(own_index LESS 0)
  list(APPEND faults "area ${AREA} is not in the list of ${layer_name} areas")
endif()

foreach(dep IN LISTS DEPENDS)
  list(FIND AREAS "${dep}" dep_index)
  if(dep_index LESS 0)
    continue()  # a library, not an area
  endif()
  if(dep STREQUAL AREA)
    list(APPEND faults "area ${AREA} declares itself")
  elseif(own_index GREATER_EQUAL 0 AND dep_index GREATER own_index)
    list(APPEND faults "area ${AREA} declares ${dep}, which sits above it")
  endif()
endforeach()

# The area an include path belongs to: the longest area name that is a folder prefix of the path, so that
# "Machining/Weave/X.h" is the Weave area's and "Machining/X.h" the Machining area's.
function(area_of_include path out)
  set(best "")
  string(LENGTH "" best_length)
  set(candidates ${AREAS})
  if(ARGC GREATER 2)
    set(candidates ${ARGV2})
  endif()
  foreach(candidate IN LISTS candidates)
    string(LENGTH "${candidate}/" length)
    string(SUBSTRING "${path}" 0 ${length} prefix)
    if(prefix STREQUAL "${candidate}/" AND length GREATER best_length)
      set(best "${candidate}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(STRINGS "${FILES}" sources)
set(included_areas "")
foreach(source IN LISTS sources)
  if(NOT EXISTS "${source}")
    continue()  # removed since the last configure; the glob picks that up on the next one
  endif()
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    area_of_include("${included}" foreign_area "${FOREIGN}")
    if(NOT foreign_area STREQUAL "")
      list(APPEND faults "${source} includes \"${included}\", which is ${foreign_area}'s, across abi/")
      continue()
    endif()
    area_of_include("${included}" included_area)
    if(included_area STREQUAL "" OR included_area STREQUAL AREA)
      continue()
    endif()
    list(APPEND included_areas "${included_area}")
    if(NOT included_area IN_LIST DEPENDS)
      list(APPEND faults "${source} includes \"${included}\", but area ${AREA} does not declare ${included_area}")
    endif()
  endforeach()
endforeach()

foreach(dep IN LISTS DEPENDS)
  if(dep IN_LIST AREAS AND NOT dep STREQUAL AREA AND NOT dep IN_LIST included_areas)
    list(APPEND faults "area ${AREA} declares ${dep}, but none of its files includes it")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${LAYER} layering broken:\n  ${text}")
endif()
if(DEFINED STAMP)
  file(WRITE "${STAMP}" "")
endif()
