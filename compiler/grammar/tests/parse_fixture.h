// A parse of an in-memory source with the listing captured, and lookups
// into the tree it built.
#pragma once

#include <string>
#include <vector>

#include "front/tests/memory_run.h"
#include "front/tree.h"
#include "grammar/parser.h"

struct ParseOptions {
  bool zeld = false;
  int warningLevel = 3;
};

class ParseRun : public MemoryRun {
 public:
  explicit ParseRun(const std::string& source, ParseOptions options = {})
      : MemoryRun(source, RunOptions{false, options.zeld, options.warningLevel}), result_(parseInput(comp)) {}

  int result() const { return result_; }
  // The message lines of the listing, each without its trailing newline.
  std::vector<std::string> messages();

 private:
  int result_;
};

// The module called `name` (GLOBAL-MODULE for the global one), or null.
ModuleNode* findModule(Compilation& comp, const char* name);
// The type / value / table assignment called `name` in `module`, or null.
TypeAssignment* findType(ModuleNode* module, const char* name);
ValueAssignment* findValue(ModuleNode* module, const char* name);
TableAssignment* findTable(ModuleNode* module, const char* name);
size_t listLength(const ListCell* list);
template <class T>
T* item(const ListCell* list, size_t index) {
  for (; list && index; --index) list = list->next;
  return list ? static_cast<T*>(list->item) : nullptr;
}
// The text of a name token (empty when null).
std::string nameOf(const TokenValue& token);
