# cmake -DTABLE=<EntityTypeTable.cpp> -DMESSAGES=<messages.tsv> -DROOT=<source tree> -DNAMES=<KernelTypeNames.h>
#       -DPLANS=<KernelPlanTypes.h> -P KernelTypeNames.cmake
# The program names entity types as the kernel does, but links nothing of it: this writes the kernel's type
# numbers with their display names (the string table's texts of their name ids) as a C++ array, and the types
# whose names end in "Plan" as the enum TKernelPlanType, each named by its display name without its spaces and
# signs ("Raster Passes Plan" is RasterPassesPlan), so that a plan type is never a bare number. A name that
# begins with a digit is prefixed by "Plan"; a name that several types share carries each one's number.
# Each header is rewritten only when it changes, so a kernel edit that leaves the names alone recompiles nothing.
cmake_minimum_required(VERSION 3.25)
file(READ ${TABLE} table)
file(READ ${MESSAGES} messages)
file(RELATIVE_PATH table_name ${ROOT} ${TABLE})
file(RELATIVE_PATH messages_name ${ROOT} ${MESSAGES})
set(banner "// Generated from ${table_name} and ${messages_name}; do not edit.\n#pragma once\n\n")
string(REGEX MATCH "kRows\\[\\] = {([^}]|}[^;])*};" rows "${table}")
string(REGEX MATCHALL "{[0-9]+, [0-9]+, [0-9]+}" entries "${rows}")
string(REGEX MATCH "static_assert\\(std::size\\(kRows\\) == ([0-9]+)\\)" declared "${table}")
list(LENGTH entries count)
if(NOT declared OR NOT count EQUAL CMAKE_MATCH_1)
  message(FATAL_ERROR "${TABLE}: found ${count} type rows, the table declares '${CMAKE_MATCH_1}'")
endif()
set(body "")
set(plan_numbers "")
set(plan_names "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "{([0-9]+), ([0-9]+)," parts "${entry}")
  set(number ${CMAKE_MATCH_1})
  set(id ${CMAKE_MATCH_2})
  string(REGEX MATCH "\n${id}\t[^\n]*" line "${messages}")
  if(NOT line)
    message(FATAL_ERROR "${MESSAGES}: no text for the name id ${id} of type ${number}")
  endif()
  string(REGEX REPLACE "^\n${id}\t" "" name "${line}")
  string(REGEX REPLACE "\t.*" "" name "${name}")
  string(REPLACE "\\" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  string(APPEND body "    {${number}, u\"${name}\"},\n")
  if(name MATCHES " Plan$")
    string(REGEX REPLACE "[^A-Za-z0-9]" "" plan "${name}")
    if(plan MATCHES "^[0-9]")
      set(plan "Plan${plan}")
    endif()
    list(APPEND plan_numbers ${number})
    list(APPEND plan_names ${plan})
  endif()
endforeach()

# Writes `text` to `path` only where it differs from what the file holds.
function(write_if_changed path text)
  file(WRITE ${path}.tmp "${text}")
  file(COPY_FILE ${path}.tmp ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.tmp)
endfunction()

write_if_changed(${NAMES} "${banner}#include <cstddef>\n#include <cstdint>\n#include <iterator>\n
// The kernel's entity types by number with their display names, in ascending type number.
struct TEntityTypeNameRow {\n  std::int32_t number;\n  const char16_t* name;\n};\n
inline constexpr TEntityTypeNameRow kEntityTypeNameRows[] = {\n${body}};
inline constexpr std::size_t kEntityTypeNameRowCount = std::size(kEntityTypeNameRows);\n")

set(enum "")
foreach(number plan IN ZIP_LISTS plan_numbers plan_names)
  set(sharing 0)
  foreach(other IN LISTS plan_names)
    if(other STREQUAL plan)
      math(EXPR sharing "${sharing} + 1")
    endif()
  endforeach()
  if(sharing GREATER 1)
    set(plan "${plan}${number}")
  endif()
  string(APPEND enum "  ${plan} = ${number},\n")
endforeach()
write_if_changed(${PLANS} "${banner}#include <cstdint>\n
// The kernel's plan types, by their display names.\nenum class TKernelPlanType : std::int32_t {\n${enum}};\n")
