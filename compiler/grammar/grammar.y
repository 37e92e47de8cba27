/* The grammar of zelasn1: the ASN.1 notation of X.208 with this compiler's
 * additions (definitions outside any module, ANY_TABLE assignments and
 * ANY_TABLE_REF, the ZELD tag classes). Start symbol `Start`. Tokens come
 * through the macro filter of grammar/macros.h, which hands macro bodies and
 * the clauses of macro instances over as the few tokens that the
 * MacroDefinition and macro instance productions below read.
 *
 * Every grammar symbol carries a TokenValue. A token's value is the one the
 * lexer set; a phrase's value is what its action yields in `code` (a record
 * pointer, a list, a small number, or 0 for "nothing"), with `pos` and `text`
 * of its first symbol (the parser copies $1 into $$ before every action).
 * Actions are thin: each calls one constructor of front/tree.h or reports a
 * message.
 *
 * The parser and its lexer work on the Compilation passed to yyparse
 * (%param); the parser is pure, so its stack and look-ahead are its own.
 * When the lexer ends the compilation (an over-long item), the parser stops
 * with YYABORT after that token (YYLEX_ABORTED, a hook of
 * grammar/zelyacc.cmake).
 *
 * Error recovery is the yacc error-token method (see grammar/zelyacc.cmake
 * for the one change this parser makes to the generated recovery code):
 * "syntax error" only when the error counter is 0, the counter then set to
 * 3, states popped until one shifts `error`; with the counter at 3 the
 * offending look-ahead is discarded and the parse goes on in the same state;
 * every shifted token lowers the counter; yyerrok resets it.
 */

%code requires {
#include "front/tree.h"
class Compilation;
}

%code top {
#include <cstring>

#include "common/constants.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "grammar/macros.h"
#include "grammar/parser.h"
#include "grammar/parser_support.h"

using zel::meta::kNotGiven;
}

%code {
// The parser stack holds at most kParserStackLimit entries; the push that
// would make it one more stops the parse (the generated code reports the
// exhaustion through yyerror once the stack is full).
#define YYINITDEPTH (kParserStackLimit + 1)
#define YYMAXDEPTH (kParserStackLimit + 1)

static int yylex(YYSTYPE* value, Compilation& comp);
static void yyerror(Compilation& comp, const char* message);

// After each token: the compilation ended inside the lexer stops the parse.
#define YYLEX_ABORTED (comp.aborted())

namespace {
// Record pointer held in a phrase's value.
template <class T>
T* ptr(const TokenValue& value) {
  return value.as<T>();
}

// A value that yields nothing (also used for empty productions, whose value
// would otherwise be whatever lies above the stack top).
TokenValue nothing() { return TokenValue{}; }

// Nothing, positioned at the phrase's first symbol: for failed types that
// the parse goes on after, whose position a later action may still report
// at (the /ZELD checks of BuiltinType and of a typed value).
TokenValue nothingAt(const TokenValue& first) {
  TokenValue v{};
  v.pos = first.pos;
  return v;
}

// A value holding `p`, positioned at `at`.
template <class T>
TokenValue yields(const TokenValue& at, T* p) {
  TokenValue v = at;
  v.setPtr(p);
  return v;
}

// Appends the cells of `tail` to the list held in `list`; yields the list.
TokenValue appendList(const TokenValue& list, ListCell* tail) {
  ListCell* head = ptr<ListCell>(list);
  appendCell(&head, tail);
  return yields(list, head);
}

// ZELC0467 / ZELC0469: a construct the ZELD encoding cannot carry.
void rejectForZeld(Compilation& comp, int number, const TokenValue& at, const char* what) {
  if (zeldExtensions(comp)) reportMessageAt(comp, number, at.pos, what);
}

// A tag spec for a ZELD parameter phrase.
TokenValue spec(Compilation& comp, const TokenValue& at, int32_t number, ValueNode* valueRef,
                int32_t param1, int32_t param2) {
  return yields(at, newTagSpec(comp, number, valueRef, param1, param2));
}

// Digit count D and octet count O = D / 2 of a hexadecimal string token.
int32_t digits(const TokenValue& hstring) {
  return hstring.text ? static_cast<int32_t>(std::strlen(hstring.text)) : 0;
}
int32_t octets(const TokenValue& hstring) { return digits(hstring) / 2; }
int32_t hexValue(const TokenValue& hstring) {
  return static_cast<int32_t>(hexToNumber(hstring.text));
}

ModuleNode* current(Compilation& comp) { return comp.tree.currentModule; }
}  // namespace

// The ZELD classes exist only with /ZELD; without it the class phrase
// raises a syntax error without a message, so that recovery shifts `error`
// after the "[" and `Tag` -> "[" error reports ZELC0439.
#define ZELD_CLASS(result, classCode)      \
  do {                                     \
    (result) = nothing();                  \
    (result).code = (classCode);           \
    if (!zeldExtensions(comp)) YYERROR;    \
  } while (0)

// Recovery used by the error productions that skip to the next assignment:
// tokens up to the next "Typereference ::=", END or end of input are
// dropped and the look-ahead token is discarded, so that parsing continues
// with the pushed-back tokens.
#define SKIP_TO_NEXT_ASSIGNMENT() \
  do {                            \
    skipToNextAssignment(comp);   \
    yyclearin;                    \
  } while (0)
}

%define api.value.type {TokenValue}
%define api.token.prefix {T_}
%define parse.error custom
%define api.pure full
%param {Compilation& comp}

/* Conflicts. The notation is ambiguous in a few places; each conflict is a
 * shift/reduce conflict that the parser resolves by shifting, which gives the
 * reading below. Any other conflict fails the build: %expect pins the count,
 * and a reduce/reduce conflict is always an error for this parser.
 *
 *  1. and 2. A constraint after a type that itself ends in a type, as in
 *     [0] INTEGER (1..5), SEQUENCE OF INTEGER (1..5) or a < Choice (...):
 *     the constraint belongs to the innermost type. One conflict on "(" in
 *     the state after a built-in type and one in the state after a defined
 *     type (both before `Constraint`).
 *  3. Inside a constraint, a value reference followed by "<": the "<" starts
 *     a selection type (a < Choice : value), not an exclusive lower bound;
 *     such a bound is written with a number, a module-qualified reference or
 *     MIN.
 *  4. After the ")" of a constraint, a "(" continues the series of
 *     constraints of the same (innermost) type, as in 1. and 2.:
 *     [0] IA5String (SIZE (1..8)) (FROM ("a" | "b")) constrains IA5String
 *     twice, not the tagged type.
 *  5. and 6. An ANY value written without the colon, `Type value`, whose
 *     type is INTEGER or BIT STRING, followed by "{": the "{" starts the
 *     type's named numbers or named bits (as in every type assignment), not
 *     the value; such a value is written with the colon.
 *
 * Brace lists raise no conflict: every brace list that could be a value list
 * is a `BraceValueList`; only a list that cannot be one (a name with a
 * parenthesised number, two adjacent names followed by more components, a
 * module-qualified first name followed by more components, a number followed
 * by more components) is an `ObjectIdentifierValue`. The value checks turn a
 * brace list into an OBJECT IDENTIFIER value where the type asks for one.
 */
%expect 6

/* One ambiguity is settled by precedence instead: in a brace list, a name,
 * a second name and a number, { a b 5 }, is the object identifier value it
 * is today (ObjIdTail is reduced before the number), not the named item a
 * holding the CHOICE value b 5 without colon; with any other value after
 * the second name, { a b "x" }, the named item is the only reading. */
%precedence number
%precedence OID_TAIL

/* Tokens, with the codes the lexer delivers (front/lexer.h). */
%token INTEGER 257 "INTEGER"
%token BIT 258 "BIT"
%token STRING 259 "STRING"
%token OCTET 260 "OCTET"
%token NULL 261 "NULL"
%token SEQUENCE 262 "SEQUENCE"
%token OF 263 "OF"
%token SET 264 "SET"
%token IMPLICIT 265 "IMPLICIT"
%token CHOICE 266 "CHOICE"
%token ANY 267 "ANY"
%token EXTERNAL 268 "EXTERNAL"
%token OBJECT 269 "OBJECT"
%token IDENTIFIER 270 "IDENTIFIER"
%token OPTIONAL 271 "OPTIONAL"
%token DEFAULT 272 "DEFAULT"
%token COMPONENTS 273 "COMPONENTS"
%token UNIVERSAL 274 "UNIVERSAL"
%token APPLICATION 275 "APPLICATION"
%token PRIVATE 276 "PRIVATE"
%token TRUE 277 "TRUE"
%token FALSE 278 "FALSE"
%token BEGIN 279 "BEGIN"
%token END 280 "END"
%token DEFINITIONS 281 "DEFINITIONS"
%token EXPLICIT 282 "EXPLICIT"
%token ENUMERATED 283 "ENUMERATED"
%token EXPORTS 284 "EXPORTS"
%token IMPORTS 285 "IMPORTS"
%token REAL 286 "REAL"
%token INCLUDES 287 "INCLUDES"
%token MIN 288 "MIN"
%token MAX 289 "MAX"
%token SIZE 290 "SIZE"
%token FROM 291 "FROM"
%token DEFINED 292 "DEFINED"
%token BY 293 "BY"
%token PLUS_INFINITY 294 "PLUS-INFINITY"
%token MINUS_INFINITY 295 "MINUS-INFINITY"
%token TAGS 296 "TAGS"
%token COMPONENT 297 "COMPONENT"
%token PRESENT 298 "PRESENT"
%token ABSENT 299 "ABSENT"
%token WITH 300 "WITH"
%token BOOLEAN 301 "BOOLEAN"
%token ASSIGN 302 "::="
%token RANGE 303 ".."
%token ELLIPSIS 304 "..."
%token COLON 305 ":"
%token identifier 306
%token typereference 307
%token number 308
%token hstring 309
%token bstring 310
%token cstring 311
%token NumericString 312
%token PrintableString 313
%token TeletexString 314
%token T61String 315
%token VideotexString 316
%token VisibleString 317
%token ISO646String 318
%token IA5String 319
%token GraphicString 320
%token GeneralString 321
%token GeneralizedTime 322
%token UTCTime 323
%token ObjectDescriptor 324
%token LBRACKET 325 "["
%token RBRACKET 326 "]"
%token SEMICOLON 327 ";"
%token COMMA 328 ","
%token LBRACE 329 "{"
%token RBRACE 330 "}"
%token LPAREN 331 "("
%token RPAREN 332 ")"
%token LESS 333 "<"
%token BAR 334 "|"
%token DOT 335 "."
%token ANY_TABLE 336 "ANY_TABLE"
%token ANY_TABLE_REF 337 "ANY_TABLE_REF"
%token ZELTL 338 "ZELTL"
%token ZELLT 339 "ZELLT"
%token ZELLENGTH 340 "ZELLENGTH"
%token ZELSEGISS 341 "ZELSEGISS"
%token ZELSEGLL 342 "ZELSEGLL"
%token ZELUNIQUE 343 "ZELUNIQUE"
%token ZELFLEN 344 "ZELFLEN"
%token ZELOccursUntilLKAHD 345 "ZELOccursUntilLKAHD"
%token ZELOccursWhenLKAHD 346 "ZELOccursWhenLKAHD"
%token ZELOccursWhileLKAHD 347 "ZELOccursWhileLKAHD"
%token ZELUNKNLT 348 "ZELUNKNLT"
/* Tokens of the macro filter (grammar/macros.h). */
%token MACRO 350 "MACRO"
%token macrobody 351
%token macroref 352
%token macrosyntax 353
%token BITS 354 "BITS"

%start Start

%%

/* ------------------------------------------------------------------------
 * Modules, exports, imports, assignments
 * ---------------------------------------------------------------------- */

Start
  : GlobalStart Body
  ;

GlobalStart
  : %empty                        { $$ = nothing(); newGlobalModule(comp); }
  ;

Body
  : %empty                        { $$ = nothing(); }
  | Body BodyItem
  ;

BodyItem
  : ModuleDefinition
  | Assignment                    /* goes to the current module */
  ;

ModuleDefinition
  : typereference AssignedIdentifier ModuleStart ModuleTail
                                  { $$ = nothing(); }
  ;

/* The new module becomes current before its body is read. The phrase is
   reduced by default also when the header is already broken (the token
   after the module name is no DEFINITIONS); no module is made then. */
ModuleStart
  : %empty                        { $$ = nothing();
                                    if (yychar == T_YYEMPTY || yychar == T_DEFINITIONS)
                                      newModule(comp, $-1, ptr<ValueNode>($0)); }
  ;

ModuleTail
  : DEFINITIONS TagDefault "::=" BEGIN ModuleBody END
                                  { $$ = nothing(); comp.tree.currentModule = comp.tree.globalModule; }
  | DEFINITIONS error             { $$ = nothing(); reportMessageAt(comp, ZELC0422, $1.pos); }
  ;

AssignedIdentifier
  : %empty                        { $$ = nothing(); }
  | ObjectIdentifierValue
  | BraceValueList
  ;

TagDefault
  : %empty                        { $$ = nothing(); }
  | IMPLICIT TAGS                 { $$ = nothing(); if (current(comp)) current(comp)->explicitTags = 0; }
  | EXPLICIT TAGS                 { $$ = nothing(); }
  ;

ModuleBody
  : ClauseList AssignmentList
  ;

ClauseList
  : %empty                        { $$ = nothing(); }
  | ClauseList Exports
  | ClauseList Imports
  ;

/* ExportsFailed and ImportsFailed come before the symbol lists so that
   they are the default reduction after EXPORTS / IMPORTS: a bad token there
   reports ZELC0423 and recovery shifts `error` right behind them. */
ExportsFailed
  : %empty                        { $$ = nothing(); reportMessageAt(comp, ZELC0423, $0.pos, "EXPORTS"); }
  ;

ImportsFailed
  : %empty                        { $$ = nothing(); reportMessageAt(comp, ZELC0423, $0.pos, "IMPORTS"); }
  ;

Exports
  : EXPORTS SymbolsExported ";"   { $$ = $2;
                                    ModuleNode* m = current(comp);
                                    if (m && m->imports) reportMessageAt(comp, ZELC0465, $1.pos);
                                    if (m && m->exports)
                                      reportMessageAt(comp, ZELC0466, $1.pos, "EXPORTS");
                                    else if (m)
                                      m->exports = ptr<ListCell>($2); }
  | EXPORTS ExportsFailed error ";"
                                  { $$ = nothing(); }
  ;

Imports
  : IMPORTS SymbolsImported ";"   { $$ = $2;
                                    ModuleNode* m = current(comp);
                                    if (m && m->imports)
                                      reportMessageAt(comp, ZELC0466, $1.pos, "IMPORTS");
                                    else if (m)
                                      m->imports = ptr<ListCell>($2); }
  | IMPORTS ImportsFailed error   { $$ = nothing(); }
  ;

SymbolsExported
  : %empty                        { $$ = nothing(); }
  | ExportList
  ;

ExportList
  : ExportSymbol
  | ExportList "," ExportSymbol   { $$ = appendList($1, ptr<ListCell>($3)); }
  ;

ExportSymbol
  : typereference                 { $$ = yields($1, newExportEntry(comp, $1)); }
  | identifier                    { $$ = yields($1, newExportEntry(comp, $1)); }
  ;

SymbolsImported
  : %empty                        { $$ = nothing(); }
  | FromClauseList
  ;

FromClauseList
  : FromClause
  | FromClauseList FromClause     { $$ = appendList($1, ptr<ListCell>($2)); }
  ;

FromClause
  : ImportList FROM ModuleReference
                                  { $$ = yields($1, newImportClause(comp, ptr<ListCell>($1), $3)); }
  ;

ModuleReference
  : typereference AssignedIdentifier
                                  { $$ = $1; }
  ;

ImportList
  : ImportSymbol
  | ImportList "," ImportSymbol   { $$ = appendList($1, ptr<ListCell>($3)); }
  ;

ImportSymbol
  : typereference                 { $$ = yields($1, newImportSymbol(comp, $1)); }
  | identifier                    { $$ = yields($1, newImportSymbol(comp, $1)); }
  ;

AssignmentList
  : AssignmentList Assignment
  | %empty                        { $$ = nothing(); }
  ;

Assignment
  : TypeAssignment
  | ValueAssignment
  | TableAssignment
  | MacroDefinition
  | error                         { $$ = nothing();
                                    reportMessageAt(comp, ZELC0424, currentCharPos(comp));
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

TypeAssignment
  : typereference "::=" Type      { $$ = yields($1, newTypeAssignment(comp, $1, ptr<TypeNode>($3))); }
  | typereference "::=" macroref MacroSyntax
                                  { $$ = yields($1, newTypeAssignment(comp, $1,
                                                                      macroInstanceType(comp, $3, ptr<TypeNode>($4)))); }
  | typereference "::=" error     { $$ = nothing();
                                    reportMessageAt(comp, ZELC0425, $1.pos, $1.text, "type");
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

ValueAssignment
  : identifier Type "::=" Value   { $$ = yields($1, newValueAssignment(comp, $1, ptr<TypeNode>($2),
                                                                       ptr<ValueNode>($4))); }
  | identifier Type "::=" error   { $$ = nothing();
                                    reportMessageAt(comp, ZELC0425, $1.pos, $1.text, "value");
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  | identifier macroref MacroSyntax "::=" Value
                                  { $$ = yields($1, newMacroValueAssignment(comp, $1, $2, ptr<TypeNode>($3),
                                                                            ptr<ValueNode>($5))); }
  | identifier macroref MacroSyntax "::=" error
                                  { $$ = nothing();
                                    reportMessageAt(comp, ZELC0425, $1.pos, $1.text, "value");
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

/* The type of a macro instance's SYNTAX clause; the macro filter delivers
   it behind a `macrosyntax` token and drops the instance's other clauses. */
MacroSyntax
  : %empty                        { $$ = nothing(); }
  | macrosyntax Type              { $$ = $2; }
  ;

/* X.208 macro definitions. The filter hands the body BEGIN ... END over as
   one `macrobody` token; a macro may also be defined as another macro. */
MacroDefinition
  : typereference MACRO "::=" macrobody
                                  { $$ = nothing(); defineMacro(comp, $1); }
  | typereference MACRO "::=" typereference
                                  { $$ = nothing(); defineMacro(comp, $1); }
  | typereference MACRO "::=" typereference "." typereference
                                  { $$ = nothing(); defineMacro(comp, $1); }
  | typereference MACRO error     { $$ = nothing();
                                    reportMessageAt(comp, ZELC0425, $1.pos, $1.text, "macro");
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

TableAssignment
  : typereference "ANY_TABLE" "::=" "{" TableRowList "}"
                                  { $$ = yields($1, newTableAssignment(comp, $1, ptr<ListCell>($5))); }
  | typereference "ANY_TABLE" error
                                  { $$ = nothing();
                                    reportMessageAt(comp, ZELC0438, $1.pos, $1.text);
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

TableRowList
  : %empty                        { $$ = nothing(); }
  | TableRow
  | TableRowList "," TableRow     { $$ = appendList($1, ptr<ListCell>($3)); }
  ;

TableRow
  : Value DefinedType             { $$ = yields($1, newTableRow(comp, ptr<ValueNode>($1), ptr<TypeNode>($2))); }
  ;

/* ------------------------------------------------------------------------
 * Types
 * ---------------------------------------------------------------------- */

Type
  : BuiltinType Constraint        { $$ = $1; constrainTypeInSeries(comp, ptr<TypeNode>($1), ptr<ListCell>($2)); }
  | DefinedType Constraint        { $$ = $1; constrainTypeInSeries(comp, ptr<TypeNode>($1), ptr<ListCell>($2)); }
  ;

BuiltinType
  : BooleanType
  | IntegerType
  | EnumeratedType
  | OctetStringType
  | NullType
  | CharacterStringType
  | UsefulType
  | SequenceType
  | SequenceOfType
  | SetType
  | SetOfType
  | ChoiceType
  | TaggedType
  | BitStringType                 { rejectForZeld(comp, ZELC0467, $1, "BIT STRING"); }
  | ObjectIdentifierType          { rejectForZeld(comp, ZELC0467, $1, "OBJECT IDENTIFIER"); }
  | RealType                      { rejectForZeld(comp, ZELC0467, $1, "REAL"); }
  | SelectionType                 { rejectForZeld(comp, ZELC0467, $1, "SELECTION"); }
  | AnyType                       { rejectForZeld(comp, ZELC0467, $1, "ANY"); }
  ;

DefinedType
  : typereference "." typereference
                                  { $$ = yields($1, newDefinedType(comp, &$1, $3)); }
  | typereference                 { $$ = yields($1, newDefinedType(comp, nullptr, $1)); }
  ;

BooleanType
  : BOOLEAN                       { $$ = yields($1, newBuiltinType(comp, $1, kTypeBoolean, nullptr)); }
  ;

IntegerType
  : INTEGER                       { $$ = yields($1, newBuiltinType(comp, $1, kTypeInteger, nullptr)); }
  | INTEGER "{" NamedNumberList "}"
                                  { $$ = yields($1, newBuiltinType(comp, $1, kTypeInteger, ptr<ListCell>($3))); }
  | INTEGER "{" error             { $$ = nothingAt($1);
                                    reportMessageAt(comp, ZELC0426, $1.pos, "INTEGER");
                                    yyerrok; }
  ;

EnumeratedType
  : ENUMERATED "{" NamedNumberList "}"
                                  { $$ = yields($1, newBuiltinType(comp, $1, kTypeEnumerated, ptr<ListCell>($3))); }
  | ENUMERATED error              { $$ = nothingAt($1);
                                    reportMessageAt(comp, ZELC0426, $1.pos, "ENUMERATED");
                                    yyerrok; }
  ;

NamedNumberList
  : NamedNumber
  | NamedNumberList "," NamedNumber
                                  { $$ = appendList($1, ptr<ListCell>($3)); }
  ;

NamedNumber
  : identifier "(" NumberOrRef ")"
                                  { $$ = yields($1, nameNamedNumber($1, ptr<ListCell>($3))); }
  | identifier error              { $$ = nothing(); reportMessageAt(comp, ZELC0427, $1.pos, $1.text); }
  | typereference error           { $$ = nothing(); reportMessageAt(comp, ZELC0428, $1.pos, $1.text); }
  ;

NumberOrRef
  : number                        { $$ = yields($1, newNamedNumberValue(comp, &$1, nullptr)); }
  | DefinedValue                  { $$ = yields($1, newNamedNumberValue(comp, nullptr, ptr<ValueNode>($1))); }
  ;

BitStringType
  : BIT STRING "{" NamedNumberList "}"
                                  { $$ = yields($1, newBuiltinType(comp, $1, kTypeBitString, ptr<ListCell>($4))); }
  | BIT STRING                    { $$ = yields($1, newBuiltinType(comp, $1, kTypeBitString, nullptr)); }
  | BIT STRING "{" error          { $$ = nothingAt($1); reportMessageAt(comp, ZELC0429, $1.pos); }
  | BIT                           { $$ = nothingAt($1); reportMessageAt(comp, ZELC0421, $1.pos, "BIT"); }
  ;

OctetStringType
  : OCTET STRING                  { $$ = yields($1, newBuiltinType(comp, $1, kTypeOctetString, nullptr)); }
  /* SMIv2's BITS construct: an OCTET STRING whose bits are named. */
  | BITS "{" NamedNumberList "}"  { $$ = yields($1, newBuiltinType(comp, $1, kTypeOctetString, nullptr)); }
  | BITS "{" error                { $$ = nothingAt($1); reportMessageAt(comp, ZELC0429, $1.pos); }
  | OCTET                         { $$ = nothingAt($1); reportMessageAt(comp, ZELC0421, $1.pos, "OCTET"); }
  ;

NullType
  : NULL                          { $$ = yields($1, newBuiltinType(comp, $1, kTypeNull, nullptr)); }
  ;

ObjectIdentifierType
  : OBJECT IDENTIFIER             { $$ = yields($1, newBuiltinType(comp, $1, kTypeObjectIdentifier, nullptr)); }
  ;

RealType
  : REAL                          { $$ = yields($1, newBuiltinType(comp, $1, kTypeReal, nullptr)); }
  ;

SequenceType
  : SEQUENCE "{" ElementList "}"  { $$ = yields($1, newStructuredType(comp, $1, kTypeSequence, ptr<ListCell>($3))); }
  | SEQUENCE "{" "}"              { $$ = yields($1, newStructuredType(comp, $1, kTypeSequence, nullptr)); }
  ;

SetType
  : SET "{" ElementList "}"       { $$ = yields($1, newStructuredType(comp, $1, kTypeSet, ptr<ListCell>($3))); }
  | SET "{" "}"                   { $$ = yields($1, newStructuredType(comp, $1, kTypeSet, nullptr)); }
  ;

ElementList
  : Element
  | ElementList "," Element       { $$ = appendList($1, ptr<ListCell>($3)); }
  | ElementList "," error         { $$ = $1;
                                    reportMessageAt(comp, ZELC0432, $2.pos);
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

Element
  : NamedType                     { $$ = yields($1, makeComponent(comp, ptr<NamedType>($1), kMandatory, nullptr)); }
  | NamedType OPTIONAL            { $$ = yields($1, makeComponent(comp, ptr<NamedType>($1), kOptional, nullptr)); }
  | NamedType DEFAULT Value       { $$ = yields($1, makeComponent(comp, ptr<NamedType>($1), kDefault,
                                                                  ptr<ValueNode>($3))); }
  | COMPONENTS OF Type            { $$ = nothing(); reportMessageAt(comp, ZELC0201, $1.pos, "COMPONENTS OF is"); }
  ;

NamedType
  : identifier Type               { $$ = yields($1, newNamedType(comp, &$1, ptr<TypeNode>($2))); }
  | Type                          { $$ = yields($1, newNamedType(comp, nullptr, ptr<TypeNode>($1))); }
  ;

SequenceOfType
  : SEQUENCE OF Type              { $$ = yields($1, newCollectionType(comp, $1, kTypeSequenceOf, ptr<TypeNode>($3),
                                                                      nullptr)); }
  | SEQUENCE SizeConstraint OF Type
                                  { $$ = yields($1, newCollectionType(comp, $1, kTypeSequenceOf, ptr<TypeNode>($4),
                                                                      ptr<ListCell>($2))); }
  ;

SetOfType
  : SET OF Type                   { $$ = yields($1, newCollectionType(comp, $1, kTypeSetOf, ptr<TypeNode>($3),
                                                                      nullptr)); }
  | SET SizeConstraint OF Type    { $$ = yields($1, newCollectionType(comp, $1, kTypeSetOf, ptr<TypeNode>($4),
                                                                      ptr<ListCell>($2))); }
  ;

ChoiceType
  : CHOICE "{" AlternativeList "}"
                                  { $$ = yields($1, newChoiceType(comp, $1, ptr<ListCell>($3))); }
  ;

AlternativeList
  : Alternative
  | AlternativeList "," Alternative
                                  { $$ = appendList($1, ptr<ListCell>($3)); }
  ;

Alternative
  : identifier Type               { $$ = yields($1, newAlternative(comp, &$1, ptr<TypeNode>($2))); }
  | Type                          { $$ = yields($1, newAlternative(comp, nullptr, ptr<TypeNode>($1))); }
  ;

SelectionType
  : identifier "<" Type           { $$ = yields($1, newSelectionType(comp, $1, ptr<TypeNode>($3))); }
  ;

AnyType
  : ANY                           { $$ = yields($1, newAnyType(comp, $1, nullptr, nullptr)); }
  | ANY DEFINED BY identifier AnyTableRef
                                  { $$ = yields($1, newAnyType(comp, $1, &$4, ptr<Reference>($5))); }
  | ANY DEFINED error             { $$ = nothingAt($1); reportMessageAt(comp, ZELC0410, $1.pos); }
  ;

AnyTableRef
  : %empty                        { $$ = nothing(); }
  | "ANY_TABLE_REF" "(" TableName ")"
                                  { $$ = $3; }
  | "ANY_TABLE_REF" error         { $$ = nothing(); reportMessageAt(comp, ZELC0436, $1.pos); }
  ;

TableName
  : typereference "." typereference
                                  { $$ = yields($1, newReference(comp, &$1, $3)); }
  | typereference                 { $$ = yields($1, newReference(comp, nullptr, $1)); }
  ;

CharacterStringType
  : NumericString                 { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_NUMERIC_STRING)); }
  | PrintableString               { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_PRINTABLE_STRING)); }
  | TeletexString                 { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_TELETEX_STRING)); }
  | T61String                     { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_TELETEX_STRING)); }
  | VideotexString                { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_VIDEOTEX_STRING)); }
  | VisibleString                 { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_VISIBLE_STRING)); }
  | ISO646String                  { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_VISIBLE_STRING)); }
  | IA5String                     { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_IA5_STRING)); }
  | GraphicString                 { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_GRAPHIC_STRING)); }
  | GeneralString                 { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_GENERAL_STRING)); }
  ;

UsefulType
  : GeneralizedTime               { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_GENERALIZED_TIME)); }
  | UTCTime                       { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_UTC_TIME)); }
  | ObjectDescriptor              { $$ = yields($1, newCharacterStringType(comp, $1, zel::meta::UNIVERSAL_OBJECT_DESCRIPTOR)); }
  | EXTERNAL AnyTableRef          { $$ = yields($1, newExternalType(comp, $1, ptr<Reference>($2))); }
  ;

/* ------------------------------------------------------------------------
 * Values
 * ---------------------------------------------------------------------- */

/* X.208 writes a CHOICE value also as NamedValue, `alternative value`,
   without the colon. That form takes only a value that cannot start the
   next assignment (no name or type reference): after `v C ::= a` a name
   begins the next assignment. An unnamed item of a brace list is never
   such a value, so `{ a 5 }` stays the named item a of a value list, while
   `{ a n 5 }` is an object identifier value (the precedence note above)
   and `{ a s "x" }` is the item a
   holding the CHOICE value s "x". */
Value
  : ValueNotBareChoice
  | identifier BareChoiceValue    { $$ = yields($1, newChoiceValue(comp, $1, ptr<ValueNode>($2))); }
  ;

ValueNotBareChoice
  : BuiltinValue
  | DefinedValue
  ;

BareChoiceValue
  : BooleanValue
  | NumberValue
  | HexStringValue
  | NullValue
  | CharacterStringValue
  | BraceValueList
  | BitStringValue                { rejectForZeld(comp, ZELC0469, $1, "BIT STRING"); }
  | SpecialRealValue              { rejectForZeld(comp, ZELC0469, $1, "REAL"); }
  | ObjectIdentifierValue         { rejectForZeld(comp, ZELC0469, $1, "OBJECT IDENTIFIER"); }
  ;

ObjIdTail
  : %empty %prec OID_TAIL         { $$ = nothing(); }
  | ObjIdTail ObjIdComponent      { $$ = appendList($1, ptr<ListCell>($2)); }
  ;

DefinedValue
  : typereference "." identifier  { $$ = yields($1, newDefinedValue(comp, &$1, $3)); }
  | identifier                    { $$ = yields($1, newDefinedValue(comp, nullptr, $1)); }
  ;

BuiltinValue
  : BooleanValue
  | NumberValue
  | HexStringValue
  | NullValue
  | CharacterStringValue
  | ChoiceValue
  | BraceValueList
  | BitStringValue                { rejectForZeld(comp, ZELC0469, $1, "BIT STRING"); }
  | TypedValue                    { rejectForZeld(comp, ZELC0469, $1, "ANY"); }
  | SpecialRealValue              { rejectForZeld(comp, ZELC0469, $1, "REAL"); }
  | ObjectIdentifierValue         { rejectForZeld(comp, ZELC0469, $1, "OBJECT IDENTIFIER"); }
  ;

BooleanValue
  : TRUE                          { $$ = yields($1, newBooleanValue(comp, $1)); }
  | FALSE                         { $$ = yields($1, newBooleanValue(comp, $1)); }
  ;

NumberValue
  : number                        { $$ = yields($1, newNumberValue(comp, $1)); }
  ;

BitStringValue
  : bstring                       { $$ = yields($1, newStringValue(comp, $1, kValueBitString, $1.text)); }
  ;

HexStringValue
  : hstring                       { $$ = yields($1, newStringValue(comp, $1, kValueHexString, $1.text)); }
  ;

NullValue
  : NULL                          { $$ = yields($1, newNullValue(comp, $1)); }
  ;

CharacterStringValue
  : cstring                       { $$ = yields($1, newCharacterStringValue(comp, $1)); }
  ;

SpecialRealValue
  : PLUS_INFINITY                 { $$ = yields($1, newInfinityValue(comp, $1, kValuePlusInfinity)); }
  | MINUS_INFINITY                { $$ = yields($1, newInfinityValue(comp, $1, kValueMinusInfinity)); }
  ;

ChoiceValue
  : identifier ":" Value          { $$ = yields($1, newChoiceValue(comp, $1, ptr<ValueNode>($3))); }
  ;

TypedValue
  : Type ":" Value                { $$ = yields($1, newTypedValue(comp, ptr<TypeNode>($1), ptr<ValueNode>($3))); }
  /* X.208's ANY value without the colon; its value may not start with a
     name or type reference, as with the bare CHOICE value above. */
  | Type BareChoiceValue          { $$ = yields($1, newTypedValue(comp, ptr<TypeNode>($1), ptr<ValueNode>($2))); }
  ;

BraceValueList
  : "{" ValueList "}"             { $$ = yields($1, newListValue(comp, $1, ptr<ListCell>($2))); }
  | "{" "}"                       { $$ = yields($1, newListValue(comp, $1, nullptr)); }
  ;

ValueList
  : ListValueItem                 { ValueNode* v = ptr<ValueNode>($1);
                                    $$ = yields($1, v ? newCell(comp, v) : static_cast<ListCell*>(nullptr)); }
  | ValueList "," ListValueItem   { ValueNode* v = ptr<ValueNode>($3);
                                    $$ = v ? appendList($1, newCell(comp, v)) : $1; }
  ;

ListValueItem
  : ValueNotBareChoice
  | identifier Value              { $$ = yields($1, nameValue($1, ptr<ValueNode>($2))); }
  ;

ObjectIdentifierValue
  : "{" ObjIdComponents "}"       { $$ = yields($1, newOidValue(comp, $1, ptr<ListCell>($2))); }
  ;

/* The two-name form needs at least one further component: "{" name name "}"
   is a value list holding one named value (name and value reference), which
   the value checks rewrite into two components where an OBJECT IDENTIFIER
   value is expected. Written with a required last component, the form
   raises no conflict with that value list. */
ObjIdComponents
  : identifier NameAndNumberForm ObjIdTail
                                  { ListCell* l = newOidComponent(comp, &$1, nullptr, nullptr);
                                    appendCell(&l, ptr<ListCell>($2));
                                    appendCell(&l, ptr<ListCell>($3));
                                    $$ = yields($1, l); }
  | identifier identifier ObjIdTail ObjIdComponent
                                  { ListCell* l = newOidComponent(comp, &$1, nullptr, nullptr);
                                    appendCell(&l, newOidComponent(comp, &$2, nullptr, nullptr));
                                    appendCell(&l, ptr<ListCell>($3));
                                    appendCell(&l, ptr<ListCell>($4));
                                    $$ = yields($1, l); }
  | identifier number ObjIdComponent ObjIdTail
                                  { ListCell* l =
                                        newOidComponent(comp, nullptr, nullptr, newDefinedValue(comp, nullptr, $1));
                                    appendCell(&l, newOidComponent(comp, nullptr, &$2, nullptr));
                                    appendCell(&l, ptr<ListCell>($3));
                                    appendCell(&l, ptr<ListCell>($4));
                                    $$ = yields($1, l); }
  | typereference "." identifier ObjIdComponent ObjIdTail
                                  { ListCell* l =
                                        newOidComponent(comp, nullptr, nullptr, newDefinedValue(comp, &$1, $3));
                                    appendCell(&l, ptr<ListCell>($4));
                                    appendCell(&l, ptr<ListCell>($5));
                                    $$ = yields($1, l); }
  | NameAndNumberForm ObjIdComponent ObjIdTail
                                  { ListCell* l = ptr<ListCell>($1);
                                    appendCell(&l, ptr<ListCell>($2));
                                    appendCell(&l, ptr<ListCell>($3));
                                    $$ = yields($1, l); }
  | number ObjIdComponent ObjIdTail
                                  { ListCell* l = newOidComponent(comp, nullptr, &$1, nullptr);
                                    appendCell(&l, ptr<ListCell>($2));
                                    appendCell(&l, ptr<ListCell>($3));
                                    $$ = yields($1, l); }
  ;

ObjIdComponent
  : NumberForm
  | NameAndNumberForm
  ;

NumberForm
  : number                        { $$ = yields($1, newOidComponent(comp, nullptr, &$1, nullptr)); }
  | DefinedValue                  { $$ = yields($1, newOidComponent(comp, nullptr, nullptr, ptr<ValueNode>($1))); }
  ;

NameAndNumberForm
  : identifier "(" number ")"     { $$ = yields($1, newOidComponent(comp, &$1, &$3, nullptr)); }
  | identifier "(" DefinedValue ")"
                                  { $$ = yields($1, newOidComponent(comp, &$1, nullptr, ptr<ValueNode>($3))); }
  ;

/* ------------------------------------------------------------------------
 * Tags
 * ---------------------------------------------------------------------- */

TaggedType
  : Tag Type                      { $$ = yields($1, attachTagged(kTagAsWritten, ptr<TypeNode>($1), ptr<TypeNode>($2))); }
  | Tag IMPLICIT Type             { $$ = yields($1, attachTagged(kTagImplicit, ptr<TypeNode>($1), ptr<TypeNode>($3))); }
  | Tag EXPLICIT Type             { $$ = yields($1, attachTagged(kTagExplicit, ptr<TypeNode>($1), ptr<TypeNode>($3))); }
  | IMPLICIT error                { $$ = nothing();
                                    reportMessageAt(comp, ZELC0454, $1.pos, "IMPLICIT");
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  | EXPLICIT error                { $$ = nothing();
                                    reportMessageAt(comp, ZELC0454, $1.pos, "EXPLICIT");
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

Tag
  : "[" Class TagNumber "]"       { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" LengthClass TagNumber "]" { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" IdClass IdParams "]"      { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" UniqueClass UniqueParams "]"
                                  { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" UnknownIdClass UnknownIdParams "]"
                                  { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" SegIssClass SegIssParams "]"
                                  { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" SegLlClass SegLlParams "]"
                                  { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" LookaheadClass LookaheadParams "]"
                                  { $$ = yields($1, newTaggedType(comp, $1, static_cast<uint8_t>($2.code), ptr<TagSpec>($3))); }
  | "[" error                     { $$ = nothing();
                                    reportMessageAt(comp, ZELC0439, $1.pos);
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

Class
  : %empty                        { $$ = nothing(); $$.code = kClassContext; }
  | UNIVERSAL                     { $$ = nothing(); $$.code = kClassUniversal; }
  | APPLICATION                   { $$ = nothing(); $$.code = kClassApplication; }
  | PRIVATE                       { $$ = nothing(); $$.code = kClassPrivate; }
  ;

LengthClass
  : ZELFLEN                       { ZELD_CLASS($$, kClassZelFLen); }
  | ZELLENGTH                     { ZELD_CLASS($$, kClassZelLength); }
  ;

IdClass
  : ZELTL                         { ZELD_CLASS($$, kClassZelTL); }
  | ZELLT                         { ZELD_CLASS($$, kClassZelLT); }
  ;

UniqueClass
  : ZELUNIQUE                     { ZELD_CLASS($$, kClassZelUnique); }
  ;

UnknownIdClass
  : ZELUNKNLT                     { ZELD_CLASS($$, kClassZelUnknLT); }
  ;

SegIssClass
  : ZELSEGISS                     { ZELD_CLASS($$, kClassZelSegIss); }
  ;

SegLlClass
  : ZELSEGLL                      { ZELD_CLASS($$, kClassZelSegLL); }
  ;

LookaheadClass
  : ZELOccursUntilLKAHD           { ZELD_CLASS($$, kClassZelOccursUntil); }
  | ZELOccursWhenLKAHD            { ZELD_CLASS($$, kClassZelOccursWhen); }
  | ZELOccursWhileLKAHD           { ZELD_CLASS($$, kClassZelOccursWhile); }
  ;

/* Tag parameters: each yields newTagSpec(number, valueRef, param1, param2),
   kNotGiven for what the phrase does not give. n is a number token's value,
   H the value of a hexadecimal string, D its digit count and O = D / 2 its
   octet count. */
TagNumber
  : number                        { $$ = spec(comp, $1, $1.number, nullptr, kNotGiven, $1.number); }
  | DefinedValue                  { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), kNotGiven, kNotGiven); }
  ;

IdParams
  : DefinedValue                  { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), kNotGiven, kNotGiven); }
  | hstring                       { $$ = spec(comp, $1, hexValue($1), nullptr, octets($1), octets($1)); }
  | hstring "," number            { $$ = spec(comp, $1, hexValue($1), nullptr, octets($1), $3.number); }
  | DefinedValue "," number       { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), kNotGiven, $3.number); }
  ;

UniqueParams
  : DefinedValue                  { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), kNotGiven, kNotGiven); }
  | hstring                       { $$ = spec(comp, $1, hexValue($1), nullptr, octets($1), kNotGiven); }
  ;

UnknownIdParams
  : %empty                        { $$ = spec(comp, nothing(), kNotGiven, nullptr, kNotGiven, kNotGiven); }
  | DefinedValue                  { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), kNotGiven, kNotGiven); }
  | hstring "," hstring           { int32_t second = kNotGiven;
                                    if (digits($3) > 8)
                                      reportMessageAt(comp, ZELC0470, $3.pos);
                                    else if (hexToNumber($3.text) > 0x7FFFFFFFu)
                                      reportMessageAt(comp, ZELC0487, $3.pos);
                                    else
                                      second = hexValue($3);
                                    $$ = spec(comp, $1, hexValue($1), nullptr, octets($1), second); }
  | hstring                       { $$ = spec(comp, $1, hexValue($1), nullptr, octets($1), kNotGiven); }
  ;

SegIssParams
  : hstring "," number            { int32_t n = kNotGiven;
                                    if (digits($1) == 6) n = hexValue($1);
                                    else reportMessageAt(comp, ZELC0473, $1.pos, "3");
                                    $$ = spec(comp, $1, n, nullptr, $3.number, kNotGiven); }
  | DefinedValue "," number       { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), $3.number, kNotGiven); }
  ;

SegLlParams
  : hstring "," number            { bool ok = digits($1) == 4 || digits($1) == 6;
                                    if (!ok) reportMessageAt(comp, ZELC0473, $1.pos, "2");
                                    $$ = spec(comp, $1, ok ? hexValue($1) : kNotGiven, nullptr, $3.number,
                                              ok ? octets($1) : kNotGiven); }
  | DefinedValue "," number       { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), $3.number, kNotGiven); }
  | number                        { $$ = spec(comp, $1, kNotGiven, nullptr, $1.number, 0); }
  ;

LookaheadParams
  : hstring "," number            { bool ok = digits($1) <= 8;
                                    if (!ok) reportMessageAt(comp, ZELC0486, $1.pos, "4");
                                    $$ = spec(comp, $1, ok ? hexValue($1) : kNotGiven, nullptr, $3.number,
                                              ok ? octets($1) : 0); }
  | DefinedValue "," number       { $$ = spec(comp, $1, 0, ptr<ValueNode>($1), $3.number, kNotGiven); }
  ;

/* ------------------------------------------------------------------------
 * Subtype constraints
 * ---------------------------------------------------------------------- */

/* Constraints in series, T (C1) (C2): the first one that keeps
   elements is the type's constraint; the others are checked against the
   same parent type in turn (parser_support.h). The series is right
   recursive behind the first ")" so that a single constraint takes the
   parser stack exactly as deep as before. */
Constraint
  : %empty                        { $$ = nothing(); }
  | "(" ConstraintAlternatives ConstraintEnd
                                  { $$ = yields($2, startConstraintSeries(comp, ptr<ListCell>($2), ptr<ListCell>($3))); }
  | "(" error                     { $$ = nothing();
                                    reportMessageAt(comp, ZELC0434, $1.pos);
                                    SKIP_TO_NEXT_ASSIGNMENT(); }
  ;

ConstraintEnd
  : ")"                           { $$ = nothing(); }
  | ")" "(" ConstraintAlternatives ConstraintEnd
                                  { ListCell* later = ptr<ListCell>($3) ? newCell(comp, ptr<ListCell>($3)) : nullptr;
                                    appendCell(&later, ptr<ListCell>($4));
                                    $$ = yields($1, later); }
  ;

ConstraintAlternatives
  : ConstraintSpec
  | ConstraintAlternatives "|" ConstraintSpec
                                  { $$ = appendList($1, ptr<ListCell>($3)); }
  ;

ConstraintSpec
  : ValueConstraint
  | OtherConstraint
  ;

ValueConstraint
  : SingleValue
  | ContainedSubtype
  | ValueRange
  | PermittedAlphabet
  ;

OtherConstraint
  : SizeConstraint
  | InnerTypeConstraints
  ;

SingleValue
  : Value                         { $$ = yields($1, newSingleValue(comp, ptr<ValueNode>($1))); }
  ;

ContainedSubtype
  : INCLUDES Type                 { $$ = nothing(); }
  ;

ValueRange
  : LowerEndpoint ".." UpperEndpoint
                                  { $$ = yields($1, newValueRange(comp, ptr<RangeBound>($1), ptr<RangeBound>($3))); }
  ;

LowerEndpoint
  : LowerEndValue "<"             { $$ = $1; if (RangeBound* b = ptr<RangeBound>($1)) b->exclusive = 1; }
  | LowerEndValue
  ;

UpperEndpoint
  : "<" UpperEndValue             { $$ = $2;
                                    if (RangeBound* b = ptr<RangeBound>($2)) {
                                      b->exclusive = 1;
                                      b->pos = $1.pos;
                                    } }
  | UpperEndValue
  ;

LowerEndValue
  : Value                         { $$ = yields($1, newRangeBound(comp, kBoundValue, ptr<ValueNode>($1), nullptr)); }
  | MIN                           { $$ = yields($1, newRangeBound(comp, kBoundMin, nullptr, &$1)); }
  ;

UpperEndValue
  : Value                         { $$ = yields($1, newRangeBound(comp, kBoundValue, ptr<ValueNode>($1), nullptr)); }
  | MAX                           { $$ = yields($1, newRangeBound(comp, kBoundMax, nullptr, &$1)); }
  ;

SizeConstraint
  : SIZE Constraint               { $$ = yields($1, newSizeConstraint(comp, $1, ptr<ListCell>($2))); }
  ;

PermittedAlphabet
  : FROM Constraint               { $$ = nothing(); }
  ;

InnerTypeConstraints
  : WITH COMPONENT SingleTypeConstraint
                                  { $$ = nothing(); }
  | WITH COMPONENTS MultipleTypeConstraints
                                  { $$ = nothing(); }
  ;

SingleTypeConstraint
  : Constraint                    { $$ = nothing(); }
  ;

MultipleTypeConstraints
  : FullSpecification             { $$ = nothing(); }
  | PartialSpecification          { $$ = nothing(); }
  ;

FullSpecification
  : "{" TypeConstraints "}"       { $$ = nothing(); }
  ;

PartialSpecification
  : "{" "..." "," TypeConstraints "}"
                                  { $$ = nothing(); }
  ;

TypeConstraints
  : NamedConstraint               { $$ = nothing(); }
  | TypeConstraints "," NamedConstraint
                                  { $$ = nothing(); }
  ;

NamedConstraint
  : identifier ComponentConstraint
                                  { $$ = nothing(); }
  ;

ComponentConstraint
  : ComponentValueConstraint PresenceConstraint
                                  { $$ = nothing(); }
  ;

ComponentValueConstraint
  : Constraint                    { $$ = nothing(); }
  ;

PresenceConstraint
  : %empty                        { $$ = nothing(); }
  | PRESENT                       { $$ = nothing(); }
  | ABSENT                        { $$ = nothing(); }
  ;

%%

// The grammar's token codes are the lexer's, one for one.
static_assert(int{T_YYEOF} == int{TK_EOF} && int{T_YYerror} == int{TK_ERROR});
static_assert(int{T_INTEGER} == int{TK_INTEGER});
static_assert(int{T_BIT} == int{TK_BIT});
static_assert(int{T_STRING} == int{TK_STRING});
static_assert(int{T_OCTET} == int{TK_OCTET});
static_assert(int{T_NULL} == int{TK_NULL});
static_assert(int{T_SEQUENCE} == int{TK_SEQUENCE});
static_assert(int{T_OF} == int{TK_OF});
static_assert(int{T_SET} == int{TK_SET});
static_assert(int{T_IMPLICIT} == int{TK_IMPLICIT});
static_assert(int{T_CHOICE} == int{TK_CHOICE});
static_assert(int{T_ANY} == int{TK_ANY});
static_assert(int{T_EXTERNAL} == int{TK_EXTERNAL});
static_assert(int{T_OBJECT} == int{TK_OBJECT});
static_assert(int{T_IDENTIFIER} == int{TK_IDENTIFIER});
static_assert(int{T_OPTIONAL} == int{TK_OPTIONAL});
static_assert(int{T_DEFAULT} == int{TK_DEFAULT});
static_assert(int{T_COMPONENTS} == int{TK_COMPONENTS});
static_assert(int{T_UNIVERSAL} == int{TK_UNIVERSAL});
static_assert(int{T_APPLICATION} == int{TK_APPLICATION});
static_assert(int{T_PRIVATE} == int{TK_PRIVATE});
static_assert(int{T_TRUE} == int{TK_TRUE});
static_assert(int{T_FALSE} == int{TK_FALSE});
static_assert(int{T_BEGIN} == int{TK_BEGIN});
static_assert(int{T_END} == int{TK_END});
static_assert(int{T_DEFINITIONS} == int{TK_DEFINITIONS});
static_assert(int{T_EXPLICIT} == int{TK_EXPLICIT});
static_assert(int{T_ENUMERATED} == int{TK_ENUMERATED});
static_assert(int{T_EXPORTS} == int{TK_EXPORTS});
static_assert(int{T_IMPORTS} == int{TK_IMPORTS});
static_assert(int{T_REAL} == int{TK_REAL});
static_assert(int{T_INCLUDES} == int{TK_INCLUDES});
static_assert(int{T_MIN} == int{TK_MIN});
static_assert(int{T_MAX} == int{TK_MAX});
static_assert(int{T_SIZE} == int{TK_SIZE});
static_assert(int{T_FROM} == int{TK_FROM});
static_assert(int{T_DEFINED} == int{TK_DEFINED});
static_assert(int{T_BY} == int{TK_BY});
static_assert(int{T_PLUS_INFINITY} == int{TK_PLUS_INFINITY});
static_assert(int{T_MINUS_INFINITY} == int{TK_MINUS_INFINITY});
static_assert(int{T_TAGS} == int{TK_TAGS});
static_assert(int{T_COMPONENT} == int{TK_COMPONENT});
static_assert(int{T_PRESENT} == int{TK_PRESENT});
static_assert(int{T_ABSENT} == int{TK_ABSENT});
static_assert(int{T_WITH} == int{TK_WITH});
static_assert(int{T_BOOLEAN} == int{TK_BOOLEAN});
static_assert(int{T_ASSIGN} == int{TK_ASSIGN});
static_assert(int{T_RANGE} == int{TK_RANGE});
static_assert(int{T_ELLIPSIS} == int{TK_ELLIPSIS});
static_assert(int{T_COLON} == int{TK_COLON});
static_assert(int{T_identifier} == int{TK_LCIDENT});
static_assert(int{T_typereference} == int{TK_TYPEREFERENCE});
static_assert(int{T_number} == int{TK_NUMBER});
static_assert(int{T_hstring} == int{TK_HSTRING});
static_assert(int{T_bstring} == int{TK_BSTRING});
static_assert(int{T_cstring} == int{TK_CSTRING});
static_assert(int{T_NumericString} == int{TK_NumericString});
static_assert(int{T_PrintableString} == int{TK_PrintableString});
static_assert(int{T_TeletexString} == int{TK_TeletexString});
static_assert(int{T_T61String} == int{TK_T61String});
static_assert(int{T_VideotexString} == int{TK_VideotexString});
static_assert(int{T_VisibleString} == int{TK_VisibleString});
static_assert(int{T_ISO646String} == int{TK_ISO646String});
static_assert(int{T_IA5String} == int{TK_IA5String});
static_assert(int{T_GraphicString} == int{TK_GraphicString});
static_assert(int{T_GeneralString} == int{TK_GeneralString});
static_assert(int{T_GeneralizedTime} == int{TK_GeneralizedTime});
static_assert(int{T_UTCTime} == int{TK_UTCTime});
static_assert(int{T_ObjectDescriptor} == int{TK_ObjectDescriptor});
static_assert(int{T_LBRACKET} == int{TK_LBRACKET});
static_assert(int{T_RBRACKET} == int{TK_RBRACKET});
static_assert(int{T_SEMICOLON} == int{TK_SEMICOLON});
static_assert(int{T_COMMA} == int{TK_COMMA});
static_assert(int{T_LBRACE} == int{TK_LBRACE});
static_assert(int{T_RBRACE} == int{TK_RBRACE});
static_assert(int{T_LPAREN} == int{TK_LPAREN});
static_assert(int{T_RPAREN} == int{TK_RPAREN});
static_assert(int{T_LESS} == int{TK_LESS});
static_assert(int{T_BAR} == int{TK_BAR});
static_assert(int{T_DOT} == int{TK_DOT});
static_assert(int{T_ANY_TABLE} == int{TK_ANY_TABLE});
static_assert(int{T_ANY_TABLE_REF} == int{TK_ANY_TABLE_REF});
static_assert(int{T_ZELTL} == int{TK_ZELTL});
static_assert(int{T_ZELLT} == int{TK_ZELLT});
static_assert(int{T_ZELLENGTH} == int{TK_ZELLENGTH});
static_assert(int{T_ZELSEGISS} == int{TK_ZELSEGISS});
static_assert(int{T_ZELSEGLL} == int{TK_ZELSEGLL});
static_assert(int{T_ZELUNIQUE} == int{TK_ZELUNIQUE});
static_assert(int{T_ZELFLEN} == int{TK_ZELFLEN});
static_assert(int{T_ZELOccursUntilLKAHD} == int{TK_ZELOccursUntilLKAHD});
static_assert(int{T_ZELOccursWhenLKAHD} == int{TK_ZELOccursWhenLKAHD});
static_assert(int{T_ZELOccursWhileLKAHD} == int{TK_ZELOccursWhileLKAHD});
static_assert(int{T_ZELUNKNLT} == int{TK_ZELUNKNLT});
static_assert(int{T_MACRO} == int{TK_MACRO});
static_assert(int{T_macrobody} == int{TK_MACRO_BODY});
static_assert(int{T_macroref} == int{TK_MACRO_REF});
static_assert(int{T_macrosyntax} == int{TK_MACRO_SYNTAX});
static_assert(int{T_BITS} == int{TK_BITS});

static int yylex(YYSTYPE* value, Compilation& comp) {
  return nextFilteredToken(comp, *value);
}

// Only syntax errors come here; the message is "syntax error".
static int yyreport_syntax_error(const yypcontext_t*, Compilation& comp) {
  reportSyntaxError(comp, "syntax error");
  return 0;
}

// The generated parser calls yyerror only when its stack is full.
static void yyerror(Compilation& comp, const char*) { reportParserStackOverflow(comp); }

int parseInput(Compilation& comp) {
  resetMacros(comp);
  comp.dropParts({PartId::kConstraintSeries});
  return yyparse(comp) == 0 ? 0 : 1;
}
