// Output of zeldump: a decoded element as ASN.1 value notation or as JSON,
// and a structure dump of a BER element without a type.
#pragma once

#include <zeled.hpp>

#include <cstdint>
#include <cstdio>

namespace zeldump {

// The value of a matched tree in ASN.1 value notation, components named.
void print_value(FILE* out, zel::Node root);

// The value of a matched tree as one line of JSON: SEQUENCE and SET as
// objects (a name met again in the same object gets "#2", "#3", ...), lists
// as arrays, INTEGER as a number, BOOLEAN and NULL as such, OBJECT
// IDENTIFIER as dotted text, character strings as text, other strings and
// open types as hexadecimal text.
void print_json(FILE* out, zel::Node root);

// One line per element: offset, header length, contents length, tag indented
// by depth, and the contents of a primitive element in hex and, where
// printable, as text. `base` is the element's offset in the stream.
void print_structure(FILE* out, zel::Node root, uint64_t base);

}  // namespace zeldump
