// Layout of the entries that follow a module's metatable in a module file,
// shared by the translator (which writes them) and the runtime loader (which
// reads them). All fields are 16-bit little-endian.
//
//   entry    size  offset  field
//   index       2       0  metatable offset of a head record
//   import     12       0  symbol-table offset of the module name
//                       2  symbol-table offset of the symbol name
//                       4  8 bytes the resolver fills in memory; written 0
//   export      4       0  symbol-table offset of the exported name
//                       2  metatable offset of its head record
#pragma once

#include <cstddef>

namespace zel::modfile {

constexpr size_t kIndexEntrySize = 2;

constexpr size_t kImportEntrySize = 12;
constexpr size_t kImportModuleName = 0;
constexpr size_t kImportSymbolName = 2;
constexpr size_t kImportResolved = 4;  // up to the end of the entry

constexpr size_t kExportEntrySize = 4;
constexpr size_t kExportName = 0;
constexpr size_t kExportOffset = 2;

// The writer puts the fields down in offset order without gaps.
static_assert(kImportSymbolName == kImportModuleName + 2 && kImportResolved == kImportSymbolName + 2 &&
              kImportResolved < kImportEntrySize);
static_assert(kExportOffset == kExportName + 2 && kExportEntrySize == kExportOffset + 2);

}  // namespace zel::modfile
