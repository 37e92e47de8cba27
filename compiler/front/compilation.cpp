// The compilation object and the current compilation of each thread.
#include "front/compilation.h"

namespace compilation_detail {

thread_local constinit Compilation* current = nullptr;

Compilation& threadDefault() {
  thread_local Compilation compilation;
  current = &compilation;
  return compilation;
}

}  // namespace compilation_detail

Compilation::~Compilation() {
  // The parts index the tree by pointers into the arena: drop them first.
  for (auto& part : parts_) part.reset();
  arenaRelease(arena);
}

void Compilation::resetRunState() {
  counts = {0, 0, 0};
  tree = {nullptr, nullptr, nullptr, nullptr};
  abortCode = 0;
  for (auto& part : parts_) part.reset();
}
