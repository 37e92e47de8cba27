// Helpers of the parser's actions (grammar/grammar.y): the skip used by the
// error productions and the stack-overflow report.
#pragma once

class Compilation;

// Entries the parser stack may hold; a push beyond this stops the parse.
constexpr unsigned kParserStackLimit = 150;

// Takes tokens until the next place where an assignment can start: end of
// input or END (pushed back), or a type reference followed by "::=" (both
// pushed back, delivered again in source order). A type reference followed
// by anything else is dropped with that token, except that a following end
// of input, END or type reference is examined again in its own right.
// Every other token is dropped.
void skipToNextAssignment(Compilation& comp);

// Reports "YACC stack overflow; increase YYMAXDEPTH above 150" as a syntax
// error (ZELC0452).
void reportParserStackOverflow(Compilation& comp);

// Constraints in series, T (C1) (C2) ... Each parenthesised constraint is a
// constraint list. startConstraintSeries takes the first list and the list
// of the later ones; it returns the first list that is not empty (the one
// the type keeps) and remembers the remaining ones behind it.
// constrainTypeInSeries attaches that list to the type (constrainType) and
// records the remaining lists of its series, which the semantic pass checks
// against the same type, one after the other.
struct TypeNode;
struct ListCell;
ListCell* startConstraintSeries(Compilation& comp, ListCell* first, ListCell* later);
void constrainTypeInSeries(Compilation& comp, TypeNode* type, ListCell* constraints);
// The (type, constraint list) pairs to check, in source order.
struct SeriesConstraint {
  TypeNode* type;
  ListCell* constraints;
};
ListCell* seriesConstraints(Compilation& comp);  // SeriesConstraint*
