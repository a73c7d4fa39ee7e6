# Build rules shared by every area of the code base.

option(MILLROOK_PCH "Precompile the standard library, GoogleTest and Qt headers each target uses most" ON)

# Unity batches: each kernel area and test program compiles its files a batch at a time, one translation unit
# a batch, so the headers they share are parsed and their inline code generated once a batch, not once a file.
# A file that cannot share a batch (it defines a macro or a file-local name another file also uses) is listed
# in cmake/UnityAlone.cmake, or keeps itself out with set_source_files_properties(<file> PROPERTIES
# SKIP_UNITY_BUILD_INCLUSION ON) in the CMakeLists.txt that makes its target (docs/build.md).
option(MILLROOK_UNITY "Compile the kernel areas and the test programs in unity batches" ON)
set(MILLROOK_UNITY_BATCH 8 CACHE STRING "Files in one unity batch of a kernel area or test program")

include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)

# millrook_unity(<target>): the target compiles in unity batches when MILLROOK_UNITY is on; its files that
# cmake/UnityAlone.cmake lists compile alone. Called in the folder that makes the target.
function(millrook_unity target)
  if(NOT MILLROOK_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${MILLROOK_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST MILLROOK_UNITY_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # A precompiled header is new on every clean build and carries the compiler's own macros: without these
  # sloppiness settings ccache would refuse to cache any object that uses one.
  set(launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# lld links faster than the BFD linker, and an edit of the kernel relinks every test, tool, benchmark and fuzz
# program that uses the edited area.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld MILLROOK_HAS_LLD)
if(MILLROOK_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off)

if(MILLROOK_SANITIZE STREQUAL "address")
  # g++ leaves a double converted to an integer it cannot hold out of "undefined": grid and index arithmetic
  # on coordinates needs that check too.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(MILLROOK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT MILLROOK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MILLROOK_SANITIZE must be address or thread, not '${MILLROOK_SANITIZE}'")
endif()

if(MILLROOK_FUZZ)
  # Every library the fuzz targets link carries coverage and the sanitizers, not only the harnesses: the
  # fuzzer steers by the edges it sees, and a fault deep in a reader shows only where that code is checked.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MILLROOK_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  if(NOT MILLROOK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "MILLROOK_FUZZ brings its own sanitizers; leave MILLROOK_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)

# The kernel areas in dependency order, each a folder of kernel/: an area declares (DEPENDS) and includes only
# areas before it, every area it includes is on its DEPENDS line and every area on that line is included; the
# build checks all three (cmake/CheckAreaIncludes.cmake), and the layering tests read this same list. A folder
# with sub-areas keeps in its own files either what ties them together (the class registrations), and comes
# after them, or the plain values and services they all build on (Geometry, Runtime), and comes before them.
# The file formats (Formats/) read outside files into entities with what UI offers and come before the
# plans; their reader registrations live in Entry, beside the code that calls them.
# A new area joins the list when its folder is made.
set(MILLROOK_KERNEL_AREAS
  Runtime Runtime/Compression Runtime/Memory Runtime/Crash Files Geometry Geometry/Curves Geometry/Polylines
  Templates Database Evaluator Macro Tessellation/Entities Tessellation/Drawing Tessellation/RawSurfaces
  Tessellation/StockModel Tessellation/Evaluators Tessellation/Holes Tessellation/Inspection
  Tessellation/Surfaces Tessellation Render Machining/BoxSets Machining/Toolpaths Machining/CutterQueries
  Machining/Weave Machining/Voronoi Machining/AreaOffset Machining/Passes Machining/Ordering Machining/Linking
  Machining/Pencil Machining PlanFramework UI Formats/Common Formats/GAXO/Toolkit Formats/GAXO/Properties Formats/Mesh
  Formats/IGES Formats/IGES/Entities Formats/IGES/Evaluators Formats/VDA Formats/VDA/Entities
  Formats/VDA/Evaluators Formats/ToolMaker/Entities Formats/ToolMaker/Evaluators Formats/ToolMaker
  Formats/GAXO/Entities Formats/GAXO/Evaluators Formats/GAXO/Import Formats/GAXO Plans/Loading
  Plans/Tessellation Plans/MachiningBase Plans/Passes Plans/PlanarPatches Plans/ZLevel Plans/Linking
  Plans/Boundaries Plans/AreaDetection Plans/Editing Plans/Utility Plans/Transform Plans/StockModel Plans/Tools
  Plans/Drilling Plans/Inspection Plans/Lettering Plans Post SystemFunctions Diagnostics Entry)
set(MILLROOK_AREA_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckAreaIncludes.cmake)

# millrook_kernel_area(<Area> [DEPENDS <areas>...] [SUBDIRS <subfolders>...] [LIBS <libraries>...])
# Makes the static library kernel_<area> from the *.cpp files of the area's folder.
function(millrook_kernel_area area)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS;LIBS" ${ARGN})
  millrook_area_target(${area} target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS ARG_SUBDIRS)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND sources ${more})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
    list(APPEND headers ${more})
  endforeach()
  millrook_check_area_includes(${area} "${ARG_DEPENDS}" ${sources} ${headers})
  add_library(${target} STATIC ${sources} ${CMAKE_CURRENT_BINARY_DIR}/layering.stamp)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/kernel ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  millrook_precompile(${target} GROUP kernel HEADERS ${MILLROOK_PCH_STD})
  millrook_unity(${target})
  set(deps millrook_platform Threads::Threads)
  foreach(dep IN LISTS ARG_DEPENDS)
    millrook_area_target(${dep} dep_target)
    list(APPEND deps ${dep_target})
  endforeach()
  target_link_libraries(${target} PUBLIC ${deps} ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY MILLROOK_KERNEL_TARGETS ${target})
endfunction()

# Runs the layering check of one area whenever one of its files changes; a fault stops the build.
function(millrook_check_area_includes area depends)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/layering-files.txt)
  list(JOIN ARGN "\n" listed)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${listed}\n" @ONLY)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layering.stamp
    COMMAND ${CMAKE_COMMAND} "-DAREA=${area}" "-DDEPENDS=${depends}" "-DAREAS=${MILLROOK_KERNEL_AREAS}"
            -DFILES=${list_file} -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/layering.stamp
            -P ${MILLROOK_AREA_CHECK_SCRIPT}
    DEPENDS ${ARGN} ${list_file} ${MILLROOK_AREA_CHECK_SCRIPT}
    COMMENT "Checking the includes of kernel area ${area}"
    VERBATIM)
endfunction()

# Area name to target name: Machining/Weave -> kernel_machining_weave.
function(millrook_area_target area out)
  string(TOLOWER "${area}" lower)
  string(REPLACE "/" "_" lower "${lower}")
  set(${out} kernel_${lower} PARENT_SCOPE)
endfunction()

# The shared test helpers build on kernel areas (the in-memory entity archive on Database, the macro harness
# on Macro); declaring that once lets the linker find those areas after the helpers in every test program.
function(millrook_link_test_support)
  get_property(linked GLOBAL PROPERTY MILLROOK_TEST_SUPPORT_LINKED)
  if(NOT linked AND TARGET millrook_test_support)
    target_link_libraries(millrook_test_support PUBLIC kernel_database kernel_macro)
    set_property(GLOBAL PROPERTY MILLROOK_TEST_SUPPORT_LINKED TRUE)
  endif()
endfunction()

# millrook_area_tests(<Area> [DEPENDS <areas>...] [LIBS <libraries>...])
# tests/<Area>/*.cpp make the object library <area>_tests (Machining/Weave: machining_weave_tests), and
# tests/<Area>/slow/*.cpp <area>_slow_tests, labelled "slow"; a folder's CMakeLists.txt gives them definitions
# and libraries under those names. The areas of one top folder (Plans, Plans/ZLevel, Plans/Linking, ...) make
# one test program of their libraries, <top>_all_tests and <top>_all_slow_tests: they share their fixtures and
# most of the kernel, and a link of the kernel costs seconds. Each test still runs in a process of its own.
# A test's name is its GoogleTest name: NO_PRETTY_VALUES keeps the printed parameter (often the bytes of a
# struct, pointers included) out of it, so names stay short and the same from run to run.
function(millrook_area_tests area)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  millrook_area_target(${area} area_target)
  string(REPLACE "kernel_" "" short ${area_target})
  string(REGEX REPLACE "/.*" "" top_area ${area})
  string(TOLOWER "${top_area}" top)
  set(folder ${PROJECT_BINARY_DIR}/tests/${top_area})
  millrook_link_test_support()
  set(libs ${area_target} millrook_test_support GTest::gtest GTest::gmock ${ARG_LIBS})
  foreach(dep IN LISTS ARG_DEPENDS)
    millrook_area_target(${dep} dep_target)
    list(APPEND libs ${dep_target})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    millrook_area_test_library(${short}_tests ${top}_all_tests ${folder} "${top_area}" "${sources}" "${libs}")
  endif()
  file(GLOB slow CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/slow/*.cpp)
  if(slow)
    millrook_area_test_library(${short}_slow_tests ${top}_all_slow_tests ${folder} "slow;${top_area}" "${slow}" "${libs}")
  endif()
endfunction()

# One area's test files as an object library, linked into its top folder's program; the first area of a top
# folder makes the program, in the top folder's build folder (build/tests/Plans/plans_all_tests), where its
# tests run, labelled with the top folder's name.
function(millrook_area_test_library target program folder labels sources libs)
  add_library(${target} OBJECT ${sources})
  # Compiled as the program's own files would be, so that they take the tests' precompiled header.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE -fPIE)
  target_link_libraries(${target} PUBLIC ${libs})
  millrook_precompile(${target} GROUP tests USES GTest::gtest HEADERS ${MILLROOK_PCH_TESTS})
  millrook_unity(${target})
  if(NOT TARGET ${program})
    set(anchor ${PROJECT_BINARY_DIR}/tests/${program}.cpp)
    file(CONFIGURE OUTPUT ${anchor} CONTENT "// The ${program} program is the objects of its areas' test libraries.\n")
    add_executable(${program} ${anchor})
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
    target_link_libraries(${program} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST NO_PRETTY_TYPES NO_PRETTY_VALUES
      PROPERTIES LABELS "${labels}" WORKING_DIRECTORY ${folder})
  endif()
  target_link_libraries(${program} PRIVATE ${target})
endfunction()

# millrook_area_bench(<Area> [DEPENDS <areas>...]): bench/<Area>/*.cpp make one benchmark program.
function(millrook_area_bench area)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  millrook_area_target(${area} area_target)
  string(REPLACE "kernel_" "" short ${area_target})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_executable(${short}_bench ${sources})
    set(libs ${area_target} benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
    foreach(dep IN LISTS ARG_DEPENDS)
      millrook_area_target(${dep} dep_target)
      list(APPEND libs ${dep_target})
    endforeach()
    target_link_libraries(${short}_bench PRIVATE ${libs})
  endif()
endfunction()

# Adds every area folder below `base` that has a CMakeLists.txt, in dependency order.
macro(millrook_add_area_folders base)
  foreach(area IN LISTS MILLROOK_KERNEL_AREAS)
    if(EXISTS ${base}/${area}/CMakeLists.txt)
      add_subdirectory(${base}/${area} ${CMAKE_CURRENT_BINARY_DIR}/${area})
    endif()
  endforeach()
endmacro()

# The desktop program's folders in dependency order, under the same rule as the kernel areas: a folder declares
# and includes only folders before it, and every folder it includes is on its DEPENDS line.
set(MILLROOK_MAIN_FOLDERS base model geometry nc compute simulation view controls forms window program)

# millrook_main_folder(<folder> [DEPENDS <folders>...] [LIBS <libraries>...])
# Makes the static library main_<folder> from the *.cpp and *.h files of main/<folder>; its includes read
# "<folder>/X.h" from main/.
function(millrook_main_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  millrook_check_main_includes(${folder} "${ARG_DEPENDS}" ${sources})
  add_library(main_${folder} STATIC ${sources} ${CMAKE_CURRENT_BINARY_DIR}/layering.stamp)
  # The moc step follows the globbed list too: without this, a header added to a built tree is never moc'ed.
  set_target_properties(main_${folder} PROPERTIES AUTOMOC ON AUTOGEN_TARGET_DEPENDS "${sources}")
  target_include_directories(main_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/main)
  set(deps "")
  foreach(dep IN LISTS ARG_DEPENDS)
    list(APPEND deps main_${dep})
  endforeach()
  target_link_libraries(main_${folder} PUBLIC ${deps} ${ARG_LIBS})
  # Two headers serve every folder: the widget folders' and the one of the folders that link only QtCore and
  # QtGui, each made with the macros of the fewest modules its folders link.
  if("Qt6::Widgets" IN_LIST ARG_LIBS)
    millrook_precompile(main_${folder} GROUP main_widgets USES Qt6::Widgets HEADERS ${MILLROOK_PCH_QT_WIDGETS})
  else()
    millrook_precompile(main_${folder} GROUP main_core USES Qt6::Core HEADERS ${MILLROOK_PCH_QT_CORE})
  endif()
endfunction()

# Runs the layering check of one main folder whenever one of its files changes; a fault stops the build. The
# program's files include no kernel header, its own or one its build writes: what they know of the kernel is
# in abi/.
function(millrook_check_main_includes folder depends)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/layering-files.txt)
  list(JOIN ARGN "\n" listed)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${listed}\n" @ONLY)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layering.stamp
    COMMAND ${CMAKE_COMMAND} "-DAREA=${folder}" "-DDEPENDS=${depends}" "-DAREAS=${MILLROOK_MAIN_FOLDERS}"
            "-DFOREIGN=kernel;${MILLROOK_KERNEL_AREAS}" -DLAYER=Main -DFILES=${list_file}
            -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/layering.stamp
            -P ${MILLROOK_AREA_CHECK_SCRIPT}
    DEPENDS ${ARGN} ${list_file} ${MILLROOK_AREA_CHECK_SCRIPT}
    COMMENT "Checking the includes of main folder ${folder}"
    VERBATIM)
endfunction()

# The headers worth precompiling: a GCC 12 standard library header set costs about 2 s of parsing in every
# file, GoogleTest 1 s more, Qt's widgets 1 to 2 s.
set(MILLROOK_PCH_STD <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits>
  <map> <memory> <mutex> <optional> <span> <string> <string_view> <utility> <vector>)
set(MILLROOK_PCH_TESTS ${MILLROOK_PCH_STD} <random> <set> <thread> <gtest/gtest.h>)
set(MILLROOK_PCH_QT_CORE ${MILLROOK_PCH_STD} <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo>
  <QObject> <QString> <QStringList> <QTimer>)
set(MILLROOK_PCH_QT_WIDGETS ${MILLROOK_PCH_QT_CORE} <QApplication> <QDialog> <QDoubleSpinBox> <QFrame>
  <QGridLayout> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QMenu> <QMouseEvent> <QPainter> <QPushButton>
  <QToolButton> <QVBoxLayout> <QWidget>)

# millrook_precompile(<target> [GROUP <name> [USES <libraries>...]] HEADERS <headers>...)
# Without a group the target precompiles the headers itself. The targets of a group reuse one precompiled
# header, made by a target of its own (millrook_pch_<name>) that has no macros but those of the USES
# libraries: GCC takes the header only where every macro it was made with is defined alike. So a group's
# targets share its flags (position independence, visibility) and link the USES libraries.
function(millrook_precompile target)
  cmake_parse_arguments(ARG "" "GROUP" "USES;HEADERS" ${ARGN})
  if(NOT MILLROOK_PCH)
    return()
  endif()
  if(NOT ARG_GROUP)
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
    return()
  endif()
  set(owner millrook_pch_${ARG_GROUP})
  if(NOT TARGET ${owner})
    set(anchor ${PROJECT_BINARY_DIR}/pch/${ARG_GROUP}.cpp)
    file(CONFIGURE OUTPUT ${anchor} CONTENT "// The object that carries the ${ARG_GROUP} group's precompiled header.\n")
    add_library(${owner} OBJECT ${anchor})
    get_target_property(type ${target} TYPE)
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    if(type STREQUAL "EXECUTABLE" OR NOT pic)
      set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${owner} PRIVATE -fPIE)
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options)
      target_compile_options(${owner} PRIVATE ${options})
    endif()
    target_link_libraries(${owner} PRIVATE ${ARG_USES})
    target_precompile_headers(${owner} PRIVATE ${ARG_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()
