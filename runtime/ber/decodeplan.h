// Decode plans: a type's metatable records compiled into a graph that
// ZELdecode can follow without re-reading and re-dispatching the records for
// every structure of a tree.
//
// The plan path gives exactly the matches of the record walk, or declines:
// on anything it does not take on (a decode exit, references into other
// modules, a failure of any kind, whose error report only the walk makes)
// the walk runs from the start. The walk makes the same writes in the same
// order, so it writes again, with the same values, every name, module name
// and tree array slot that the plan path wrote; base types are restored
// first wherever the walk could read one before writing it (see needsUndo()
// in decodeplan.cpp).
#pragma once

#include <cstdint>

#include "zeled.h"

namespace zel::ber {

// Matches `root` against the type at `offset` of `module` by its plan.
// 0 when it matched; any other value means that the caller must run the
// record walk, which then gives what it gives on the untouched tree.
int planDecode(moddef* module, uint16_t offset, zelstruct* root, zelstruct** treearray, zelenv* env);

// Constraint step of the record walk for a plan: tests the CONSTRAINT group
// at `offset` against `z`, as the walk does after a matched type, with the
// handler depth `depth`. 0 when it passes or is not tested, else the walk's
// nonzero result (-5, -2, ...).
int walkConstraint(moddef* module, uint16_t offset, zelstruct* z, zelstruct** treearray, zelenv* env, int depth);

// Turns decode plans off (false) or on for the calling thread; for tests
// that compare the plan path with the record walk. On by default.
void usePlans(bool on);

}  // namespace zel::ber
