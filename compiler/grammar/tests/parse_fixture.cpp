/*
 * Turns a finished parse into values that tests can compare: the listing is split into lines, and
 * modules and assignments are found by walking the tree's linked lists and comparing names. A
 * missing name and a null module both give null, so findModule can be passed straight into the
 * assignment lookups.
 */
#include "parse_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "grammar/parser.h"

// A trailing newline adds no empty entry, but a blank line inside stays: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> ParseRun::messages() {
  std::vector<std::string> lines;
  std::string text = listing();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

ModuleNode* findModule(Compilation& comp, const char* name) {
  for (ListCell* c = comp.tree.modules; c; c = c->next) {
    auto* m = static_cast<ModuleNode*>(c->item);
    if (m->nameToken.text && std::strcmp(m->nameToken.text, name) == 0) return m;
  }
  return nullptr;
}

namespace {
// T needs a nameToken; entries with null text are skipped before strcmp, and the first match wins.
template <class T>
T* findIn(ListCell* list, const char* name) {
  for (; list; list = list->next) {
    auto* a = static_cast<T*>(list->item);
    if (a->nameToken.text && std::strcmp(a->nameToken.text, name) == 0) return a;
  }
  return nullptr;
}
}  // namespace

TypeAssignment* findType(ModuleNode* m, const char* name) {
  return m ? findIn<TypeAssignment>(m->types, name) : nullptr;
}
ValueAssignment* findValue(ModuleNode* m, const char* name) {
  return m ? findIn<ValueAssignment>(m->values, name) : nullptr;
}
TableAssignment* findTable(ModuleNode* m, const char* name) {
  return m ? findIn<TableAssignment>(m->tables, name) : nullptr;
}

size_t listLength(const ListCell* list) {
  size_t n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

std::string nameOf(const TokenValue& token) { return token.text ? token.text : ""; }
