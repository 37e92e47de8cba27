# zel_add_schema end to end (cmake -P, run by ctest): small projects that use
# the function with the programs and the library of this build tree are
# configured and built in WORK.
#   - a clean schema with NAME, WARNING_LEVEL and MODULE_FILE: the build
#     succeeds, the wrapper header guards the defines and declares the module
#     definition, the program links the compiled-in tables and finds its type,
#     the module file is written;
#   - a schema with a warning: the build succeeds and shows the listing;
#   - a schema with an error: the build fails and shows the listing.
# Variables: ZELASN1, ZELTABLE, LIBRARY, INCLUDE, FUNCTIONS, WORK, GENERATOR,
# SANITIZE (the library was built with ASan + UBSan, so the programs are too).
file(REMOVE_RECURSE ${WORK})
if(NOT SANITIZE)
  set(SANITIZE OFF)
endif()

function(make_project name schema program)
  set(dir ${WORK}/${name})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/schema.asn "${schema}")
  file(WRITE ${dir}/main.c "${program}")
  file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(t LANGUAGES C)
add_executable(ZELEDLIB::zelasn1 IMPORTED)
set_target_properties(ZELEDLIB::zelasn1 PROPERTIES IMPORTED_LOCATION \"${ZELASN1}\")
add_executable(ZELEDLIB::zeltable IMPORTED)
set_target_properties(ZELEDLIB::zeltable PROPERTIES IMPORTED_LOCATION \"${ZELTABLE}\")
add_library(ZELEDLIB::ZELEDLIB SHARED IMPORTED)
set_target_properties(ZELEDLIB::ZELEDLIB PROPERTIES IMPORTED_LOCATION \"${LIBRARY}\"
  INTERFACE_INCLUDE_DIRECTORIES \"${INCLUDE}\")
include(\"${FUNCTIONS}\")
add_executable(app main.c)
zel_add_schema(app SOURCE schema.asn \${ZEL_ARGS})
target_link_libraries(app PRIVATE ZELEDLIB::ZELEDLIB)
if(${SANITIZE})
  target_compile_options(app PRIVATE -fsanitize=address,undefined)
  target_link_options(app PRIVATE -fsanitize=address,undefined)
endif()
")
endfunction()

function(build name args expect_success)
  set(dir ${WORK}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR} "-DZEL_ARGS=${args}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: configuring failed:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_success AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the build failed:\n${out}")
  elseif(NOT expect_success AND rc EQUAL 0)
    message(FATAL_ERROR "${name}: the build succeeded although the schema has an error:\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_in text what)
  string(FIND "${text}" "${what}" at)
  if(at LESS 0)
    message(FATAL_ERROR "expected to find \"${what}\" in:\n${text}")
  endif()
endfunction()

# A clean schema, its tables compiled in and used.
make_project(clean "Shop DEFINITIONS ::= BEGIN
  Order ::= SEQUENCE { item IA5String, count INTEGER }
END
" "#include <stdio.h>
#include \"orders.h\"
#include \"orders.h\"
int main(void) {
    zelenv *env;
    unsigned short offset = 0;
    if (ZELinitEnvironment(&env) != 0 || ZELaddmodule(&Shop_m, &env->modules) != 0) return 1;
    if (ZELfindtype(&Shop_m, \"Order\", &offset) != 0 || offset != Shop_Order) return 2;
    printf(\"Order at %d\\\\n\", Shop_Order_SEQUENCE_count_INTEGER);
    ZELunloadmodule(&Shop_m, &env->modules);
    return ZELfreeEnvironment(env);
}
")
build(clean "NAME;orders;WARNING_LEVEL;2;MODULE_FILE" TRUE)
set(out ${WORK}/clean/build/zel/orders)
foreach(f orders.c orders.h orders.data.c orders.data.h orders.dat)
  if(NOT EXISTS ${out}/${f})
    message(FATAL_ERROR "clean: ${out}/${f} was not written")
  endif()
endforeach()
file(READ ${out}/orders.h header)
expect_in("${header}" "#ifndef ZEL_SCHEMA_ORDERS_H")
expect_in("${header}" "extern struct moddef Shop_m;")
file(READ ${out}/orders.lst listing)
expect_in("${listing}" "  warning level: 2")
execute_process(COMMAND ${WORK}/clean/build/app RESULT_VARIABLE rc OUTPUT_VARIABLE run)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clean: the program returned ${rc}")
endif()
expect_in("${run}" "Order at ")

# A warning: shown, the build goes on.
make_project(warning "W DEFINITIONS ::= BEGIN
  S ::= SEQUENCE { INTEGER }
END
" "int main(void) { return 0; }\n")
build(warning "" TRUE)
expect_in("${output}" "W3 ZELC0308 This NamedType should have an identifier")

# An error: the build fails with the listing.
make_project(error "E DEFINITIONS ::= BEGIN
  S ::= SEQUENCE { a Missing }
END
" "int main(void) { return 0; }\n")
build(error "ZELD" FALSE)
expect_in("${output}" "E4 ZELC0403 Defined type \"Missing\" referenced but not defined in module \"E\"")
expect_in("${output}" " ZELD extension: ZELD")
message(STATUS "zel_add_schema: clean, warning and error schemas behave")
