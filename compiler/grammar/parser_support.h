// Helpers of the parser's actions (grammar/grammar.y): the skip used by the
// error productions and the stack-overflow report.
#pragma once

// Entries the parser stack may hold; a push beyond this stops the parse.
constexpr unsigned kParserStackLimit = 150;

// Takes tokens until the next place where an assignment can start: end of
// input or END (pushed back), or a type reference followed by "::=" (both
// pushed back, delivered again in source order). A type reference followed
// by anything else is dropped with that token, except that a following end
// of input, END or type reference is examined again in its own right.
// Every other token is dropped.
void skipToNextAssignment();

// Reports "YACC stack overflow; increase YYMAXDEPTH above 150" as a syntax
// error (ZELC0452).
void reportParserStackOverflow();
