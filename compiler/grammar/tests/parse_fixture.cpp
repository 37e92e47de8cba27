#include "parse_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "grammar/parser.h"

ParseRun::ParseRun(const std::string& source, ParseOptions options) : source_(source) {
  resetSettings(comp);
  comp.settings.zeld = options.zeld ? 1 : 0;
  comp.settings.warningLevel = options.warningLevel;
  in_ = source_.empty() ? std::tmpfile() : fmemopen(source_.data(), source_.size(), "r");
  listing_ = open_memstream(&buffer_, &size_);
  comp.streams.input = in_;
  comp.streams.listing = listing_;
  lexerReset(comp, in_, false);
  resetPushBack(comp);
  resetTree(comp);
  resetDiagnostics(comp);
  result_ = parseInput(comp);
}

ParseRun::~ParseRun() {
  comp.streams.listing = nullptr;
  comp.streams.input = nullptr;
  lexerReset(comp, nullptr, false);
  if (in_) std::fclose(in_);
  if (listing_) std::fclose(listing_);
  std::free(buffer_);
}

std::vector<std::string> ParseRun::messages() {
  std::fflush(listing_);
  std::vector<std::string> lines;
  std::string text(buffer_, size_);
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
