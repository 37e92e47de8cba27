# Makes the parser skeleton used for grammar.y: Bison's own yacc.c with one
# change to its error recovery and a hook after each token read (below). When a look-ahead token fails again right
# after an error (the error counter is still 3), yacc discards the token and
# carries on in the state it is in. Bison's yacc.c instead pops back to the
# nearest state that shifts `error` and shifts it once more, which runs that
# error production's action (message, skip) a second time. The change makes
# the generated parser go back to reading the next token in the current
# state after the discard, as yacc does.
#
# Input: BISON_EXECUTABLE. Output: ZEL_YACC_SKELETON (path of the made file).

execute_process(COMMAND ${BISON_EXECUTABLE} --print-datadir
                OUTPUT_VARIABLE _zel_bison_datadir OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _zel_rc)
set(_zel_stock "${_zel_bison_datadir}/skeletons/yacc.c")
if(NOT _zel_rc EQUAL 0 OR NOT EXISTS "${_zel_stock}")
  message(FATAL_ERROR "Bison skeleton yacc.c not found (datadir '${_zel_bison_datadir}')")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_zel_stock}")

file(READ "${_zel_stock}" _zel_text)

# Replaces the block `old` of the skeleton text by `new`; a skeleton
# without that block (another Bison version) stops the configuration.
macro(_zel_edit_skeleton what old new)
  string(FIND "${_zel_text}" "${old}" _zel_at)
  if(_zel_at EQUAL -1)
    message(FATAL_ERROR "Bison's yacc.c has an unexpected ${what} block; "
                        "grammar/zelyacc.cmake must be brought up to date")
  endif()
  string(REPLACE "${old}" "${new}" _zel_text "${_zel_text}")
endmacro()

set(_zel_old [=[
          yychar = ]b4_symbol(empty, id)[;
        }
    }

  /* Else will try to reuse lookahead token after shifting the error
     token.  */
  goto yyerrlab1;]=])
set(_zel_new [=[
          yychar = ]b4_symbol(empty, id)[;
          /* zelasn1: go on in the current state with the next token.  */
          goto yybackup;
        }
    }

  /* Else will try to reuse lookahead token after shifting the error
     token.  */
  goto yyerrlab1;]=])
_zel_edit_skeleton("error-recovery" "${_zel_old}" "${_zel_new}")

# The second change: after each token the lexer delivers, a grammar that
# defines YYLEX_ABORTED (an expression) may stop the parse with YYABORT, so
# that a compilation ended inside the lexer ends its parse at once.
set(_zel_old [=[
      yychar = ]b4_yylex[;]])[
    }
]=])
set(_zel_new [=[
      yychar = ]b4_yylex[;]])[
    }
#ifdef YYLEX_ABORTED
  if (YYLEX_ABORTED)
    YYABORT;
#endif
]=])
_zel_edit_skeleton("token-reading" "${_zel_old}" "${_zel_new}")

# The stock skeleton includes its helpers relative to the skeleton
# directory, which stays Bison's own.
set(ZEL_YACC_SKELETON "${CMAKE_CURRENT_BINARY_DIR}/zelyacc.c")
file(WRITE "${ZEL_YACC_SKELETON}.tmp" "${_zel_text}")
file(COPY_FILE "${ZEL_YACC_SKELETON}.tmp" "${ZEL_YACC_SKELETON}" ONLY_IF_DIFFERENT)
file(REMOVE "${ZEL_YACC_SKELETON}.tmp")
