// Parser of zelasn1 -- the entry the driver calls after the lexer and the
// tree have been reset. The grammar is grammar/grammar.y.
#pragma once

// Parses the whole input of `compilation`, building its syntax tree
// (front/tree.h) and reporting the grammar's messages. Returns 0 when the
// input was accepted and 1 when parsing was abandoned (stack overflow,
// recovery failure, end of input during recovery, a compilation ended by
// the lexer); the tree keeps what was built so far.
class Compilation;
int parseInput(Compilation& compilation);
