# Compiles each of SOURCES with COMPILER at -Wall -Wextra -Wpedantic -Werror
# (and -O2, so that the warnings of the optimiser are seen too):
#   cmake -DCOMPILER=... -DINCLUDES=a;b -DSOURCES=x;y -P strict_compile.cmake
# A compiler that is not installed skips the test: the line printed below
# matches the test's SKIP_REGULAR_EXPRESSION.
if(NOT COMPILER)
  message("ZEL_STRICT_SKIP: compiler not installed")
  return()
endif()
set(flags -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -c -o /dev/null
    -DAPI_SCHEMA_DIR="" -DZELDUMP_VERSION="0")
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
foreach(source ${SOURCES})
  execute_process(COMMAND ${COMPILER} ${flags} ${source} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${COMPILER}: ${source} does not compile cleanly")
  endif()
  message("${COMPILER}: ${source}: clean")
endforeach()
