# zel_compile_schemas(<target> <dir> [ZELD] NAMES name=source.asn ...)
# Compiles each schema with zelasn1 (and /ZELD when asked) and translates it
# into <dir>/<name>.dat; <target> is a custom target that builds them all.
# The compiler reads arguments starting with "/" as options, so it runs in
# <dir> on a copy of the source; warnings give a non-zero exit code, so
# success is judged by the table file.
function(zel_compile_schemas target dir)
  cmake_parse_arguments(ARG "ZELD" "" "NAMES" ${ARGN})
  set(outputs)
  set(flag "")
  # The rules run in <dir>: it must exist before the first of them (Makefile
  # generators change into it before the first command runs).
  file(MAKE_DIRECTORY ${dir})
  if(ARG_ZELD)
    set(flag "/ZELD")
  endif()
  foreach(pair ${ARG_NAMES})
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 name)
    list(GET parts 1 source)
    add_custom_command(
      OUTPUT ${dir}/${name}.dat
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name}.asn
      COMMAND ${CMAKE_COMMAND} -E remove -f ${name}.tbl
      COMMAND sh -c "\"$1\" ${name}.asn ${flag} /T${name}.tbl > ${name}.lst; test -s ${name}.tbl || { cat ${name}.lst; exit 1; }" sh $<TARGET_FILE:zelasn1>
      COMMAND $<TARGET_FILE:zeltable> /T${name}.tbl /D${name}.dat /S${name}.tti /E${name}.err
      WORKING_DIRECTORY ${dir}
      DEPENDS zelasn1 zeltable ${source}
      COMMENT "Compiling the schema ${name} for ${target}"
      VERBATIM)
    list(APPEND outputs ${dir}/${name}.dat)
  endforeach()
  if(TARGET ${target})
    add_custom_target(${target}_more_${ARG_ZELD} DEPENDS ${outputs})
    add_dependencies(${target} ${target}_more_${ARG_ZELD})
  else()
    add_custom_target(${target} DEPENDS ${outputs})
  endif()
endfunction()
