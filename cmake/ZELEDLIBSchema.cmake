# zel_add_schema(<target> SOURCE <schema.asn> [ZELD] [NAME <base>]
#                [WARNING_LEVEL <n>] [MODULE_FILE])
#
# Compiles an ASN.1 schema at build time and compiles its tables into
# <target>: zelasn1 writes the table file (the build fails and shows the
# compiler's listing when the schema has errors; warnings are shown and let
# the build go on), zeltable writes the C data file and the C header, and
# <target> gets
#   <base>.c   a C source that includes zeled.h and then the C data file,
#   <base>.h   the generated defines inside an include guard, with an extern
#              declaration of each module definition (struct moddef <mod>_m),
# in ${CMAKE_CURRENT_BINARY_DIR}/zel/<base>/, which is added to the target's
# include path. The generated files themselves are kept as zeltable writes
# them (<base>.data.c, <base>.data.h). <base> defaults to the schema's file
# name without its extension.
#
#   ZELD           compile the ZELD extensions (zelasn1 /ZELD)
#   WARNING_LEVEL  the lowest warning level shown (zelasn1 /Wn, default 3)
#   MODULE_FILE    also write the module file <base>.dat, for programs that
#                  load it at run time with ZELreaddatfile
#
# After the call ZEL_SCHEMA_<base>_DIR holds the folder of the outputs. The
# target must have the C language enabled and links ZELEDLIB::ZELEDLIB itself.
# A global property, since the function is called from other directory
# scopes than the one that includes this file.
set_property(GLOBAL PROPERTY ZEL_SCHEMA_BUILD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZELEDLIBSchemaBuild.cmake)

function(zel_add_schema target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ZELD;MODULE_FILE" "SOURCE;NAME;WARNING_LEVEL" "")
  get_property(script GLOBAL PROPERTY ZEL_SCHEMA_BUILD_SCRIPT)
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zel_add_schema: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCE)
    message(FATAL_ERROR "zel_add_schema: SOURCE <schema.asn> is required")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "zel_add_schema: ${target} is not a target")
  endif()
  foreach(tool zelasn1 zeltable)
    if(NOT TARGET ZELEDLIB::${tool})
      message(FATAL_ERROR "zel_add_schema: the program ZELEDLIB::${tool} is not defined")
    endif()
  endforeach()
  get_filename_component(source ${arg_SOURCE} ABSOLUTE)
  if(arg_NAME)
    set(base ${arg_NAME})
  else()
    get_filename_component(base ${source} NAME_WE)
  endif()
  set(level 3)
  if(DEFINED arg_WARNING_LEVEL)
    if(NOT arg_WARNING_LEVEL MATCHES "^[1-4]$")
      message(FATAL_ERROR "zel_add_schema: WARNING_LEVEL must be 1, 2, 3 or 4")
    endif()
    set(level ${arg_WARNING_LEVEL})
  endif()
  set(zeld OFF)
  if(arg_ZELD)
    set(zeld ON)
  endif()
  set(dat OFF)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/zel/${base})
  set(outputs ${dir}/${base}.c ${dir}/${base}.h ${dir}/${base}.data.c ${dir}/${base}.data.h)
  if(arg_MODULE_FILE)
    set(dat ON)
    list(APPEND outputs ${dir}/${base}.dat)
  endif()

  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DZELASN1=$<TARGET_FILE:ZELEDLIB::zelasn1> -DZELTABLE=$<TARGET_FILE:ZELEDLIB::zeltable>
            -DSOURCE=${source} -DDIR=${dir} -DNAME=${base} -DZELD=${zeld} -DLEVEL=${level} -DDAT=${dat}
            -P ${script}
    DEPENDS ${source} ${script} ZELEDLIB::zelasn1 ZELEDLIB::zeltable
    COMMENT "Compiling the ASN.1 schema ${arg_SOURCE}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${base}.c ${dir}/${base}.h)
  target_include_directories(${target} PRIVATE ${dir}
    $<TARGET_PROPERTY:ZELEDLIB::ZELEDLIB,INTERFACE_INCLUDE_DIRECTORIES>)
  set(ZEL_SCHEMA_${base}_DIR ${dir} PARENT_SCOPE)
endfunction()
