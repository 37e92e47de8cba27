// Limits and extra result codes of the ZELD stream codec.
//
// Both directions recurse once per nesting level: the encoder per level of
// the tree it writes, the decoder per metatable handler it runs. A hostile
// tree (a cycle of child pointers), a damaged stream or a recursive type that
// consumes nothing must not overflow the C stack, so both count their depth
// and answer with a result code when the limit is passed.
#pragma once

#include "zeled.h"

namespace zel::zeld {

// Smallest buffers the two calls accept.
inline constexpr unsigned kMinEncodeBuffer = ZEL_MIN_ZELD_ENCODE_BUFFER;
inline constexpr unsigned kMinDecodeBuffer = ZEL_MIN_ZELD_DECODE_BUFFER;

// Deepest tree that ZELenczeld writes (the root is level 1).
inline constexpr int kMaxNesting = 256;

// Deepest chain of record handlers that ZELdeczeld runs. One tree level costs
// a few handlers (component, reference, type head, tag, type), so this admits
// every tree of kMaxNesting levels.
inline constexpr int kMaxHandlerDepth = 4 * kMaxNesting;

// ZELenczeld result beyond 0..-13: the tree is nested deeper than kMaxNesting.
inline constexpr int kEncodeTooDeep = ZEL_ENCZELD_TOO_DEEP;

// ZELdeczeld result beyond 0..-16: the handler chain is deeper than
// kMaxHandlerDepth (a type that refers to itself without consuming octets,
// or data nested deeper than the limit).
inline constexpr int kDecodeTooDeep = ZEL_DECZELD_TOO_DEEP;

}  // namespace zel::zeld
