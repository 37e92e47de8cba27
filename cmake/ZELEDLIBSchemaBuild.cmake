# The build step of zel_add_schema (cmake -P): runs zelasn1 and zeltable over
# one schema and writes the wrapper source and header. Variables: ZELASN1,
# ZELTABLE, SOURCE, DIR, NAME, ZELD, LEVEL, DAT.
file(MAKE_DIRECTORY ${DIR})
set(table ${DIR}/${NAME}.tbl)
set(listing ${DIR}/${NAME}.lst)
file(REMOVE ${table})

set(options /T${table} /E${listing} /W${LEVEL})
if(ZELD)
  list(APPEND options /ZELD)
endif()
# "--" ends the options, so that an absolute schema path is not read as one.
execute_process(COMMAND ${ZELASN1} ${options} -- ${SOURCE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXISTS ${listing})
  file(READ ${listing} text)
else()
  set(text "${out}")
endif()
if(NOT rc MATCHES "^[0-3]$" OR NOT EXISTS ${table})
  message(FATAL_ERROR "zelasn1 found errors in ${SOURCE} (return code ${rc}):\n${text}")
endif()
if(NOT rc EQUAL 0)
  message(WARNING "zelasn1 reported warnings for ${SOURCE}:\n${text}")
endif()

set(outputs /C${DIR}/${NAME}.data.c /H${DIR}/${NAME}.data.h /E${DIR}/${NAME}.err)
if(DAT)
  list(APPEND outputs /D${DIR}/${NAME}.dat)
endif()
execute_process(COMMAND ${ZELTABLE} /T${table} ${outputs} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  file(READ ${DIR}/${NAME}.err text)
  message(FATAL_ERROR "zeltable failed on ${table} (return code ${rc}):\n${out}${text}")
endif()

# The wrapper header: the generated defines under an include guard and the
# module definitions that the C data file defines.
file(STRINGS ${DIR}/${NAME}.data.c moddefs REGEX "^struct moddef [A-Za-z0-9_]+ = ")
string(MAKE_C_IDENTIFIER "ZEL_SCHEMA_${NAME}_H" guard)
string(TOUPPER ${guard} guard)
set(header "/* Written by zel_add_schema from ${SOURCE}; do not edit. */\n")
string(APPEND header "#ifndef ${guard}\n#define ${guard}\n\n#include <zeled.h>\n#include \"${NAME}.data.h\"\n\n")
string(APPEND header "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n")
foreach(line ${moddefs})
  string(REGEX REPLACE "^struct moddef ([A-Za-z0-9_]+) = .*" "\\1" mod "${line}")
  string(APPEND header "extern struct moddef ${mod};\n")
endforeach()
string(APPEND header "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n")
file(WRITE ${DIR}/${NAME}.h "${header}")

file(WRITE ${DIR}/${NAME}.c "/* Written by zel_add_schema from ${SOURCE}; do not edit. */\n#include \"${NAME}.h\"\n#include \"${NAME}.data.c\"\n")
