// X.208 macros: the per-module macro table and the token filter between the
// lexer and the parser (see macros.h).
#include "grammar/macros.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "front/arena.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/lexer.h"

namespace {

// The modules of the SNMP Structure of Management Information and the
// macros whose instances they give a fixed meaning.
const char* const kSmiModules[] = {"RFC1065-SMI", "RFC1155-SMI", "RFC-1212", "RFC-1215",
                                   "SNMPv2-SMI",  "SNMPv2-TC",   "SNMPv2-CONF"};

struct SmiMacro {
  const char* name;
  MacroUse use;
};
const SmiMacro kSmiMacros[] = {
    {"OBJECT-TYPE", kMacroObjectType},
    {"TRAP-TYPE", kMacroTrap},
    {"TEXTUAL-CONVENTION", kMacroTextualConvention},
    {"MODULE-IDENTITY", kMacroObjectIdentifier},
    {"OBJECT-IDENTITY", kMacroObjectIdentifier},
    {"NOTIFICATION-TYPE", kMacroObjectIdentifier},
    {"OBJECT-GROUP", kMacroObjectIdentifier},
    {"NOTIFICATION-GROUP", kMacroObjectIdentifier},
    {"MODULE-COMPLIANCE", kMacroObjectIdentifier},
    {"AGENT-CAPABILITIES", kMacroObjectIdentifier},
};

bool isSmiModule(const char* name) {
  for (const char* m : kSmiModules)
    if (name && std::strcmp(m, name) == 0) return true;
  return false;
}

const SmiMacro* findSmiMacro(const char* name) {
  for (const SmiMacro& m : kSmiMacros)
    if (name && std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

// Names are interned, so pointers identify them.
using NameMap = std::unordered_map<const char*, const MacroDefinition*>;

struct ImportIndex {
  const ListCell* head = nullptr;  // the imports list the index was built from
  std::unordered_map<const char*, const ImportSymbol*> symbols;
  std::unordered_map<const char*, const char*> origins;  // symbol -> module name
};

struct MacroTables {
  std::unordered_map<const ModuleNode*, NameMap> macros;
  std::unordered_map<const ModuleNode*, ImportIndex> imports;
  std::unordered_map<const char*, ModuleNode*> modulesByName;
  const ListCell* modulesIndexed = nullptr;  // last module cell indexed
  ListCell* syntaxTypes = nullptr;
};

MacroTables& tables(Compilation& comp);

const ImportIndex& importsOf(Compilation& comp, const ModuleNode* module) {
  ImportIndex& ix = tables(comp).imports[module];
  if (ix.head != module->imports) {
    ix.head = module->imports;
    ix.symbols.clear();
    ix.origins.clear();
    for (const ListCell* c = module->imports; c; c = c->next) {
      const auto* clause = static_cast<const ImportClause*>(c->item);
      if (!clause) continue;
      for (const ListCell* s = clause->symbols; s; s = s->next) {
        const auto* symbol = static_cast<const ImportSymbol*>(s->item);
        if (!symbol || !symbol->token.text) continue;
        ix.symbols.emplace(symbol->token.text, symbol);
        ix.origins.emplace(symbol->token.text, clause->moduleToken.text);
      }
    }
  }
  return ix;
}

// The first module of that name parsed so far.
ModuleNode* moduleNamed(Compilation& comp, const char* name) {
  MacroTables& t = tables(comp);
  const ListCell* c = t.modulesIndexed ? t.modulesIndexed->next : comp.tree.modules;
  for (; c; c = c->next) {
    auto* m = static_cast<ModuleNode*>(c->item);
    if (m && m->nameToken.text) t.modulesByName.emplace(m->nameToken.text, m);
    t.modulesIndexed = c;
  }
  auto it = t.modulesByName.find(name);
  return it == t.modulesByName.end() ? nullptr : it->second;
}

// The first clause keywords of the SMI macros' instances.
const char* const kSmiClauses[] = {"SYNTAX",       "ENTERPRISE", "DISPLAY-HINT",  "STATUS",
                                   "LAST-UPDATED", "OBJECTS",    "NOTIFICATIONS", "PRODUCT-RELEASE"};

bool isSmiClause(int code, const TokenValue& v) {
  if (code != TK_TYPEREFERENCE || !v.text) return false;
  for (const char* c : kSmiClauses)
    if (std::strcmp(c, v.text) == 0) return true;
  return false;
}

// Whether the token after the one just read is an SMI clause keyword that
// neither starts an assignment nor names a module (the token after it is no
// "::=" and no "."); the current token stays as it is.
bool smiClauseFollows(Compilation& comp);

// Whether `name`, which the current module neither defines as a macro nor
// imports, is used as an SMI macro all the same (STANDARD-MIB writes
// TRAP-TYPE instances without importing TRAP-TYPE): it has an SMI macro's
// name and a clause keyword follows. It then takes the SMI meaning, with
// warning ZELC0323.
bool unimportedSmiMacro(Compilation& comp, const char* name, MacroUse* use) {
  const SmiMacro* smi = findSmiMacro(name);
  if (!smi || !smiClauseFollows(comp)) return false;
  reportMessageAt(comp, ZELC0323, currentTokenValue(comp).pos, name);
  *use = smi->use;
  return true;
}

// Whether `name` is a macro in the current module: defined there, or
// imported from a module of the input that defines it, or imported from an
// SMI module that is not (yet) in the input under one of the SMI macro
// names. The answer's `use` says what an instance means.
bool knownMacro(Compilation& comp, const char* name, MacroUse* use) {
  ModuleNode* module = comp.tree.currentModule;
  if (!module || !name) return false;
  if (findMacro(comp, name, module)) {
    *use = macroUse(name, module->nameToken.text);
    return true;
  }
  const ImportIndex& ix = importsOf(comp, module);
  auto it = ix.origins.find(name);
  if (it == ix.origins.end()) return unimportedSmiMacro(comp, name, use);
  ModuleNode* origin = moduleNamed(comp, it->second);
  if (origin && origin != module) {
    if (!findMacro(comp, name, origin)) return false;
  } else if (!isSmiModule(it->second) || !findSmiMacro(name)) {
    return false;
  }
  *use = macroUse(name, it->second);
  return true;
}

// ---------------------------------------------------------------------------
// The filter
// ---------------------------------------------------------------------------

enum Mode : uint8_t {
  kNormal,
  kAfterMacro,        // MACRO delivered; "::=" may follow
  kAfterMacroAssign,  // MACRO "::=" delivered; BEGIN starts the body
  kDropClauses,       // dropping the clauses of an instance
  kSyntaxType,        // passing the type of a SYNTAX clause
};

struct Filter {
  Mode mode = kNormal;
  int previous = TK_EOF;  // code of the token delivered last
  // The instance being read.
  bool valueInstance = false;  // ends at its "::="; a type instance does not
  bool wantSyntax = false;     // its SYNTAX clause's type goes to the parser
  int depth = 0;               // nesting of "{" and "(" in dropped clauses or the type
  TokenValue value{};
  // A module's BEGIN was delivered and its END not yet.
  bool moduleOpen = false;
  // The name of the macro being defined (the type reference before MACRO).
  TokenValue macroName{};
  // The body of a macro definition inside an open module was delivered, up
  // to its END: if the input ends there, an END for the module comes first.
  bool endModuleAtEof = false;
  TokenValue macroEnd{};  // the macro's END
};

// The macro state of one compilation: its tables and its filter.
struct MacroState : CompilationPart {
  MacroTables tables;
  Filter filter;
};

MacroState& macroState(Compilation& comp) { return comp.part<MacroState>(PartId::kMacros); }
MacroTables& tables(Compilation& comp) { return macroState(comp).tables; }
Filter& filterState(Compilation& comp) { return macroState(comp).filter; }

bool endsType(int code) {
  switch (code) {
    case TK_TYPEREFERENCE: case TK_RPAREN: case TK_RBRACE: case TK_STRING: case TK_INTEGER:
    case TK_BOOLEAN: case TK_NULL: case TK_IDENTIFIER: case TK_REAL: case TK_EXTERNAL: case TK_ANY:
      return true;
    default:
      return code >= TK_NumericString && code <= TK_ObjectDescriptor;
  }
}

bool isWord(int code, const TokenValue& v, const char* text) {
  return code == TK_TYPEREFERENCE && v.text && std::strcmp(v.text, text) == 0;
}

void track(int code, int* depth) {
  if (code == TK_LBRACE || code == TK_LPAREN) ++*depth;
  if ((code == TK_RBRACE || code == TK_RPAREN) && *depth > 0) --*depth;
}

// The code of the token after the one just read, which stays the current
// token (its value and the lexer's last delivered position unchanged).
int peekCode(Compilation& comp) {
  TokenValue current = currentTokenValue(comp);
  int currentCode = static_cast<int>(current.code);
  int next = nextToken(comp);
  pushBackToken(comp, next, currentTokenValue(comp));
  pushBackToken(comp, currentCode, current);
  nextToken(comp);
  return next;
}

bool smiClauseFollows(Compilation& comp) {
  TokenValue current = currentTokenValue(comp);
  int currentCode = static_cast<int>(current.code);
  TokenValue next;
  int nextCode = nextToken(comp, next);
  bool clause = isSmiClause(nextCode, next);
  if (clause) {
    // Only a keyword is looked beyond, so that no later token is scanned
    // (and no message of its reported) earlier than without this check.
    TokenValue third;
    int thirdCode = nextToken(comp, third);
    clause = thirdCode != TK_ASSIGN && thirdCode != TK_DOT;
    pushBackToken(comp, thirdCode, third);
  }
  pushBackToken(comp, nextCode, next);
  pushBackToken(comp, currentCode, current);
  nextToken(comp);
  return clause;
}

// Whether the current module is one whose header the parser has read (not
// the global module).
bool moduleBodyOpen(Compilation& comp) {
  const ModuleNode* module = comp.tree.currentModule;
  return module && module != comp.tree.globalModule;
}

// Reads the whole body of a macro definition; the current token is its BEGIN.
// Whether the body ended with its END (not with the end of input).
bool skipMacroBody(Compilation& comp) {
  lexerSetMacroBody(comp, true);
  bool ended = false;
  for (;;) {
    int code = nextToken(comp);
    if (code == TK_END) {
      ended = true;
      break;
    }
    if (code == TK_EOF) {
      pushBackToken(comp, code, currentTokenValue(comp));
      break;
    }
  }
  lexerSetMacroBody(comp, false);
  return ended;
}

// Starts reading the instance of a macro whose name was just read.
void startInstance(Compilation& comp, MacroUse use) {
  Filter& filter = filterState(comp);
  filter.valueInstance = filter.previous == TK_LCIDENT;
  filter.wantSyntax = filter.valueInstance ? use == kMacroObjectType : use == kMacroTextualConvention;
  filter.depth = 0;
  filter.mode = kDropClauses;
}

int deliver(Filter& filter, int code, const TokenValue& value) {
  filter.value = value;
  filter.value.code = code;
  filter.previous = code;
  return code;
}

}  // namespace

void resetMacros(Compilation& comp) {
  comp.dropParts({PartId::kMacros});
  lexerSetMacroBody(comp, false);
}

void defineMacro(Compilation& comp, const TokenValue& nameToken) {
  ModuleNode* module = comp.tree.currentModule;
  if (!module || !nameToken.text) return;
  NameMap& names = tables(comp).macros[module];
  const ImportIndex& ix = importsOf(comp, module);
  SourcePos earlier{};
  bool duplicate = false;
  if (auto it = names.find(nameToken.text); it != names.end()) {
    earlier = it->second->nameToken.pos;
    duplicate = true;
  } else if (auto is = ix.symbols.find(nameToken.text); is != ix.symbols.end()) {
    earlier = is->second->token.pos;
    duplicate = true;
  }
  if (duplicate) {
    std::string line = std::to_string(earlier.line), column = std::to_string(earlier.column);
    reportMessageAt(comp, ZELC0401, nameToken.pos, nameToken.text, line.c_str(), column.c_str());
    return;
  }
  auto* macro = arenaNew<MacroDefinition>(comp);
  macro->nameToken = nameToken;
  macro->module = module;
  names.emplace(nameToken.text, macro);
}

const MacroDefinition* findMacro(Compilation& comp, const char* name, const ModuleNode* module) {
  MacroTables& t = tables(comp);
  auto it = t.macros.find(module);
  if (it == t.macros.end()) return nullptr;
  auto m = it->second.find(name);
  return m == it->second.end() ? nullptr : m->second;
}

bool importsMacro(Compilation& comp, const char* name, const char* moduleName) {
  if (!name || !moduleName) return false;
  if (ModuleNode* from = moduleNamed(comp, moduleName)) return findMacro(comp, name, from) != nullptr;
  return isSmiModule(moduleName) && findSmiMacro(name);
}

MacroUse macroUse(const char* name, const char* origin) {
  const SmiMacro* smi = findSmiMacro(name);
  return smi && isSmiModule(origin) ? smi->use : kMacroOther;
}

void addMacroSyntaxType(Compilation& comp, TypeNode* type) {
  if (type) appendCell(&tables(comp).syntaxTypes, newCell(comp, type));
}

ListCell* macroSyntaxTypes(Compilation& comp) { return tables(comp).syntaxTypes; }

TypeNode* macroInstanceType(Compilation& comp, const TokenValue& macroRef, TypeNode* syntax) {
  if (macroRef.number == kMacroTextualConvention) {
    if (!syntax) reportMessageAt(comp, ZELC0490, macroRef.pos, macroRef.text);
    return syntax;
  }
  reportMessageAt(comp, ZELC0320, macroRef.pos, macroRef.text);
  return newAnyType(comp, macroRef, nullptr, nullptr);
}

ValueAssignment* newMacroValueAssignment(Compilation& comp, const TokenValue& nameToken,
                                         const TokenValue& macroRef, TypeNode* syntax, ValueNode* value) {
  if (!value) return nullptr;
  uint8_t kind = kTypeObjectIdentifier;
  switch (macroRef.number) {
    case kMacroObjectType:
      if (!syntax) {
        reportMessageAt(comp, ZELC0490, macroRef.pos, macroRef.text);
        return nullptr;
      }
      addMacroSyntaxType(comp, syntax);
      break;
    case kMacroObjectIdentifier:
      break;
    case kMacroTrap:
      kind = kTypeInteger;
      break;
    default:
      reportMessageAt(comp, ZELC0320, macroRef.pos, macroRef.text);
      if (value->kind == kValueNumber) {
        kind = kTypeInteger;
      } else if (value->kind != kValueObjectIdentifier && value->kind != kValueList) {
        reportMessageAt(comp, ZELC0321, value->pos, macroRef.text);
        return nullptr;
      }
      break;
  }
  return newValueAssignment(comp, nameToken, newBuiltinType(comp, macroRef, kind, nullptr), value);
}

const TokenValue& filteredTokenValue(Compilation& comp) { return filterState(comp).value; }

namespace {

int nextFilteredToken(Compilation& comp, Filter& filter) {
  for (;;) {
    TokenValue value;
    int code = nextToken(comp, value);
    const bool afterMacroEnd = filter.endModuleAtEof;
    filter.endModuleAtEof = false;
    if (code == TK_EOF && afterMacroEnd && moduleBodyOpen(comp)) {
      reportMessageAt(comp, ZELC0322, filter.macroEnd.pos, filter.macroName.text,
                      comp.tree.currentModule->nameToken.text);
      pushBackToken(comp, code, value);
      value = filter.macroEnd;
      filter.moduleOpen = false;
      return deliver(filter, TK_END, value);
    }
    // The macro named after MACRO "::=" is defined as that one, not used.
    const bool macroSubstance = filter.mode == kAfterMacroAssign;
    switch (filter.mode) {
      case kAfterMacro:
        filter.mode = code == TK_ASSIGN ? kAfterMacroAssign : kNormal;
        break;
      case kAfterMacroAssign:
        filter.mode = kNormal;
        if (code == TK_BEGIN) {
          // A module whose text stops right after a macro's END (RFC 1215
          // as published) is ended there, with a warning, instead of
          // failing for the missing END of its own.
          if (skipMacroBody(comp) && filter.moduleOpen && moduleBodyOpen(comp)) {
            filter.endModuleAtEof = true;
            filter.macroEnd = currentTokenValue(comp);
          }
          return deliver(filter, TK_MACRO_BODY, value);
        }
        break;
      case kDropClauses:
        if (code == TK_EOF || code == TK_END) {
          filter.mode = kNormal;
          break;
        }
        if (filter.depth == 0) {
          if (filter.wantSyntax && isWord(code, value, "SYNTAX")) {
            filter.mode = filter.valueInstance ? kSyntaxType : kNormal;
            return deliver(filter, TK_MACRO_SYNTAX, value);
          }
          if (filter.valueInstance && code == TK_ASSIGN) {
            filter.mode = kNormal;
            break;
          }
          if (!filter.valueInstance && code == TK_TYPEREFERENCE && peekCode(comp) == TK_ASSIGN) {
            filter.mode = kNormal;
            break;
          }
        }
        track(code, &filter.depth);
        continue;
      case kSyntaxType:
        if (code == TK_EOF || code == TK_END || (filter.depth == 0 && code == TK_ASSIGN)) {
          filter.mode = kNormal;
          break;
        }
        if (filter.depth == 0 && ((code == TK_TYPEREFERENCE && endsType(filter.previous)) ||
                                  code == TK_CSTRING)) {
          // The next clause: the type is complete.
          filter.mode = kDropClauses;
          filter.wantSyntax = false;
          continue;
        }
        track(code, &filter.depth);
        break;
      case kNormal:
        break;
    }
    // Tokens that reach the parser.
    if (code == TK_TYPEREFERENCE) {
      if (filter.previous == TK_TYPEREFERENCE && isWord(code, value, "MACRO")) {
        filter.macroName = filter.value;
        filter.mode = kAfterMacro;
        return deliver(filter, TK_MACRO, value);
      }
      if (isWord(code, value, "BITS") && peekCode(comp) == TK_LBRACE) return deliver(filter, TK_BITS, value);
      MacroUse use;
      if (filter.mode == kNormal && !macroSubstance &&
          (filter.previous == TK_LCIDENT || filter.previous == TK_ASSIGN) &&
          knownMacro(comp, value.text, &use)) {
        startInstance(comp, use);
        value.number = use;
        return deliver(filter, TK_MACRO_REF, value);
      }
    }
    if (code == TK_BEGIN && filter.previous == TK_ASSIGN) filter.moduleOpen = true;
    if (code == TK_END) filter.moduleOpen = false;
    return deliver(filter, code, value);
  }
}

}  // namespace

int nextFilteredToken(Compilation& comp) { return nextFilteredToken(comp, filterState(comp)); }

int nextFilteredToken(Compilation& comp, TokenValue& value) {
  Filter& filter = filterState(comp);
  int code = nextFilteredToken(comp, filter);
  value = filter.value;
  return code;
}
