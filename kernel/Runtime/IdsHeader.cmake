# include(IdsHeader.cmake) with TABLE=<messages.tsv> and OUTPUT=<Ids.h> set: writes the typed ids of the string
# table's named rows, so code names a parameter or message by its table name and a bare number does not compile.
# A third column "parameter" makes the row's text its ParameterId name; any other third column is a MessageId name.
file(STRINGS ${TABLE} lines ENCODING UTF-8)
set(parameters "")
set(messages "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9]+)\t([^\t]*)\t([A-Za-z_][A-Za-z0-9_]*)$")
    if(CMAKE_MATCH_3 STREQUAL "parameter")
      string(APPEND parameters "  ${CMAKE_MATCH_2} = ${CMAKE_MATCH_1},\n")
    else()
      string(APPEND messages "  ${CMAKE_MATCH_3} = ${CMAKE_MATCH_1},\n")
    endif()
  elseif(line MATCHES "^[0-9]+\t[^\t]*\t")
    message(FATAL_ERROR "${TABLE}: a row's third column is not a name: ${line}")
  endif()
endforeach()
set(text "// Generated from ${TABLE}; do not edit.\n#pragma once\n\n#include <cstdint>\n\n")
string(APPEND text "// A plan parameter, input or output, by the name macros use for it. Plain numbers still, as the plan\n// records, readers and catalogue rows hold them; a type of their own comes when those take it.\nnamespace ParameterId {\nenum : std::int32_t {\n${parameters}};\n}  // namespace ParameterId\n\n")
string(APPEND text "// A text of the string table that code shows, logs or raises.\nenum class MessageId : std::int32_t {\n  NoText = 0,  // raised without a text of its own\n${messages}};\n\n")
string(APPEND text "constexpr std::int32_t ToInt(MessageId id) { return static_cast<std::int32_t>(id); }\n")
# Rewritten only when it changes, so an edit of a text alone recompiles nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
