# Open CASCADE, where it is installed, reads the same IGES files as the kernel in the peer tests and
# benchmarks; scripts/setup.sh installs it. Without it the peer tests fail (MILLROOK_SKIP_PEERS=1 skips them)
# and the benchmarks run the kernel alone.
find_package(OpenCASCADE CONFIG QUIET COMPONENTS FoundationClasses ModelingData ModelingAlgorithms DataExchange)

function(millrook_use_open_cascade target)
  if(TARGET ${target} AND TARGET TKIGES AND TARGET TKMesh)
    target_include_directories(${target} SYSTEM PRIVATE ${OpenCASCADE_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE TKIGES TKXSBase TKMesh TKTopAlgo TKBRep TKG3d TKGeomBase TKMath TKernel)
    target_compile_definitions(${target} PRIVATE MILLROOK_HAVE_OCCT=1)
  endif()
endfunction()
