// Limits and extra result codes shared by the BER units of the runtime.
//
// The stream codecs and the tree walkers recurse once per nesting level. A
// hostile stream (or a recursive type that consumes nothing) must not be
// able to overflow the C stack, so every walker counts its depth and answers
// with a result code when the limit is passed.
#pragma once

#include "zeled.h"

namespace zel::ber {

// Deepest nesting of structures that ZELdecber builds and ZELencber writes
// (the root is level 1). Real data stays far below: a certificate nests about
// ten levels.
inline constexpr int kMaxNesting = 256;

// Deepest chain of metatable handlers that ZELencode and ZELdecode run. One
// level of the tree costs at most a few handlers (component, reference, type
// head, tag, type), so this admits every tree of kMaxNesting levels while a
// type that refers to itself without consuming anything stops early.
inline constexpr int kMaxHandlerDepth = 4 * kMaxNesting;

// ZELdecber results beyond 0..-4.
inline constexpr int kDecberTooDeep = ZEL_DECBER_TOO_DEEP;     // nesting deeper than kMaxNesting
inline constexpr int kDecberMalformed = ZEL_DECBER_MALFORMED;  // tag number or length beyond the
                                              // signed 32-bit range, or a child
                                              // that overruns its parent's length

// ZELencber results beyond 0..-7.
inline constexpr int kEncberBadClass = ZEL_ENCBER_BAD_CLASS;   // tagclass above 3: BER has no bits for it
inline constexpr int kEncberTooDeep = ZEL_ENCBER_TOO_DEEP;     // nesting deeper than kMaxNesting

// ZELencode result beyond 0..-15.
inline constexpr int kEncodeTooDeep = ZEL_ENCODE_TOO_DEEP;     // handler chain deeper than kMaxHandlerDepth

// ZELdecode result beyond 0..-5.
inline constexpr int kDecodeTooDeep = ZEL_DECODE_TOO_DEEP;     // handler chain deeper than kMaxHandlerDepth

}  // namespace zel::ber
