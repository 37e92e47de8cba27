// The compilation object.
#include "front/compilation.h"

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
