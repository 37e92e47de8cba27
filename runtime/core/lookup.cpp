// Lookup of types, values and tables by name, and the base-type walk.
#include <cstring>

#include "common/records.h"
#include "core/internal.h"

namespace zel {
namespace {

// Byte-wise unsigned comparison, as the index is sorted.
int compareNames(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// Binary search of the index for `name`; the matched entry must be a head
// record of code `wanted`.
int findHead(const moddef* mod, const char* name, unsigned short* offset, int wanted) {
    if (mod == nullptr || name == nullptr || offset == nullptr) return ZEL_FIND_ABSENT;
    int lo = 0;
    int hi = mod->numtypes - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        const mtok* rec = mod->metatbl + mod->typeidx[mid];
        int cmp = compareNames(name, nameAt(mod, meta::head::name(rec)));
        if (cmp == 0) {
            if (rec[0] != wanted) return ZEL_FIND_ABSENT;
            *offset = mod->typeidx[mid];
            return 0;
        }
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return ZEL_FIND_ABSENT;
}

// What baseTypeOf gives for a code that the walk does not stop at as a type.
constexpr int kNotAType = -1;

// Base type of a type record code; kNotAType for a code that the walk does not
// stop at as a type.
int baseTypeOf(int code) {
    switch (code) {
        case meta::INTEGER: return meta::BT_INTEGER;
        case meta::CHOICE: return meta::BT_CHOICE;
        case meta::BOOLEAN: return meta::BT_BOOLEAN;
        case meta::NULL_TYPE: return meta::BT_NULL;
        case meta::BIT_STRING: return meta::BT_BIT_STRING;
        case meta::OCTET_STRING: return meta::BT_OCTET_STRING;
        case meta::SEQUENCE: return meta::BT_SEQUENCE;
        case meta::SEQUENCE_OF: return meta::BT_SEQUENCE_OF;
        case meta::SET: return meta::BT_SET;
        case meta::SET_OF: return meta::BT_SET_OF;
        case meta::ANY:
        case meta::ANY_DEFINED_BY: return meta::BT_ANY;
        case meta::OBJECT_IDENTIFIER: return meta::BT_OBJECT_IDENTIFIER;
        case meta::REAL: return meta::BT_REAL;
        case meta::ENUMERATED: return meta::BT_ENUMERATED;
        case meta::CharacterString: return meta::BT_STRING;
        default: return kNotAType;
    }
}

// A walk longer than this has gone round a cycle of references (a chain of
// distinct records is far shorter).
constexpr long kMaxWalkSteps = 1L << 22;

}  // namespace

const berimp* findImportFor(const moddef* mod, const mtok* extRef) {
    unsigned modName = meta::externalRef::module(extRef);
    unsigned symName = meta::externalRef::symbol(extRef);
    for (int i = 0; i < mod->numimps; ++i)
        if (mod->imports[i].modname == modName && mod->imports[i].symname == symName) return &mod->imports[i];
    return nullptr;
}

bool localRefTarget(const moddef* mod, unsigned refOffset, int wanted, uint16_t* target) {
    const mtok* rec = recordAt(mod, refOffset);
    if (rec == nullptr) return false;
    uint16_t to = meta::localRef::target(rec);
    if (to == 0) {
        // Offset 0 is also where the first assignment's head record stands.
        mtok code = mod->metatbl[0];
        bool head = code == meta::TYPE_HEAD || code == meta::VALUE_HEAD || code == meta::TABLE_HEAD;
        if (!head || (wanted != 0 && code != wanted)) return false;
    }
    *target = to;
    return true;
}

}  // namespace zel

using namespace zel;

extern "C" {

ZELEXPORT int ZELfindtype(moddef* module, const char* name, unsigned short* offset) {
    return findHead(module, name, offset, meta::TYPE_HEAD);
}

ZELEXPORT int ZELfindval(moddef* module, const char* name, unsigned short* offset) {
    return findHead(module, name, offset, meta::VALUE_HEAD);
}

ZELEXPORT int ZELfindtbl(moddef* module, const char* name, unsigned short* offset) {
    return findHead(module, name, offset, meta::TABLE_HEAD);
}

// Walks tags, heads, local references and selections, and resolved external
// references into other modules, to the record that fixes the base type.
// Returns 0 (found), ZEL_BASETYPE_NONE (a record that is not part of a type;
// also a cycle of references or an offset at the end of the metatable) or
// ZEL_BASETYPE_UNRESOLVED (unresolved external reference, or a
// LOCAL_REFERENCE the compiler did not resolve).
ZELEXPORT int ZELbasetype(moddef** module, unsigned short* offset, unsigned char* basetype) {
    if (module == nullptr || *module == nullptr || offset == nullptr || basetype == nullptr) return ZEL_BASETYPE_NONE;
    moddef* mod = *module;
    unsigned off = *offset;
    int result = ZEL_BASETYPE_NONE;
    *basetype = meta::BT_UNKNOWN;
    for (long steps = 0; steps < kMaxWalkSteps; ++steps) {
        const mtok* rec = recordAt(mod, off);
        if (rec == nullptr) break;
        int code = rec[0];
        if (code == meta::IMPLICIT_TAG || code == meta::EXPLICIT_TAG) {
            off += meta::recordInfo(meta::IMPLICIT_TAG).size;
        } else if (code == meta::TYPE_HEAD) {
            off += meta::recordInfo(meta::TYPE_HEAD).size;
        } else if (code == meta::LOCAL_REFERENCE) {
            uint16_t to = 0;
            if (!localRefTarget(mod, off, meta::TYPE_HEAD, &to)) {
                result = ZEL_BASETYPE_UNRESOLVED;
                break;
            }
            off = to;
        } else if (code == meta::SELECTION) {
            off = meta::selection::target(rec);
        } else if (code == meta::EXTERNAL_REFERENCE) {
            const berimp* imp = findImportFor(mod, rec);
            if (imp == nullptr || imp->module == nullptr) {
                result = ZEL_BASETYPE_UNRESOLVED;
                break;
            }
            mod = imp->module;
            off = imp->offset;
        } else {
            int bt = baseTypeOf(code);
            if (bt != kNotAType) {
                *basetype = static_cast<unsigned char>(bt);
                result = 0;
            }
            break;
        }
    }
    *module = mod;
    *offset = static_cast<unsigned short>(off);
    return result;
}

}  // extern "C"
