# gcc 12 with optimisation (-O2 in RelWithDebInfo, -O3 in Release) reports
# -Wrestrict inside std::string's operator+ when a test or benchmark builds a
# schema text by concatenation, and -Warray-bounds, -Wstringop-overflow and
# -Wstringop-overread inside std::vector's insert and push_back when a test
# assembles a stream from pieces (false positives of that compiler's inliner;
# gcc 13 no longer reports them). Only the targets defined under a tests/ or
# bench/ folder, and only with gcc 12, leave those four warnings out; the tool
# chain's own code keeps them.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12
   OR NOT CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  return()
endif()

function(zel_quiet_gcc12_restrict dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  if(dir MATCHES "/(tests|bench)(/|$)")
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type MATCHES "EXECUTABLE|LIBRARY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
        target_compile_options(${t} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict;-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
      endif()
    endforeach()
  endif()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zel_quiet_gcc12_restrict(${sub})
  endforeach()
endfunction()
zel_quiet_gcc12_restrict(${PROJECT_SOURCE_DIR})
