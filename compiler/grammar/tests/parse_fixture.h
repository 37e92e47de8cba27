// A parse of an in-memory source with the listing captured, and lookups
// into the tree it built.
#pragma once

#include <string>
#include <vector>

#include "front/compilation.h"
#include "front/tree.h"

struct ParseOptions {
  bool zeld = false;
  int warningLevel = 3;
};

class ParseRun {
 public:
  explicit ParseRun(const std::string& source, ParseOptions options = {});
  ~ParseRun();
  ParseRun(const ParseRun&) = delete;
  ParseRun& operator=(const ParseRun&) = delete;

  // The compilation the run works on.
  Compilation comp;

  int result() const { return result_; }
  // The message lines of the listing, each without its trailing newline.
  std::vector<std::string> messages();

 private:
  std::string source_;
  FILE* in_ = nullptr;
  FILE* listing_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
  int result_ = -1;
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
