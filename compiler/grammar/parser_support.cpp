// Helpers of the parser's actions: skipping to the next assignment after a
// syntax error, and the stack-overflow report.
#include "grammar/parser_support.h"

#include <cstdio>
#include <unordered_map>

#include "front/arena.h"
#include "front/compilation.h"
#include "front/tree.h"

#include "front/diag.h"
#include "front/lexer.h"
#include "grammar/macros.h"

void skipToNextAssignment(Compilation& comp) {
  int code = nextFilteredToken(comp);
  for (;;) {
    if (code == TK_EOF || code == TK_END) {
      pushBackToken(comp, code, filteredTokenValue(comp));
      return;
    }
    if (code != TK_TYPEREFERENCE) {
      code = nextFilteredToken(comp);
      continue;
    }
    TokenValue name = filteredTokenValue(comp);
    int following = nextFilteredToken(comp);
    if (following == TK_ASSIGN) {
      // Last pushed comes first: the name, then its "::=".
      pushBackToken(comp, following, filteredTokenValue(comp));
      pushBackToken(comp, code, name);
      return;
    }
    // The name is dropped. The token after it is dropped too unless it can
    // itself end the skip (end of input, END, another type reference).
    if (following == TK_EOF || following == TK_END || following == TK_TYPEREFERENCE) {
      code = following;
    } else {
      code = nextFilteredToken(comp);
    }
  }
}

void reportParserStackOverflow(Compilation& comp) {
  char text[64];
  std::snprintf(text, sizeof text, "YACC stack overflow; increase YYMAXDEPTH above %u",
                kParserStackLimit);
  reportSyntaxError(comp, text);
}

namespace {
struct ConstraintSeries : CompilationPart {
  // Later constraints of each series, keyed by the list the type keeps.
  std::unordered_map<const ListCell*, ListCell*> pending;
  ListCell* checked = nullptr;
};

ConstraintSeries& series(Compilation& comp) { return comp.part<ConstraintSeries>(PartId::kConstraintSeries); }
}  // namespace

ListCell* startConstraintSeries(Compilation& comp, ListCell* first, ListCell* later) {
  if (!later) return first;
  auto& pendingSeries = series(comp).pending;
  while (!first && later) {
    first = static_cast<ListCell*>(later->item);
    later = later->next;
  }
  if (first && later) pendingSeries[first] = later;
  return first;
}

void constrainTypeInSeries(Compilation& comp, TypeNode* type, ListCell* constraints) {
  constrainType(type, constraints);
  if (!constraints) return;
  ConstraintSeries& s = series(comp);
  auto& pendingSeries = s.pending;
  if (pendingSeries.empty()) return;
  auto it = pendingSeries.find(constraints);
  if (it == pendingSeries.end()) return;
  if (type) {
    for (ListCell* c = it->second; c; c = c->next) {
      auto* entry = arenaNew<SeriesConstraint>(comp);
      entry->type = type;
      entry->constraints = static_cast<ListCell*>(c->item);
      appendCell(&s.checked, newCell(comp, entry));
    }
  }
  pendingSeries.erase(it);
}

ListCell* seriesConstraints(Compilation& comp) { return series(comp).checked; }
