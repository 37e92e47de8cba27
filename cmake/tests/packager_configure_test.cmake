# A packager's configuration of the checkout: the default generator (Unix
# Makefiles), Release, no tests and no benchmarks. It must configure, leave
# warnings-as-errors off, define every program and the library, and define
# no test, benchmark or fuzz target, so that building it runs none of their
# rules. Variables: SOURCE, WORK, CC, CXX.
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release
          -DZEL_TESTS=OFF -DZEL_BENCHMARKS=OFF -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${out}\n${err}")
endif()
file(STRINGS ${WORK}/CMakeCache.txt werror REGEX "^ZEL_WERROR:")
if(NOT werror STREQUAL "ZEL_WERROR:BOOL=OFF")
  message(FATAL_ERROR "warnings-as-errors is not off by default: ${werror}")
endif()
file(GLOB_RECURSE flag_files ${WORK}/*/flags.make)
foreach(f ${flag_files})
  file(STRINGS ${f} lines REGEX "-Werror")
  if(lines)
    message(FATAL_ERROR "${f} compiles with -Werror: ${lines}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target help
                RESULT_VARIABLE rc OUTPUT_VARIABLE targets)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "no target list")
endif()
foreach(target zelasn1 zeltable zeltdats zelttool zeldump ZELEDLIB)
  if(NOT targets MATCHES "\\.\\.\\. ${target}\n")
    message(FATAL_ERROR "no target ${target} in:\n${targets}")
  endif()
endforeach()
string(REGEX MATCHALL "\\.\\.\\. [^\n]*(fuzz|test|bench|seeds|schemas)[^\n]*" extra "${targets}")
if(extra)
  message(FATAL_ERROR "targets of tests, benchmarks or fuzzing without ZEL_TESTS: ${extra}")
endif()
list(LENGTH flag_files n)
message("configured with Unix Makefiles: ${n} targets, none with -Werror, no test or fuzz target")
