// The public header spells some shared constants again for C users: the
// version line and the base type codes. This file holds no code; it makes the
// build fail when those copies drift from common/constants.h and from the
// record table of common/metatable.h.
#include <string_view>

#include "common/constants.h"
#include "common/metatable.h"
#include "zeled.h"

namespace {

using namespace zel::meta;

static_assert(std::string_view(ZEL_VERSION_STRING) == zel::kVersionLine);

// zelstruct.basetype, ZELbasetype and ZELtypestr use the shared codes (the
// two enums are of different types, so they are compared as numbers).
constexpr bool same(int publicCode, int sharedCode) { return publicCode == sharedCode; }
static_assert(same(ZEL_BT_UNKNOWN, BT_UNKNOWN));
static_assert(same(ZEL_BT_INTEGER, BT_INTEGER));
static_assert(same(ZEL_BT_CHOICE, BT_CHOICE));
static_assert(same(ZEL_BT_BOOLEAN, BT_BOOLEAN));
static_assert(same(ZEL_BT_NULL, BT_NULL));
static_assert(same(ZEL_BT_BIT_STRING, BT_BIT_STRING));
static_assert(same(ZEL_BT_OCTET_STRING, BT_OCTET_STRING));
static_assert(same(ZEL_BT_SEQUENCE, BT_SEQUENCE));
static_assert(same(ZEL_BT_SEQUENCE_OF, BT_SEQUENCE_OF));
static_assert(same(ZEL_BT_SET, BT_SET));
static_assert(same(ZEL_BT_SET_OF, BT_SET_OF));
static_assert(same(ZEL_BT_ANY, BT_ANY));
static_assert(same(ZEL_BT_OBJECT_IDENTIFIER, BT_OBJECT_IDENTIFIER));
static_assert(same(ZEL_BT_REAL, BT_REAL));
static_assert(same(ZEL_BT_ENUMERATED, BT_ENUMERATED));
static_assert(same(ZEL_BT_STRING, BT_STRING));
static_assert(same(ZEL_BT_ANY_TABLE, BT_ANY_TABLE));
static_assert(same(ZEL_BT_EXPLICIT_TAG, BT_EXPLICIT_TAG));
static_assert(ZEL_BT_EXPLICIT_TAG + 1 == kBaseTypeCount);

// A metatable byte is one mtok. Reference fields hold metatable offsets, as
// index entries (tbldex) and moddef.tblsize do: all three are 16 bits wide.
static_assert(sizeof(mtok) == 1);
static_assert(recordInfo(COMPONENT).fields[0].kind == FieldKind::Reference &&
              recordInfo(COMPONENT).fields[0].width == sizeof(tbldex) &&
              sizeof(moddef::tblsize) == sizeof(tbldex) && kMaxMetatableSize == 0xFFFF);

}  // namespace
