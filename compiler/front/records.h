// Record codes and sizes of the metatable records the syntax-tree builders
// make (head records of assignments and the records of literal values),
// taken from the shared metatable definitions.
#pragma once

#include <cstdint>

#include "common/metatable.h"

namespace frontrec {
using namespace zel::meta;
constexpr uint8_t sizeOf(uint8_t code) { return recordInfo(code).size; }
constexpr uint8_t TYPE_HEAD_SIZE = sizeOf(TYPE_HEAD);
constexpr uint8_t TABLE_HEAD_SIZE = sizeOf(TABLE_HEAD);
constexpr uint8_t VALUE_HEAD_SIZE = sizeOf(VALUE_HEAD);
constexpr uint8_t INTEGER_VALUE_SIZE = sizeOf(INTEGER_VALUE);
constexpr uint8_t BOOLEAN_VALUE_SIZE = sizeOf(BOOLEAN_VALUE);
constexpr uint8_t NULL_VALUE_SIZE = sizeOf(NULL_VALUE);
constexpr uint8_t CHARACTER_STRING_VALUE_SIZE = sizeOf(CHARACTER_STRING_VALUE);
constexpr uint8_t CHOICE_VALUE_SIZE = sizeOf(CHOICE_VALUE);
constexpr uint8_t TYPED_VALUE_SIZE = sizeOf(TYPED_VALUE);
constexpr uint8_t UNSUPPORTED_VALUE_SIZE = sizeOf(UNSUPPORTED_VALUE);
static_assert(TYPE_HEAD_SIZE == 4 && VALUE_HEAD_SIZE == 8 && TABLE_HEAD_SIZE == 6);
static_assert(INTEGER_VALUE_SIZE == 8 && BOOLEAN_VALUE_SIZE == 2 && NULL_VALUE_SIZE == 1);
static_assert(CHARACTER_STRING_VALUE_SIZE == 4 && CHOICE_VALUE_SIZE == 4 &&
              TYPED_VALUE_SIZE == 6 && UNSUPPORTED_VALUE_SIZE == 1);
}  // namespace frontrec
