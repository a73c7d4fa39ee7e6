# cmake -DTABLE=<messages.tsv> -DROOT=<source tree> -DOUTPUT=<KernelParameters.h> -P KernelParameters.cmake
# The program writes macros that name the kernel's plan parameters: this writes the parameters of the kernel's
# string table (its rows marked "parameter") as the enum ParameterId with their numbers, and ParameterName, the
# name a macro gives each, so that a misspelt parameter does not compile. The header is rewritten only when a
# parameter changes: a new message or an edited text recompiles nothing.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${TABLE} lines ENCODING UTF-8)
file(RELATIVE_PATH table_name ${ROOT} ${TABLE})
set(parameters "")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9]+)\t([A-Za-z_][A-Za-z0-9_]*)\tparameter$")
    string(APPEND parameters "  ${CMAKE_MATCH_2} = ${CMAKE_MATCH_1},\n")
    string(APPEND names "    case ParameterId::${CMAKE_MATCH_2}: return \"${CMAKE_MATCH_2}\";\n")
  endif()
endforeach()
set(text "// Generated from ${table_name}; do not edit.\n#pragma once\n\n#include <cstdint>\n#include <string_view>\n
// In a namespace of its own: a test program that links kernel code holds the kernel's own ParameterId too.
namespace kernel_abi {\n
// A plan parameter, input or output, by the name macros use for it.
enum class ParameterId : std::int32_t {\n${parameters}};\n
// The name macros give the parameter.
constexpr std::string_view ParameterName(ParameterId id) {\n  switch (id) {\n${names}  }\n  return {};\n}\n
}  // namespace kernel_abi\n\nusing kernel_abi::ParameterId;\nusing kernel_abi::ParameterName;\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
