// X.208 macros: the macros each module defines, and the token filter that
// sits between the lexer and the parser.
//
// The filter turns a macro definition's body (BEGIN ... END) into one token,
// so that the body's own END never ends the enclosing module, and it reads
// the clauses of a macro instance itself: the parser sees the macro name as
// a `macroref` token, then, for the macros of the SNMP Structure of
// Management Information whose SYNTAX clause carries a type, a `macrosyntax`
// token followed by that type's tokens, then the "::=" and the value of a
// value instance. Every other clause is dropped. SMIv2's `BITS {` becomes a
// `bits` token.
//
// Two faults of published MIB modules are mended with a warning: an input
// that ends right after a macro definition's END inside an open module gets
// an END for that module (ZELC0322), and an SMI macro name that the module
// neither defines nor imports, followed by the first clause keyword of an
// instance, starts an instance with the SMI meaning (ZELC0323).
#pragma once

#include <cstdint>

#include "front/tree.h"

// Token codes the filter adds to the lexer's.
enum MacroTokenCode : int {
  TK_MACRO = 350,         // the word MACRO after a type reference
  TK_MACRO_BODY = 351,    // BEGIN ... END of a macro definition
  TK_MACRO_REF = 352,     // the name of a known macro, starting an instance
  TK_MACRO_SYNTAX = 353,  // the SYNTAX clause of an instance; its type follows
  TK_BITS = 354,          // BITS followed by "{"
};

// What an instance of a macro means.
enum MacroUse : uint8_t {
  kMacroObjectIdentifier,  // SMI value macros: OBJECT IDENTIFIER values
  kMacroObjectType,        // OBJECT-TYPE: OBJECT IDENTIFIER value, SYNTAX checked
  kMacroTrap,              // TRAP-TYPE: INTEGER values
  kMacroTextualConvention, // TEXTUAL-CONVENTION: the SYNTAX type
  kMacroOther,             // any other macro: clauses skipped, with a warning
};

struct MacroDefinition {
  TokenValue nameToken;
  ModuleNode* module;
};

// Forgets every macro and resets the filter (once per compilation).
void resetMacros(Compilation& comp);

// Records a macro definition of the current module; a second definition of
// the same name in a module, or of a name the module imports, is reported
// as a duplicate (ZELC0401) and not recorded.
void defineMacro(Compilation& comp, const TokenValue& nameToken);
// The macro `name` defined in `module`, or null.
const MacroDefinition* findMacro(Compilation& comp, const char* name, const ModuleNode* module);

// Whether importing `name` from the module named `moduleName` imports a
// macro: that module is in the input and defines the macro, or it is an SMI
// module outside the input and `name` one of its macros. Such imports have
// nothing to resolve at run time.
bool importsMacro(Compilation& comp, const char* name, const char* moduleName);

// The meaning of an instance of macro `name` that was defined in (or
// imported from) the module named `origin`.
MacroUse macroUse(const char* name, const char* origin);

// The SYNTAX types of OBJECT-TYPE instances, checked as types by the
// semantic pass; in source order.
void addMacroSyntaxType(Compilation& comp, TypeNode* type);
ListCell* macroSyntaxTypes(Compilation& comp);

// Actions of the grammar's macro instance productions. `macroRef` is the
// `macroref` token (its `number` holds the MacroUse), `syntax` the type of
// the SYNTAX clause or null.
// A type instance: the SYNTAX type of a TEXTUAL-CONVENTION (ZELC0490 when
// there is none), ANY with warning ZELC0320 for any other macro.
TypeNode* macroInstanceType(Compilation& comp, const TokenValue& macroRef, TypeNode* syntax);
// A value instance, assigned as OBJECT IDENTIFIER or INTEGER value as the
// macro's meaning says. For any other macro (warning ZELC0320) a number
// makes an INTEGER value, a brace list or object identifier value an OBJECT
// IDENTIFIER value; any other value is skipped (ZELC0321).
ValueAssignment* newMacroValueAssignment(Compilation& comp, const TokenValue& nameToken,
                                         const TokenValue& macroRef, TypeNode* syntax, ValueNode* value);

// Next token for the parser (and for its error recovery), and its value.
int nextFilteredToken(Compilation& comp);
const TokenValue& filteredTokenValue(Compilation& comp);
// The same two in one call.
int nextFilteredToken(Compilation& comp, TokenValue& value);
