# zel_add_valgrind_test(<test target>): registers <target>_valgrind, the
# whole suite of <target> under valgrind's memcheck with every definite,
# indirect or possible leak an error. Not in the sanitizer builds, whose
# runtimes valgrind cannot run, nor when valgrind is missing.
find_program(VALGRIND valgrind)
function(zel_add_valgrind_test target)
  if(VALGRIND AND NOT ZEL_SANITIZE AND NOT ZEL_TSAN)
    add_test(NAME ${target}_valgrind
             COMMAND ${VALGRIND} --error-exitcode=9 --leak-check=full
                     --errors-for-leak-kinds=definite,indirect,possible -q
                     $<TARGET_FILE:${target}>)
  endif()
endfunction()
