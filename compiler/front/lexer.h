// Lexical analyser of zelasn1 -- the interface the parser reads tokens
// through. Token codes are fixed numbers (0..348) shared with the grammar.
//
// Usage: lexerReset(input, scriptMode) once per run; then nextToken()
// returns the next token's code and currentTokenValue() holds its value.
#pragma once

#include <cstdio>

#include "front/tree.h"

enum TokenCode : int {
  TK_EOF = 0,
  TK_ERROR = 256,  // the parser's error token; never delivered
  // Keywords 257..301
  TK_INTEGER = 257,
  TK_BIT = 258,
  TK_STRING = 259,
  TK_OCTET = 260,
  TK_NULL = 261,
  TK_SEQUENCE = 262,
  TK_OF = 263,
  TK_SET = 264,
  TK_IMPLICIT = 265,
  TK_CHOICE = 266,
  TK_ANY = 267,
  TK_EXTERNAL = 268,
  TK_OBJECT = 269,
  TK_IDENTIFIER = 270,  // the keyword IDENTIFIER (an identifier item is TK_LCIDENT)
  TK_OPTIONAL = 271,
  TK_DEFAULT = 272,
  TK_COMPONENTS = 273,
  TK_UNIVERSAL = 274,
  TK_APPLICATION = 275,
  TK_PRIVATE = 276,
  TK_TRUE = 277,
  TK_FALSE = 278,
  TK_BEGIN = 279,
  TK_END = 280,
  TK_DEFINITIONS = 281,
  TK_EXPLICIT = 282,
  TK_ENUMERATED = 283,
  TK_EXPORTS = 284,
  TK_IMPORTS = 285,
  TK_REAL = 286,
  TK_INCLUDES = 287,
  TK_MIN = 288,
  TK_MAX = 289,
  TK_SIZE = 290,
  TK_FROM = 291,
  TK_DEFINED = 292,
  TK_BY = 293,
  TK_PLUS_INFINITY = 294,
  TK_MINUS_INFINITY = 295,
  TK_TAGS = 296,
  TK_COMPONENT = 297,
  TK_PRESENT = 298,
  TK_ABSENT = 299,
  TK_WITH = 300,
  TK_BOOLEAN = 301,
  // Items 302..311
  TK_ASSIGN = 302,        // "::="
  TK_RANGE = 303,         // ".."
  TK_ELLIPSIS = 304,      // "..."
  TK_COLON = 305,         // ":"
  TK_LCIDENT = 306,       // identifier (first letter lower case)
  TK_TYPEREFERENCE = 307, // type reference (first letter upper case)
  TK_NUMBER = 308,
  TK_HSTRING = 309,
  TK_BSTRING = 310,
  TK_CSTRING = 311,
  // Character string and useful type keywords 312..324 (keep their text)
  TK_NumericString = 312,
  TK_PrintableString = 313,
  TK_TeletexString = 314,
  TK_T61String = 315,
  TK_VideotexString = 316,
  TK_VisibleString = 317,
  TK_ISO646String = 318,
  TK_IA5String = 319,
  TK_GraphicString = 320,
  TK_GeneralString = 321,
  TK_GeneralizedTime = 322,
  TK_UTCTime = 323,
  TK_ObjectDescriptor = 324,
  // Symbols 325..335
  TK_LBRACKET = 325,  // "["
  TK_RBRACKET = 326,  // "]"
  TK_SEMICOLON = 327, // ";"
  TK_COMMA = 328,     // ","
  TK_LBRACE = 329,    // "{"
  TK_RBRACE = 330,    // "}"
  TK_LPAREN = 331,    // "("
  TK_RPAREN = 332,    // ")"
  TK_LESS = 333,      // "<"
  TK_BAR = 334,       // "|"
  TK_DOT = 335,       // "."
  // Extension keywords 336..348
  TK_ANY_TABLE = 336,
  TK_ANY_TABLE_REF = 337,
  TK_ZELTL = 338,
  TK_ZELLT = 339,
  TK_ZELLENGTH = 340,
  TK_ZELSEGISS = 341,
  TK_ZELSEGLL = 342,
  TK_ZELUNIQUE = 343,
  TK_ZELFLEN = 344,
  TK_ZELOccursUntilLKAHD = 345,
  TK_ZELOccursWhenLKAHD = 346,
  TK_ZELOccursWhileLKAHD = 347,
  TK_ZELUNKNLT = 348,
  // ">" of X.208's macro notation, delivered only inside a macro body
  TK_GREATER = 349,
};

// One keyword table entry.
struct Keyword {
  const char* text;
  int code;
  int keepText;  // 1: the token's text is the interned keyword
};
constexpr int kKeywordCount = 71;
// Sorted in byte order of the text; searched by binary search.
extern const Keyword keywordTable[kKeywordCount];
// The entry for `text` (exact, case-sensitive), or null.
const Keyword* findKeyword(const char* text);

// Longest item the scanner accepts, counting the character that ends it.
// Character strings are not limited: they may be of any length.
constexpr int kItemBufferSize = 199;

// Starts a new run over `input` (the state machine restarts at its first
// state; line 1, column 0; push-back stack emptied).
void lexerReset(Compilation& comp, FILE* input, bool scriptMode);

// The next token: the top of the push-back stack if any (restoring its
// value), else a freshly scanned one. Its value is in currentTokenValue().
int nextToken(Compilation& comp);
// The same, with a copy of the token's value in `value`.
int nextToken(Compilation& comp, TokenValue& value);
// Runs the scanner until one token is complete (ignores the push-back stack).
int scanToken(Compilation& comp);
// Value of the token returned last.
const TokenValue& currentTokenValue(Compilation& comp);

// Inside the body of a macro definition ">" is a token (TK_GREATER); elsewhere
// it is an unrecognized character.
void lexerSetMacroBody(Compilation& comp, bool on);

// Push-back stack for the parser's error recovery (last pushed comes first).
void pushBackToken(Compilation& comp, int code, const TokenValue& value);
void resetPushBack(Compilation& comp);

// Position of the token most recently delivered by nextToken (for
// reportSyntaxError) and of the character the scanner is looking at.
SourcePos lastTokenPos(Compilation& comp);
SourcePos currentCharPos(Compilation& comp);

// Next character with script symbols translated (exposed for tests).
int readSourceChar(Compilation& comp);
