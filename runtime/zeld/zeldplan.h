// ZELD decode plans: a type's metatable records compiled once into a graph
// that ZELdeczeld follows without re-reading and re-dispatching the records
// for every element of a stream.
//
// A ZELD stream is consumed as it is read, so the plan path cannot run the
// record walk again after a failure. It declines element by element
// instead: before it reads anything for an element it checks that the
// element's prefix and contents lie in the buffer and pass their tests (and
// that no decode exit is set and the walk's depth limit is not near); when
// they do not, the record walk decodes that element from the same state,
// and the plan goes on with the next one. What the plan path does itself it
// does as the walk does: the same structures with the same fields, the same
// error report, the same reads in the same order.
#pragma once

#include <cstdint>

#include "zeld/zelddec.h"

namespace zel::zeld {

// Decodes the type at `offset` of `module` as decodeType does, by the
// type's plan (the walk decodes whatever the plan leaves to it).
int planDecode(Call& c, moddef* module, uint16_t offset, zelstruct** out);

// Turns decode plans off (false) or on for the calling thread; for tests
// that compare the plan path with the record walk. On by default.
void usePlans(bool on);

// Constructed elements (and untagged NULLs) that the plan path decoded
// itself on the calling thread so far, for tests that must know the plan
// path was taken (primitive components are not counted: they are the hot
// path).
uint64_t planElements();

}  // namespace zel::zeld
