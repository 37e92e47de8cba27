// Tree-to-contents decoding (ZELdecode).
//
// Matches a structural tree from the BER decoder against a type: walks the
// type's metatable records in step with the tree, checks tags, forms and
// lengths, and writes each matched structure's name, module name and base
// type. Values are handed over through the ZEL tree array (slot N receives
// the structure matched to the record at offset N) and the user decode exit;
// contents are never copied.
//
// A handler returns 0 (matched), 1 (the structure is not of this type) or a
// negative code. On 0 and 1 it leaves the position behind the records of its
// type, constraint group included, so the caller finds the next component,
// alternative or end record there.
#include <cstdint>
#include <iterator>

#include "ber/berlimits.h"
#include "ber/decodeplan.h"
#include "common/records.h"
#include "core/internal.h"
#include "core/walker.h"
#include "zeled.h"

namespace {

using namespace zel::meta;
using zel::recordAt;
using namespace zel::walk;

struct Ctx : zel::walk::Context {
    zelstruct* zel;  // structure to be matched
};

struct Walk {
    zelenv* env;
    void* userdata;
    zelstruct** treearray;
    const moddef* top;    // module the tree array belongs to
    uint16_t erroff;      // error report: offset and structure of the most
    zelstruct* errzel;    // recently started record handler
    int depth;
};

int dispatchSlow(Ctx* ctx, uint16_t& off, Walk& w);
using Handler = int (*)(Ctx*, uint16_t&, Walk&, const mtok*);
extern const Handler kHandlers[];  // sized by its initializer below

// Runs the handler of the record at `off`.
inline int dispatch(Ctx* ctx, uint16_t& off, Walk& w) {
    const moddef* m = ctx->module;
    if (off >= m->tblsize || m->metatbl[off] >= kCodeSlots || w.depth >= zel::ber::kMaxHandlerDepth) [[unlikely]]
        return dispatchSlow(ctx, off, w);
    const mtok* rec = m->metatbl + off;
    ++w.depth;
    int rc = kHandlers[rec[0]](ctx, off, w, rec);
    --w.depth;
    return rc;
}

inline void report(const Ctx* ctx, uint16_t off, Walk& w) {
    w.erroff = off;
    w.errzel = ctx->zel;
}

// Expected tag: the pending implicit tag, else UNIVERSAL `universal`.
inline bool tagMatches(const Ctx* ctx, int32_t universal) {
    const zelstruct* z = ctx->zel;
    if (ctx->pending != nullptr)
        return z->tagclass == tag::tagClass(ctx->pending) && z->tagnum == tag::number(ctx->pending);
    return z->tagclass == CLASS_UNIVERSAL && z->tagnum == universal;
}

// Names the matched structure, gives it its base type and its tree array
// slot. Slots are kept for the records of the tree array's own module.
inline void matched(const Ctx* ctx, uint16_t off, Walk& w, zelstruct* z, int basetype) {
    z->typname = ctx->name;
    z->modname = ctx->modname;
    z->basetype = basetype;
    zel::walk::keepSlot(w.treearray, w.top, ctx->module, off, z);
}

inline int userExit(uint16_t off, zelstruct* z, Walk& w) {
    if (w.env->decexit == nullptr) return 0;
    return w.env->decexit(off, z, z->contents, z->loc, w.userdata) == 0 ? 0 : ZEL_DECODE_EXIT;
}

// Constraint step after a type's records: a CONSTRAINT group at `off` is
// tested when the type matched and the structure holds a value that the
// tests know (INTEGER, BIT STRING, OCTET STRING, character strings), and
// skipped otherwise. The position ends at the group's end.
[[gnu::noinline]] int testConstraint(Ctx* ctx, uint16_t& off, Walk& w, int rc) {
    const zelstruct* z = ctx->zel;
    const bool tested = rc == 0 && z != nullptr && z->contents != nullptr && zel::walk::constraintTested(z->basetype);
    return zel::walk::constraintGroup(ctx->module->metatbl + off, off, rc, tested, ZEL_DECODE_CONSTRAINT,
                                      [&](uint16_t at) { return dispatch(ctx, at, w); });
}

inline int constraintStep(Ctx* ctx, uint16_t& off, Walk& w, int rc) {
    if (off >= ctx->module->tblsize || ctx->module->metatbl[off] != CONSTRAINT) [[likely]]
        return rc;
    return testConstraint(ctx, off, w, rc);
}

// After the handler of a referenced type (or of a CHOICE's alternative) gave
// `rc`: the position moves to `next`, where a constraint group may stand.
inline int thenConstraint(Ctx* ctx, uint16_t& off, Walk& w, int rc, uint16_t next) {
    if (rc < 0) return rc;
    off = next;
    return constraintStep(ctx, off, w, rc);
}

inline void skipTableRef(const Ctx* ctx, uint16_t& off) { off = zel::walk::pastTableRef(ctx->module, off); }

// Segment test of a constructed string; each segment gets the string's base type.
bool segmentsMatch(zelstruct* z, int32_t universal, int basetype) {
    auto mark = [basetype](zelstruct* s) {
        s->basetype = basetype;
        return true;
    };
    return zel::walk::segmentsMatch(z, universal, 1, zel::ber::kMaxNesting, mark);
}

// ---------------------------------------------------------------------------
// Primitive and string types
// ---------------------------------------------------------------------------

// The rule of each primitive type is its row of zel::walk::kPrimRules.
[[gnu::always_inline]] inline int primitive(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec, const PrimRule s) {
    const uint16_t at = off;
    const int32_t universal = zel::walk::universalOf(s, rec);
    report(ctx, at, w);
    setNames(ctx, rec);
    zelstruct* z = ctx->zel;
    auto finish = [&](int rc) {
        off = zel::walk::pastPrimitive(s, at, rec);
        rc = constraintStep(ctx, off, w, rc);
        if (rc >= 0 && zel::walk::hasTableRef(s, rec)) skipTableRef(ctx, off);
        return rc;
    };
    if (!tagMatches(ctx, universal)) return finish(ZEL_DECODE_NOT_THIS_TYPE);
    if (const auto f = zel::walk::formOf(s.kind, z); f != zel::walk::Form::Right) {
        if (f == zel::walk::Form::Wrong || !segmentsMatch(z, universal, s.basetype)) return ZEL_DECODE_MISMATCH;
    }
    matched(ctx, at, w, z, s.basetype);
    if (s.kind != PrimKind::Null) {
        int rc = userExit(at, z, w);
        if (rc != 0) return rc;
    }
    return finish(0);
}

template <RecordCode Code>
int hPrimitive(Ctx* c, uint16_t& o, Walk& w, const mtok* r) {
    return primitive(c, o, w, r, prim<Code>);
}

// ---------------------------------------------------------------------------
// Tags, heads and references
// ---------------------------------------------------------------------------

int hImplicitTag(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    setNames(ctx, rec);
    Ctx copy = *ctx;
    if (copy.pending == nullptr) copy.pending = rec;  // the outermost tag wins
    off = after<IMPLICIT_TAG>(off);
    return dispatch(&copy, off, w);
}

int hExplicitTag(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    const uint16_t end = tag::end(rec);
    report(ctx, at, w);
    setNames(ctx, rec);
    zelstruct* z = ctx->zel;
    const mtok* outer = ctx->pending != nullptr ? ctx->pending : rec;
    if (z->tagclass != tag::tagClass(outer) || z->tagnum != tag::number(outer)) {
        off = end;
        return ZEL_DECODE_NOT_THIS_TYPE;
    }
    if (z->form != 1) return ZEL_DECODE_MISMATCH;
    if (z->child == nullptr) return ZEL_DECODE_MISPLACED;
    if (z->child->next != nullptr) return ZEL_DECODE_MISMATCH;
    Ctx copy = *ctx;
    copy.pending = nullptr;
    copy.zel = z->child;
    uint16_t inner = after<EXPLICIT_TAG>(at);
    int rc = dispatch(&copy, inner, w);
    if (rc < 0) return rc;
    off = end;
    if (rc != 0) return rc;
    matched(ctx, at, w, z, z->child->basetype);
    return 0;
}

int hTypeHead(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    setNames(ctx, rec);
    zeldecexit saved = w.env->decexit;
    if (saved != nullptr && saved(at, nullptr, nullptr, 0, w.userdata) != 0) return ZEL_DECODE_EXIT;
    off = after<TYPE_HEAD>(at);
    int rc = dispatch(ctx, off, w);
    w.env->decexit = saved;
    return rc;
}

int hLocalReference(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    setNames(ctx, rec);
    uint16_t target = localRef::target(rec);
    if (target == 0 && !zel::localRefTarget(ctx->module, at, TYPE_HEAD, &target)) return ZEL_DECODE_MISPLACED;
    // A TYPE_HEAD only names the element (named already) and calls the user
    // exit; without an exit the walk goes straight to the type's records.
    const moddef* m = ctx->module;
    if (w.env->decexit == nullptr && target < m->tblsize && m->metatbl[target] == TYPE_HEAD)
        target = after<TYPE_HEAD>(target);
    return thenConstraint(ctx, off, w, dispatch(ctx, target, w), after<LOCAL_REFERENCE>(at));
}

int hExternalReference(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    report(ctx, at, w);
    Ctx copy;
    uint16_t target;
    if (!enterImported(ctx, rec, copy, target)) return ZEL_DECODE_UNRESOLVED;
    return thenConstraint(ctx, off, w, dispatch(&copy, target, w), after<EXTERNAL_REFERENCE>(at));
}

int hSelection(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    uint16_t target = selection::target(rec);
    return thenConstraint(ctx, off, w, dispatch(ctx, target, w), selection::end(rec));
}

// ---------------------------------------------------------------------------
// Constructed types
// ---------------------------------------------------------------------------

using zel::walk::Component;
using zel::walk::readComponent;

int matchSequenceComponents(Ctx* ctx, uint16_t& off, Walk& w, zelstruct* z) {
    Ctx copy = *ctx;
    copy.pending = nullptr;
    zelstruct* child = z->child;
    for (;;) {
        const mtok* comp = recordAt(ctx->module, off);
        if (comp == nullptr) return ZEL_DECODE_MISPLACED;
        if (comp[0] == SEQUENCE_END) return child != nullptr ? ZEL_DECODE_MISMATCH : 0;
        Component g;
        if (!readComponent(comp, off, g)) {
            report(ctx, off, w);
            return ZEL_DECODE_MISPLACED;
        }
        if (child == nullptr) {
            if (g.code == COMPONENT) {
                report(ctx, off, w);
                return ZEL_DECODE_MISMATCH;
            }
            off = g.end;
            continue;
        }
        clearNames(&copy);
        copy.zel = child;
        uint16_t at = g.first;
        int rc = dispatch(&copy, at, w);
        if (rc < 0) return rc;
        if (rc == 0) child = child->next;
        else if (g.code == COMPONENT) return rc;
        off = g.end;
    }
}

int matchSetComponents(Ctx* ctx, uint16_t& off, Walk& w, zelstruct* z) {
    for (zelstruct* c = z->child; c != nullptr; c = c->next) c->pending = 1;
    Ctx copy = *ctx;
    copy.pending = nullptr;
    for (;;) {
        const mtok* comp = recordAt(ctx->module, off);
        if (comp == nullptr) return ZEL_DECODE_MISPLACED;
        if (comp[0] == SEQUENCE_END) {
            for (zelstruct* c = z->child; c != nullptr; c = c->next)
                if (c->pending) return ZEL_DECODE_MISMATCH;
            return 0;
        }
        Component g;
        if (!readComponent(comp, off, g)) {
            report(ctx, off, w);
            return ZEL_DECODE_MISPLACED;
        }
        bool found = false;
        for (zelstruct* c = z->child; c != nullptr && !found; c = c->next) {
            if (!c->pending) continue;
            clearNames(&copy);
            copy.zel = c;
            uint16_t at = g.first;
            int rc = dispatch(&copy, at, w);
            if (rc < 0) return rc;
            if (rc == 0) {
                c->pending = 0;
                found = true;
            }
        }
        if (!found && g.code == COMPONENT) {
            report(ctx, off, w);
            return ZEL_DECODE_MISMATCH;
        }
        off = g.end;
    }
}

int hSequence(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    const bool isSet = rec[0] == SET;
    const uint16_t endRecord = sequence::end(rec);
    report(ctx, at, w);
    setNames(ctx, rec);
    zelstruct* z = ctx->zel;
    auto finish = [&](int rc) {
        off = after<SEQUENCE_END>(endRecord);
        return constraintStep(ctx, off, w, rc);
    };
    if (!tagMatches(ctx, isSet ? kUniversalSet : kUniversalSequence)) return finish(ZEL_DECODE_NOT_THIS_TYPE);
    if (z->form != 1) return ZEL_DECODE_MISMATCH;
    matched(ctx, at, w, z, isSet ? BT_SET : BT_SEQUENCE);
    off = after<SEQUENCE>(at);
    int rc = isSet ? matchSetComponents(ctx, off, w, z) : matchSequenceComponents(ctx, off, w, z);
    if (rc < 0) return rc;
    return finish(rc);
}

int hSequenceOf(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    const bool isSet = rec[0] == SET_OF;
    const uint16_t end = sequenceOf::end(rec);
    report(ctx, at, w);
    setNames(ctx, rec);
    zelstruct* z = ctx->zel;
    if (!tagMatches(ctx, isSet ? kUniversalSet : kUniversalSequence)) {
        off = end;
        return ZEL_DECODE_NOT_THIS_TYPE;
    }
    if (z->form != 1) return ZEL_DECODE_MISMATCH;
    z->typname = ctx->name;
    z->modname = ctx->modname;
    uint16_t first = after<SEQUENCE_OF>(at);
    if (const mtok* r = recordAt(ctx->module, first); r != nullptr && r[0] == SIZE_CONSTRAINT) first = group::end(r);
    Ctx copy = *ctx;
    copy.pending = nullptr;
    int rc = 0;
    for (zelstruct* c = z->child; c != nullptr; c = c->next) {
        clearNames(&copy);
        copy.zel = c;
        uint16_t elem = first;
        rc = dispatch(&copy, elem, w);
        if (rc != 0) break;
    }
    if (rc < 0) return rc;
    if (rc == 0) matched(ctx, at, w, z, isSet ? BT_SET_OF : BT_SEQUENCE_OF);
    off = end;
    return rc;
}

int hChoice(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    report(ctx, at, w);
    if (ctx->pending != nullptr) return taggedOpen(ctx->module, ZEL_DECODE_MISMATCH, ZEL_DECODE_MISPLACED);
    const uint16_t endRecord = choice::end(rec);
    Ctx copy = *ctx;
    off = after<CHOICE>(at);
    int rc = ZEL_DECODE_NOT_THIS_TYPE;
    for (;;) {
        const mtok* alt = recordAt(ctx->module, off);
        if (alt == nullptr) return ZEL_DECODE_MISPLACED;
        if (alt[0] == CHOICE_END) break;
        if (alt[0] != CHOICE_ALTERNATIVE) {
            report(ctx, off, w);
            return ZEL_DECODE_MISPLACED;
        }
        const uint16_t altEnd = group::end(alt);
        clearNames(&copy);
        uint16_t first = after<CHOICE_ALTERNATIVE>(off);
        rc = dispatch(&copy, first, w);
        if (rc != ZEL_DECODE_NOT_THIS_TYPE) break;
        off = altEnd;
    }
    return thenConstraint(ctx, off, w, rc, after<CHOICE_END>(endRecord));
}

int hAny(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    const uint16_t at = off;
    report(ctx, at, w);
    if (ctx->pending != nullptr) return taggedOpen(ctx->module, ZEL_DECODE_MISMATCH, ZEL_DECODE_MISPLACED);
    const bool definedBy = rec[0] == ANY_DEFINED_BY;
    setNames(ctx, rec);
    zelstruct* z = ctx->zel;
    matched(ctx, at, w, z, z->basetype);
    int rc = userExit(at, z, w);
    if (rc != 0) return rc;
    off = definedBy ? after<ANY_DEFINED_BY>(at) : after<ANY>(at);
    rc = constraintStep(ctx, off, w, 0);
    if (rc >= 0 && definedBy) skipTableRef(ctx, off);
    return rc;
}

// ---------------------------------------------------------------------------
// Constraint records
// ---------------------------------------------------------------------------

// A constraint record's handler gives kInside or kOutside for the value of
// ctx->zel, or a negative code.
int hConstraint(Ctx* ctx, uint16_t& off, Walk& w, const mtok*) {
    uint16_t first;
    if (!zel::walk::constraintBody(ctx->module, off, first)) return kInside;
    return dispatch(ctx, first, w);
}

int hValueRange(Ctx* ctx, uint16_t&, Walk&, const mtok* rec) {
    return zel::walk::valueRange(rec, ctx->zel, ZEL_DECODE_MISPLACED);
}

int hSizeConstraint(Ctx* ctx, uint16_t& off, Walk& w, const mtok* rec) {
    return zel::walk::sizeElements<zel::walk::EndCheck::AfterTest>(ctx->module, off, rec, ZEL_DECODE_MISPLACED,
                                                                    [&](uint16_t at) { return dispatch(ctx, at, w); });
}

int hIntegerValue(Ctx* ctx, uint16_t&, Walk&, const mtok* rec) {
    return zel::walk::integerValue(rec, ctx->zel, ZEL_DECODE_MISPLACED);
}

int hMisplaced(Ctx* ctx, uint16_t& off, Walk& w, const mtok*) {
    report(ctx, off, w);
    return ZEL_DECODE_MISPLACED;
}

// One row per record code (ORDER RecordCode).
//
// The decode plans (decodeplan.cpp) match the same records a second time and
// must give the same results, so every rule a handler holds is written there
// too. The right column names where: "fold" is Builder::build, which passes
// the context on into the node of the type reached; "node X" is the case of
// Builder::typeNode that builds the node, then the Matcher function that
// runs it; "decline" means the plan path leaves the structure to the walk.
// Depth limit: dispatch() here, Matcher::match and step() there (`pre`,
// `childPre`). Changing a rule here means changing its plan row; the
// Plans.* tests of runtime/ber/tests/plan_test.cpp hold the two to the same
// results over the example schemas and the BER fuzz inputs.
const Handler kHandlers[] = {
    hImplicitTag,                  // 0 IMPLICIT_TAG         fold (outermost tag wins, names)
    hExplicitTag,                  // 1 EXPLICIT_TAG         node EXPLICIT_TAG, Matcher::explicitTag
    hTypeHead,                     // 2 TYPE_HEAD            fold; a decode exit declines (planDecode)
    hPrimitive<INTEGER>,           // 3 INTEGER              node of its kPrimRules row, Matcher::primitive
    hChoice,                       // 4 CHOICE               node CHOICE, Matcher::choice
    hMisplaced,                    // 5 CHOICE_ALTERNATIVE   edge of node CHOICE; kBadEdge elsewhere
    hMisplaced,                    // 6 CHOICE_END           closing edge of node CHOICE
    hPrimitive<BOOLEAN>,           // 7 BOOLEAN              node of its kPrimRules row, Matcher::primitive
    hPrimitive<NULL_TYPE>,         // 8 NULL                 node of its kPrimRules row, Matcher::primitive
    hPrimitive<BIT_STRING>,        // 9 BIT_STRING           node of its kPrimRules row, Matcher::primitive, segments
    hPrimitive<OCTET_STRING>,      // 10 OCTET_STRING        node of its kPrimRules row, Matcher::primitive, segments
    hSequence,                     // 11 SEQUENCE            node SEQUENCE, Matcher::sequence
    hSequenceOf,                   // 12 SEQUENCE_OF         node SEQUENCE_OF, Matcher::sequenceOf
    hSequence,                     // 13 SET                 node SET, Matcher::match K::Set
    hSequenceOf,                   // 14 SET_OF              node SET_OF, Matcher::sequenceOf
    hMisplaced,                    // 15 COMPONENT           edge of node SEQUENCE/SET
    hMisplaced,                    // 16 OPTIONAL_COMPONENT  edge of node SEQUENCE/SET
    hMisplaced,                    // 17 DEFAULT_COMPONENT   edge of node SEQUENCE/SET
    hMisplaced,                    // 18 SEQUENCE_END        closing edge of node SEQUENCE/SET
    hAny,                          // 19 ANY                 node ANY, Matcher::any; needsUndo()
    hPrimitive<OBJECT_IDENTIFIER>, // 20 OBJECT_IDENTIFIER   node of its kPrimRules row, Matcher::primitive
    hPrimitive<REAL>,              // 21 REAL                node of its kPrimRules row, Matcher::primitive
    hPrimitive<ENUMERATED>,        // 22 ENUMERATED          node of its kPrimRules row, Matcher::primitive
    hLocalReference,               // 23 LOCAL_REFERENCE     fold, K::Constrained when a constraint follows
    hExternalReference,            // 24 EXTERNAL_REFERENCE  decline (node 0)
    hPrimitive<CharacterString>,   // 25 CharacterString     node of its kPrimRules row, Matcher::primitive, segments
    hConstraint,                   // 26 CONSTRAINT          checkAt(), Matcher::constraint -> walkConstraint
    hValueRange,                   // 27 VALUE_RANGE         run by the walk's code through walkConstraint
    hSizeConstraint,               // 28 SIZE_CONSTRAINT     run by the walk's code through walkConstraint
    hAny,                          // 29 ANY_DEFINED_BY      node ANY, Matcher::any; needsUndo()
    hMisplaced,                    // 30 TABLE_HEAD          decline (node 0)
    hMisplaced,                    // 31 TABLE_ENTRY         decline (node 0)
    hIntegerValue,                 // 32 INTEGER_VALUE       run by the walk's code through walkConstraint
    hMisplaced,                    // 33 OID_VALUE           decline (node 0)
    hMisplaced,                    // 34 BOOLEAN_VALUE       decline (node 0)
    hMisplaced,                    // 35 NULL_VALUE          decline (node 0)
    hMisplaced,                    // 36 HEX_STRING_VALUE    decline (node 0)
    hMisplaced,                    // 37 BINARY_STRING_VALUE decline (node 0)
    hMisplaced,                    // 38 CHARACTER_STRING_VALUE decline (node 0)
    hMisplaced,                    // 39 VALUE_HEAD          decline (node 0)
    hSelection,                    // 40 SELECTION           fold, K::Constrained when a constraint follows
    hMisplaced,                    // 41 NAMED_NUMBER        decline (node 0)
    hMisplaced,                    // 42 CHOICE_VALUE        decline (node 0)
    hMisplaced,                    // 43 TYPED_VALUE         decline (node 0)
    hMisplaced,                    // 44 UNSUPPORTED_VALUE   decline (node 0)
    hMisplaced,                    // 45 NAMED_REFERENCE     decline (node 0)
    hMisplaced,                    // 46 (reserved)          decline (node 0)
};
static_assert(std::size(kHandlers) == kCodeSlots);

// The cases dispatch() does not handle: an offset outside the metatable, a
// byte that is no record code, a handler chain beyond the depth limit.
int dispatchSlow(Ctx* ctx, uint16_t& off, Walk& w) {
    report(ctx, off, w);
    if (w.depth >= zel::ber::kMaxHandlerDepth) return zel::ber::kDecodeTooDeep;
    return ZEL_DECODE_MISPLACED;
}

}  // namespace

int zel::ber::walkConstraint(moddef* module, uint16_t offset, zelstruct* z, zelstruct** treearray, zelenv* env,
                             int depth) {
    Ctx ctx{{nullptr, nullptr, nullptr, module}, z};
    Walk w{env, nullptr, treearray, module, offset, z, depth};
    uint16_t off = offset;
    return testConstraint(&ctx, off, w, 0);
}

extern "C" ZELEXPORT int ZELdecode(moddef* module, unsigned short* typeindex, zelstruct** tree, zelstruct** treearray,
                                   zelenv* env, void* userdata) {
    if (module == nullptr || typeindex == nullptr || env == nullptr) return ZEL_DECODE_MISPLACED;
    if (tree == nullptr || *tree == nullptr) return ZEL_DECODE_MISMATCH;
    // The type's plan gives the same matches faster; anything else (a failure
    // with its error report included) is left to the record walk.
    if (zel::ber::planDecode(module, *typeindex, *tree, treearray, env) == 0) return 0;
    Ctx ctx{{nullptr, nullptr, nullptr, module}, *tree};
    Walk w{env, userdata, treearray, module, *typeindex, *tree, 0};
    uint16_t off = *typeindex;
    int rc = dispatch(&ctx, off, w);
    if (rc != 0) {
        *typeindex = w.erroff;
        *tree = w.errzel;
    }
    return rc;
}
