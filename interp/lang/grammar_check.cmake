# Checks the conflict counts of the grammar and writes the copy that the build compiles.
#
# The grammar declares "%expect 35" and "%expect-rr 101".  Bison honours %expect-rr only
# for GLR parsers (for a deterministic parser it then expects 0 reduce/reduce conflicts),
# yet the parser must stay deterministic.  So the counts are checked by running bison on a
# GLR copy (same LALR(1) automaton, same conflicts), which fails on any drift, and the
# deterministic parser is generated from a copy without the two declarations (blank lines
# in their place keep the line numbers).
#
# Variables: BISON (the executable), IN (grammar.y), OUT (the copy to write), WORK (a
# scratch directory).
file(READ ${IN} grammar)
file(WRITE ${WORK}/grammar_glr.y "%glr-parser\n${grammar}")
execute_process(COMMAND ${BISON} -Wno-other -o ${WORK}/grammar_glr.tab.c ${WORK}/grammar_glr.y
                RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "grammar conflict check failed:\n${messages}")
endif()
string(REGEX REPLACE "\n%expect(-rr)?[ \t]+[0-9]+" "\n" grammar "${grammar}")
file(WRITE ${OUT}.tmp "${grammar}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
