// Pieces shared by the three record walkers of the library: ZELencode
// (contents to tree, ber/encode.cpp), ZELdecode (tree to contents,
// ber/decode.cpp, and its compiled plans, ber/decodeplan.cpp) and the ZELD
// decoder's handlers (zeld/zeldhandlers.cpp).
//
// Each walker keeps its own context, since what it carries besides the
// common fields differs (the structure to match, the presence-test mode, the
// public encode context); the rules below read only the common fields:
//   pending (or pendingtag)  IMPLICIT_TAG record for the next type, or null
//   name, modname            the element's names, set by the first named record
//   module                   whose metatable is walked
#pragma once

#include <cstdint>

#include "common/records.h"
#include "core/internal.h"
#include "zeled.h"

namespace zel::walk {

// The fields every walk context shares (the decoders' contexts start with them).
struct Context {
    const mtok* pending;  // IMPLICIT_TAG record for the next type, or null
    char* name;
    char* modname;
    moddef* module;       // whose metatable is walked
};

// A named record names the element and its module when nothing did yet.
template <class Ctx>
inline void setNames(Ctx* ctx, const mtok* rec) {
    if (ctx->name == nullptr) ctx->name = const_cast<char*>(nameAt(ctx->module, meta::nameOf(rec)));
    if (ctx->modname == nullptr) ctx->modname = ctx->module->modname;
}

template <class Ctx>
inline void clearNames(Ctx* ctx) {
    ctx->name = nullptr;
    ctx->modname = nullptr;
}

// The tree array slot of the structure matched to (or made for) the record
// at `at`: slots are kept for the records of the tree array's own module.
inline void keepSlot(zelstruct** treearray, const moddef* top, const moddef* module, unsigned at, zelstruct* z) {
    if (treearray != nullptr && module == top && at < top->tblsize) treearray[at] = z;
}

// The position after the ANY table reference that follows ANY DEFINED BY and
// EXTERNAL, when one stands at `off`.
inline uint16_t pastTableRef(const moddef* module, uint16_t off) {
    const mtok* r = recordAt(module, off);
    if (r == nullptr) return off;
    if (r[0] == meta::LOCAL_REFERENCE) return meta::after<meta::LOCAL_REFERENCE>(off);
    if (r[0] == meta::EXTERNAL_REFERENCE) return meta::after<meta::EXTERNAL_REFERENCE>(off);
    return off;
}

// The result for an implicit tag on a CHOICE or an ANY, which have no tag of
// their own: the walker's code `whenExplicit` in a module of explicit default
// tagging, else `misplaced`.
inline int taggedOpen(const moddef* module, int whenExplicit, int misplaced) {
    return module->deftag == ZEL_EXPLICIT ? whenExplicit : misplaced;
}

// UNIVERSAL tag numbers of SEQUENCE and SEQUENCE OF, and of SET and SET OF.
inline constexpr int32_t kUniversalSequence = meta::UNIVERSAL_SEQUENCE;
inline constexpr int32_t kUniversalSet = meta::UNIVERSAL_SET;

// ---------------------------------------------------------------------------
// Primitive types
// ---------------------------------------------------------------------------

// How a structure of a primitive type is matched: any primitive (Plain),
// one contents octet (Boolean), none (Null), or primitive or constructed
// from segments of the same tag (String).
enum class PrimKind : uint8_t { Plain, Boolean, Null, String };

// The values that the constraint tests know: an INTEGER's number, and the
// length of a BIT STRING, an OCTET STRING or a character string. The ZELD
// decoder has no BIT STRING and tests the others only.
enum class Tests : uint8_t { Ber, Zeld };

// Whether the constraint group after a type is tested on a structure of base
// type `bt`.
template <Tests T = Tests::Ber>
constexpr bool constraintTested(int bt) {
    if constexpr (T == Tests::Zeld) {
        if (bt == meta::BT_BIT_STRING) return false;
    }
    return bt == meta::BT_INTEGER || bt == meta::BT_BIT_STRING || bt == meta::BT_OCTET_STRING ||
           bt == meta::BT_STRING;
}

// One row per primitive type record (ORDER of the handler tables). The last
// two fields follow from the others and the record table.
struct PrimRule {
    meta::RecordCode code;
    int32_t universal;  // UNIVERSAL tag number; 0: the record's own (CharacterString)
    uint8_t basetype;
    PrimKind kind;
    bool zeld;          // the type has a ZELD form
    uint8_t size;       // the record size to move on; 0: the named numbers' end
    bool tested;        // its constraint group is tested (constraintTested, Tests::Ber)
};

constexpr PrimRule primRow(meta::RecordCode code, int32_t universal, uint8_t basetype, PrimKind kind, bool zeld) {
    const bool named = meta::detail::sameLayout(code, meta::INTEGER);  // INTEGER, BIT_STRING, ENUMERATED
    return {code, universal, basetype, kind, zeld, named ? uint8_t{0} : meta::kRecords[code].size,
            constraintTested(basetype)};
}

inline constexpr PrimRule kPrimRules[] = {
    //     code                   universal  basetype                    kind              zeld
    primRow(meta::INTEGER,           meta::UNIVERSAL_INTEGER,           meta::BT_INTEGER,           PrimKind::Plain,   true),
    primRow(meta::BOOLEAN,           meta::UNIVERSAL_BOOLEAN,           meta::BT_BOOLEAN,           PrimKind::Boolean, true),
    primRow(meta::NULL_TYPE,         meta::UNIVERSAL_NULL,              meta::BT_NULL,              PrimKind::Null,    true),
    primRow(meta::BIT_STRING,        meta::UNIVERSAL_BIT_STRING,        meta::BT_BIT_STRING,        PrimKind::String,  false),
    primRow(meta::OCTET_STRING,      meta::UNIVERSAL_OCTET_STRING,      meta::BT_OCTET_STRING,      PrimKind::String,  true),
    primRow(meta::OBJECT_IDENTIFIER, meta::UNIVERSAL_OBJECT_IDENTIFIER, meta::BT_OBJECT_IDENTIFIER, PrimKind::Plain,   false),
    primRow(meta::REAL,              meta::UNIVERSAL_REAL,              meta::BT_REAL,              PrimKind::Plain,   false),
    primRow(meta::ENUMERATED,        meta::UNIVERSAL_ENUMERATED,        meta::BT_ENUMERATED,        PrimKind::Plain,   true),
    primRow(meta::CharacterString,   0,                                 meta::BT_STRING,            PrimKind::String,  true),
};

// The rule of record code `code`, or null when it is no primitive type.
constexpr const PrimRule* primRule(unsigned code) {
    for (const PrimRule& r : kPrimRules)
        if (r.code == code) return &r;
    return nullptr;
}
// The rule of `Code`, known at compile time (the handlers' argument).
template <meta::RecordCode Code>
inline constexpr PrimRule prim = *primRule(Code);

// Every row is a record of fixed size; only CharacterString reads its tag
// from the record.
static_assert([] {
    for (const PrimRule& r : kPrimRules)
        if (meta::kRecords[r.code].variable || (r.universal == 0) != (r.code == meta::CharacterString)) return false;
    return true;
}());

// UNIVERSAL tag number of the type of `rec` under rule `r`.
inline int32_t universalOf(const PrimRule& r, const mtok* rec) {
    return r.universal != 0 ? r.universal : meta::characterString::universal(rec);
}

// The position after the records of the primitive type at `at`.
inline uint16_t pastPrimitive(const PrimRule& r, uint16_t at, const mtok* rec) {
    return r.size != 0 ? static_cast<uint16_t>(at + r.size) : meta::namedNumbers::end(rec);
}

// EXTERNAL (a CharacterString of UNIVERSAL 8) is followed by the reference to
// its ANY table.
inline bool hasTableRef(const PrimRule& r, const mtok* rec) {
    return r.code == meta::CharacterString && meta::characterString::universal(rec) == meta::UNIVERSAL_EXTERNAL;
}

// The form that a primitive type of kind `kind` asks of the structure `z`
// (and for BOOLEAN and NULL the contents length): Right, Wrong, or Segments
// for a constructed string, whose segments then decide.
enum class Form : uint8_t { Right, Wrong, Segments };
[[gnu::always_inline]] inline Form formOf(PrimKind kind, const zelstruct* z) {
    if (kind == PrimKind::Plain) [[likely]]
        return z->form != 0 ? Form::Wrong : Form::Right;
    if (kind == PrimKind::String) return z->form == 1 ? Form::Segments : z->form != 0 ? Form::Wrong : Form::Right;
    if (z->form != 0) return Form::Wrong;
    if (kind == PrimKind::Boolean && z->loc != 1) return Form::Wrong;
    if (kind == PrimKind::Null && z->loc != 0) return Form::Wrong;
    return Form::Right;
}

// The segments of a constructed string: every one, at every depth below
// `depth` up to `maxDepth`, is a UNIVERSAL `universal` structure, and
// `mark(s)` gives each the string's base type (false: stop).
template <class Mark>
bool segmentsMatch(zelstruct* z, int32_t universal, int depth, int maxDepth, Mark& mark) {
    if (depth > maxDepth) return false;
    for (zelstruct* s = z->child; s != nullptr; s = s->next) {
        if (s->tagclass != meta::CLASS_UNIVERSAL || s->tagnum != universal) return false;
        if (!mark(s)) return false;
        if (s->child != nullptr && !segmentsMatch(s, universal, depth + 1, maxDepth, mark)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------

struct Component {
    uint8_t code;    // COMPONENT, OPTIONAL_COMPONENT or DEFAULT_COMPONENT
    uint16_t first;  // first record of the component's type
    uint16_t end;    // past the component
};

// Reads the component record `comp` at `off`; false when something else
// stands there.
inline bool readComponent(const mtok* comp, uint16_t off, Component& g) {
    g.code = comp[0];
    switch (comp[0]) {
        case meta::COMPONENT:
        case meta::OPTIONAL_COMPONENT:
            g.first = meta::after<meta::COMPONENT>(off);
            g.end = meta::group::end(comp);
            return true;
        case meta::DEFAULT_COMPONENT:
            g.first = meta::after<meta::DEFAULT_COMPONENT>(off);
            g.end = meta::defaultComponent::end(comp);
            return true;
        default:
            return false;
    }
}

// The module and offset of the type that the EXTERNAL_REFERENCE `rec` of
// `module` leads to; null when its import is unresolved.
inline moddef* importedType(const moddef* module, const mtok* rec, uint16_t& offset) {
    const berimp* imp = findImportFor(module, rec);
    if (imp == nullptr || imp->module == nullptr) return nullptr;
    offset = imp->offset;
    return imp->module;
}

// The context `inner` of the type that the EXTERNAL_REFERENCE `rec` leads to,
// named by the reference, with its offset in `target`; false when the
// import is unresolved.
template <class Ctx>
inline bool enterImported(Ctx* ctx, const mtok* rec, Ctx& inner, uint16_t& target) {
    moddef* imported = importedType(ctx->module, rec, target);
    if (imported == nullptr) return false;
    setNames(ctx, rec);
    inner = *ctx;
    inner.module = imported;
    return true;
}

// ---------------------------------------------------------------------------
// Constraints
// ---------------------------------------------------------------------------

// Results of the constraint records' handlers and of the tests below; the
// handlers' negative results are their walker's own codes.
inline constexpr int kInside = 0;   // the value satisfies the constraint
inline constexpr int kOutside = 1;  // it does not

// VALUE_RANGE `rec` against the value of `z` (see Tests); `misplaced` (the
// walker's code) for a structure without a value that the range can test.
template <Tests T = Tests::Ber>
inline int valueRange(const mtok* rec, const zelstruct* z, int misplaced) {
    if (z == nullptr) return misplaced;
    const uint8_t flags = meta::valueRange::flags(rec);
    int64_t lo = (flags & meta::kNoLowerBound) ? INT32_MIN : static_cast<int64_t>(meta::valueRange::lower(rec));
    if (flags & meta::kLowerExcluded) ++lo;
    int64_t hi = (flags & meta::kNoUpperBound) ? INT32_MAX : static_cast<int64_t>(meta::valueRange::upper(rec));
    if (flags & meta::kUpperExcluded) --hi;
    int64_t v;
    switch (z->basetype) {
        case meta::BT_INTEGER:
            if (z->contents == nullptr) return misplaced;
            v = integerContents(z);
            // Beyond 32 bits: inside only where that side has no bound.
            if (v == INT64_MIN) return (flags & meta::kNoLowerBound) ? kInside : kOutside;
            if (v == INT64_MAX) return (flags & meta::kNoUpperBound) ? kInside : kOutside;
            break;
        case meta::BT_BIT_STRING:
            if constexpr (T == Tests::Zeld) return misplaced;
            [[fallthrough]];
        case meta::BT_OCTET_STRING:
        case meta::BT_STRING:
            v = z->loc;
            break;
        default:
            return misplaced;
    }
    return v >= lo && v <= hi ? kInside : kOutside;
}

// INTEGER_VALUE `rec` (an element of a SIZE constraint) against the length of `z`.
inline int integerValue(const mtok* rec, const zelstruct* z, int misplaced) {
    if (z == nullptr) return misplaced;
    return z->loc == meta::integerValue::value(rec) ? kInside : kOutside;
}

// The record inside the CONSTRAINT group at `off` that the test runs: a SIZE
// constraint or a value range. False when the group holds neither (the
// group then passes).
inline bool constraintBody(const moddef* module, uint16_t off, uint16_t& first) {
    first = meta::after<meta::CONSTRAINT>(off);
    const mtok* r = recordAt(module, first);
    return r != nullptr && (r[0] == meta::SIZE_CONSTRAINT || r[0] == meta::VALUE_RANGE);
}

// Where a SIZE constraint checks that each element ends ahead of itself:
// before testing the element, or after a test that did not settle it.
enum class EndCheck : uint8_t { BeforeTest, AfterTest };

// The elements of the SIZE_CONSTRAINT `rec` at `off`, in turn: the first one
// that the value satisfies (or a failure) ends the test; `test(at)` runs the
// handler of the element at `at`. `misplaced` is the walker's result for a
// damaged group.
template <EndCheck Check, class Test>
int sizeElements(const moddef* module, uint16_t off, const mtok* rec, int misplaced, Test test) {
    const uint16_t end = meta::group::end(rec);
    uint16_t at = meta::after<meta::SIZE_CONSTRAINT>(off);
    while (at < end) {
        const mtok* r = recordAt(module, at);
        if (r == nullptr) return misplaced;
        uint16_t next;
        if (r[0] == meta::SIZE_CONSTRAINT || r[0] == meta::CONSTRAINT) {
            next = meta::group::end(r);
        } else {
            size_t size = meta::recordSize(r, module->tblsize - at);
            if (size == 0) return misplaced;
            next = static_cast<uint16_t>(at + size);
        }
        if (Check == EndCheck::BeforeTest && next <= at) return misplaced;
        int rc = test(at);
        if (rc <= kInside) return rc;
        if (Check == EndCheck::AfterTest && next <= at) return misplaced;
        at = next;
    }
    return kOutside;
}

// The constraint step after a type whose handler gave `rc`, the CONSTRAINT
// group standing at `off`: when `tested` (the type matched or was decoded
// and holds a value the tests know), `test(off)` runs the group and a value
// outside it gives `violated`; otherwise the group is skipped. The position
// ends at the group's end.
template <class Test>
inline int constraintGroup(const mtok* group, uint16_t& off, int rc, bool tested, int violated, Test test) {
    const uint16_t end = meta::group::end(group);
    if (tested) {
        int t = test(off);
        off = end;
        if (t < 0) return t;
        return t == kInside ? 0 : violated;
    }
    off = end;
    return rc;
}

}  // namespace zel::walk
