// Contents-to-tree encoding (ZELencode).
//
// Walks a type's metatable records from its head record and makes one
// zelstruct per element, taking the values from a contents array (indexed by
// record offset, with ContList arrays for the elements of SEQUENCE OF and
// SET OF) or, without one, from the environment's encode exit. Each
// structure's total length is worked out for the stream that the tree will
// become: BER (mode 0), ZELD (mode 1) or none (mode 2).
//
// The walk dispatches on the record code through a table of 47 handlers. A
// handler gets the context (copied whenever the walk descends), the position
// of its level (passed by address and advanced past the records it handled)
// and the walk's fixed state. It returns 0 (encoded), 1 (absent) or a
// negative result code, and leaves the offset of the record where it stopped
// in the walk's error offset.
#include <cstdint>
#include <iterator>

#include "ber/berlimits.h"
#include "common/records.h"
#include "core/internal.h"
#include "core/walker.h"
#include "zeled.h"

namespace {

using namespace zel::meta;
using zel::recordAt;
using namespace zel::walk;

struct Walk {
    contentsitem* contents;  // null: values come from the encode exit
    const moddef* top;       // module the contents array belongs to
    zelenv* env;
    unsigned char mode;
    uint16_t erroff;
    int depth;
};

int dispatch(zelenccontext* ctx, zelencpos* pos, Walk& w);
int encodeAt(moddef* mod, uint16_t offset, zelstruct** tree, Walk& w, void* uservalue);

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

// Constraint skip: a CONSTRAINT group at the position is passed over.
inline void skipConstraint(const zelenccontext* ctx, zelencpos* pos) {
    const mtok* r = recordAt(ctx->module, pos->offset);
    if (r != nullptr && r[0] == CONSTRAINT) pos->offset = group::end(r);
}

// Table-reference skip: the ANY table reference after ANY DEFINED BY or
// EXTERNAL is passed over.
inline void skipTableRef(const zelenccontext* ctx, zelencpos* pos) {
    pos->offset = zel::walk::pastTableRef(ctx->module, pos->offset);
}

inline bool pendingIs(const zelenccontext* ctx, uint8_t cls) {
    return ctx->pendingtag != nullptr && tag::tagClass(ctx->pendingtag) == cls;
}

// Contents entry of the record at `offset`. The array has one entry per
// octet of the module it was made for; a record of an imported module uses
// the entry of the same offset when the array reaches that far, and has
// none (its element is absent) otherwise.
inline contentsitem* entryAt(const zelenccontext*, const Walk& w, uint16_t offset) {
    if (w.contents == nullptr || offset >= w.top->tblsize) return nullptr;
    return &w.contents[offset];
}

struct Value {
    unsigned char* content;
    zelcontentexit usrcontent;
    unsigned char owned;
    int length;
};

// The value of a primitive item: the entry's own, or the ContList entry of
// the current occurrence. False when the element is absent.
bool fetchValue(const zelenccontext* ctx, const zelencpos* pos, const Walk& w, uint16_t offset, Value& v) {
    contentsitem* e = entryAt(ctx, w, offset);
    if (e == nullptr) return false;
    if (e->content != nullptr || e->usrcontent != nullptr) {
        v = {e->content, e->usrcontent, e->owned, e->contlength};
        return true;
    }
    if (e->contlist != nullptr && pos->occurrence >= 0) {
        contlistitem& l = e->contlist[pos->occurrence];
        if (l.content != nullptr || l.usrcontent != nullptr) {
            v = {l.content, l.usrcontent, l.owned, l.contlength};
            return true;
        }
    }
    return false;
}

// Makes the structure of the element at `pos` with the context's names and
// pending tag (which replaces `cls` and `num`), holding the value `v`.
constexpr Value kNoValue{nullptr, nullptr, 1, 0};
int newElement(const zelenccontext* ctx, zelencpos* pos, const Walk& w, uint8_t cls, int32_t num, uint8_t form,
               int basetype, const Value& v) {
    zelstruct* z = nullptr;
    if (ZELnewzel(&z, ctx->modname, ctx->name, ctx->pendingtag, cls, num, form, v.content, v.length, v.owned,
                  v.usrcontent, w.env) != 0)
        return ZEL_ENCODE_NOMEM;
    z->basetype = basetype;
    pos->zel = z;
    return 0;
}

// True when a constructed element at `offset` is to be made from the
// contents array: always when it is mandatory, otherwise when its entry
// carries content.
inline bool constructedPresent(const zelenccontext* ctx, const Walk& w, uint16_t offset) {
    if (ctx->optional == 0) return true;
    contentsitem* e = entryAt(ctx, w, offset);
    return e != nullptr && e->content != nullptr;
}

// ---------------------------------------------------------------------------
// Lengths
// ---------------------------------------------------------------------------

// BER total length: identifier octets + length octets + contents.
void berLengths(zelstruct* z) {
    if (z->loc < 0) {
        z->log = zel::kUnknownLength;
        return;
    }
    uint32_t n = static_cast<uint32_t>(z->tagnum);
    int64_t id = 1;
    if (n >= 31)
        for (uint32_t v = n; v != 0; v >>= 7) ++id;
    uint32_t L = static_cast<uint32_t>(z->loc);
    int64_t len = 1;
    if (L >= 128)
        for (uint32_t v = L; v != 0; v >>= 8) ++len;
    int64_t total = id + len + L;
    z->log = total > INT32_MAX ? zel::kUnknownLength : static_cast<int>(total);
}

inline int width(int64_t x) {
    if (x <= 255) return 1;
    if (x <= 65535) return 2;
    if (x <= 16777215) return 3;
    return 4;
}

// ZELD length step, from the structure's class and the tag record's value V
// (its number) and parameters P and Q (its first and second).
int zeldLengths(zelstruct* z, const mtok* tagrec) {
    int32_t V = tagrec != nullptr ? tag::number(tagrec) : kNotGiven;
    int32_t P = tagrec != nullptr ? tag::first(tagrec) : kNotGiven;
    int32_t Q = tagrec != nullptr ? tag::second(tagrec) : kNotGiven;
    int64_t L = z->loc;
    switch (z->tagclass) {
        case CLASS_UNIVERSAL:
            z->log = z->loc;
            return 0;
        case CLASS_ZELUNKNLT:
            if (V == kNotGiven) {
                z->log = z->loc;
                return 0;
            }
            [[fallthrough]];
        case CLASS_ZELTL:
        case CLASS_ZELLT:
            if (L == zel::kUnknownLength) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_LENGTH_UNKNOWN;
            }
            if (width(L) > Q) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_FIELD_NARROW;
            }
            z->log = static_cast<int>(L + Q + P);
            z->idlen = P;
            return 0;
        case CLASS_ZELLENGTH:
            if (L == zel::kUnknownLength) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_LENGTH_UNKNOWN;
            }
            if (V > 4) return ZEL_ENCODE_LENGTH_WIDTH;
            if (width(L) > V) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_FIELD_NARROW;
            }
            z->log = static_cast<int>(L + V);
            return 0;
        case CLASS_ZELUNIQUE:
            if (P > 4) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_UNIQUE_WIDTH;
            }
            z->log = L == zel::kUnknownLength ? zel::kUnknownLength : static_cast<int>(L + P);
            z->idlen = P;
            return 0;
        case CLASS_ZELSEGISS:
            if (width(P) > 2) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_SEGMENT_SIZE;
            }
            z->log = L == zel::kUnknownLength ? zel::kUnknownLength : static_cast<int>(L + 5);
            z->idlen = P;
            return 0;
        case CLASS_ZELSEGLL:
            if (width(P) > 2) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_SEGMENT_SIZE;
            }
            if (L == zel::kUnknownLength) {
                z->log = zel::kUnknownLength;
                z->loc = Q;
            } else {
                z->log = static_cast<int>(L + 2 + Q);
            }
            z->idlen = P;
            return 0;
        case CLASS_ZELFLEN:
            if (L == zel::kUnknownLength) {
                z->log = zel::kUnknownLength;
                return ZEL_ENCODE_LENGTH_UNKNOWN;
            }
            if (V != L) return ZEL_ENCODE_FIXED_LENGTH;
            z->log = z->loc;
            return 0;
        case CLASS_ZELOccursUntilLKAHD:
        case CLASS_ZELOccursWhenLKAHD:
        case CLASS_ZELOccursWhileLKAHD:
            z->log = z->loc;
            z->idlen = Q;
            return 0;
        default:  // the ASN.1 classes other than UNIVERSAL, and class "none"
            return ZEL_ENCODE_MISPLACED;
    }
}

inline int lengths(zelstruct* z, const mtok* tagrec, const Walk& w) {
    if (w.mode == 0) {
        berLengths(z);
        return 0;
    }
    if (w.mode == 1) return zeldLengths(z, tagrec);
    return 0;
}

// Calls the encode exit for an element; 0 done (with a structure where
// `needStructure`), 1 absent, -15 failure.
int callExit(zelenccontext* ctx, zelencpos* pos, const Walk& w, uint8_t cls, int32_t num, uint8_t form,
             unsigned char* cont, bool needStructure) {
    if (w.env->encexit == nullptr) return ZEL_ENCODE_EXIT;
    int rc = w.env->encexit(*ctx, pos, cls, num, form, cont);
    if (rc == ZEL_ENCODE_ABSENT) return ZEL_ENCODE_ABSENT;
    if (rc != 0) return ZEL_ENCODE_EXIT;
    if (needStructure && pos->zel == nullptr) return ZEL_ENCODE_EXIT;
    if (pos->zel != nullptr) pos->zel->basetype = pos->basetype;
    return 0;
}

// Appends `c` as the last child of `parent`, `tail` being its last child so far.
inline void appendChild(zelstruct* parent, zelstruct*& tail, zelstruct* c) {
    c->parent = parent;
    if (tail == nullptr) parent->child = c;
    else tail->next = c;
    tail = c;
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

// The rule of each primitive type is its row of zel::walk::kPrimRules. A type
// without a ZELD form has no ZELUNKNLT skip either; a string is marked
// constructed when the exit gave it children.
[[gnu::always_inline]] inline int primitive(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec,
                                            const PrimRule s) {
    const uint16_t off = pos->offset;
    auto finish = [&](int rc) {
        pos->offset = zel::walk::pastPrimitive(s, off, rec);
        skipConstraint(ctx, pos);
        if (zel::walk::hasTableRef(s, rec)) skipTableRef(ctx, pos);
        return rc;
    };
    setNames(ctx, rec);
    if (s.zeld && pendingIs(ctx, CLASS_ZELUNKNLT)) return finish(0);
    pos->basetype = s.basetype;
    const int32_t universal = zel::walk::universalOf(s, rec);

    int rc;
    if (w.contents != nullptr) {
        Value v;
        if (!fetchValue(ctx, pos, w, off, v)) return finish(ZEL_ENCODE_ABSENT);
        if (newElement(ctx, pos, w, CLASS_UNIVERSAL, universal, 0, s.basetype, v) != 0) return ZEL_ENCODE_NOMEM;
        rc = 0;
    } else {
        unsigned char cont = 0;
        rc = callExit(ctx, pos, w, CLASS_UNIVERSAL, universal, 0, &cont, true);
        if (rc != 0) return rc < 0 ? rc : finish(rc);
    }
    zelstruct* z = pos->zel;
    if (w.mode == 1) {
        if (!s.zeld) return ZEL_ENCODE_MISPLACED;
        if (ctx->pendingtag == nullptr) {
            if (rec[0] == BOOLEAN) z->log = 1;
            else if (rec[0] == NULL_TYPE) z->log = 0;
            else return ZEL_ENCODE_MISPLACED;
        } else if ((rc = zeldLengths(z, ctx->pendingtag)) != 0) {
            return rc;
        }
    } else if (w.mode == 0) {
        berLengths(z);
    }
    if (s.kind == zel::walk::PrimKind::String && z->child != nullptr) z->form = 1;
    return finish(0);
}

template <RecordCode Code>
int hPrimitive(zelenccontext* c, zelencpos* p, Walk& w, const mtok* r) {
    return primitive(c, p, w, r, prim<Code>);
}

// NULL: presence only; the structure has no contents and length 0.
int hNull(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    const uint16_t off = pos->offset;
    auto finish = [&](int rc) {
        pos->offset = zel::walk::pastPrimitive(prim<NULL_TYPE>, off, rec);
        skipConstraint(ctx, pos);
        return rc;
    };
    setNames(ctx, rec);
    if (pendingIs(ctx, CLASS_ZELUNKNLT)) return finish(0);
    pos->basetype = prim<NULL_TYPE>.basetype;
    if (w.contents != nullptr) {
        Value v;
        if (!fetchValue(ctx, pos, w, off, v)) return finish(ZEL_ENCODE_ABSENT);
        constexpr PrimRule s = prim<NULL_TYPE>;
        if (newElement(ctx, pos, w, CLASS_UNIVERSAL, s.universal, 0, s.basetype, kNoValue) != 0)
            return ZEL_ENCODE_NOMEM;
    } else {
        unsigned char cont = 0;
        int rc = callExit(ctx, pos, w, CLASS_UNIVERSAL, prim<NULL_TYPE>.universal, 0, &cont, true);
        if (rc != 0) return rc < 0 ? rc : finish(rc);
    }
    zelstruct* z = pos->zel;
    if (w.mode == 1) {
        if (ctx->pendingtag == nullptr) z->log = 0;
        else if (int rc = zeldLengths(z, ctx->pendingtag); rc != 0) return rc;
    } else if (w.mode == 0) {
        berLengths(z);
    }
    return finish(0);
}

// IMPLICIT_TAG: the outermost implicit tag applies to the next structure made.
int hImplicitTag(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    setNames(ctx, rec);
    zelenccontext copy = *ctx;
    if (copy.pendingtag == nullptr) copy.pendingtag = rec;
    pos->offset = after<IMPLICIT_TAG>(pos->offset);
    return dispatch(&copy, pos, w);
}

// EXPLICIT_TAG: a constructed wrapper whose only child is the tagged type.
int hExplicitTag(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    const uint16_t off = pos->offset;
    const uint16_t end = tag::end(rec);
    setNames(ctx, rec);
    if (pendingIs(ctx, CLASS_ZELUNKNLT)) {
        pos->offset = end;
        return 0;
    }
    const uint8_t cls = tag::tagClass(rec);
    const int32_t num = tag::number(rec);
    unsigned char cont = 1;
    if (w.contents != nullptr) {
        if (!constructedPresent(ctx, w, off)) {
            pos->offset = end;
            return ZEL_ENCODE_ABSENT;
        }
        if (newElement(ctx, pos, w, cls, num, 1, BT_UNKNOWN, kNoValue) != 0) return ZEL_ENCODE_NOMEM;
    } else {
        int rc = callExit(ctx, pos, w, cls, num, 1, &cont, true);
        if (rc == ZEL_ENCODE_ABSENT) pos->offset = end;
        if (rc != 0) return rc;
    }
    zelstruct* wrapper = pos->zel;
    const mtok* lengthTag = ctx->pendingtag != nullptr ? ctx->pendingtag : rec;
    if (cont != 0) {
        zelenccontext copy = *ctx;
        copy.pendingtag = nullptr;
        zelencpos inner{nullptr, after<EXPLICIT_TAG>(off), 0, pos->occurrence};
        int rc = dispatch(&copy, &inner, w);
        if (inner.zel != nullptr) {
            zelstruct* tail = nullptr;
            appendChild(wrapper, tail, inner.zel);
        }
        if (rc == ZEL_ENCODE_ABSENT) {
            // The wrapper without its value is no element: it is absent too.
            ZELfreezel(wrapper, w.env);
            pos->zel = nullptr;
            pos->offset = end;
            return ZEL_ENCODE_ABSENT;
        }
        if (rc != 0) return rc;
        if (inner.zel != nullptr) {
            wrapper->basetype = inner.zel->basetype;
            pos->basetype = static_cast<unsigned char>(inner.zel->basetype);
            wrapper->loc = inner.zel->log;
        }
    }
    int rc = lengths(wrapper, lengthTag, w);
    if (rc != 0) return rc;
    pos->offset = end;
    return 0;
}

// TYPE_HEAD: names the element after the assignment and announces the type
// to the encode exit.
int hTypeHead(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    setNames(ctx, rec);
    zelencexit saved = w.env->encexit;
    if (w.contents == nullptr) {
        unsigned char cont = 1;
        int rc = saved != nullptr ? saved(*ctx, pos, CLASS_NONE, kNotGiven, 1, &cont) : ZEL_ENCODE_EXIT_DEFAULT;
        if (rc != 0) {
            w.env->encexit = saved;
            return rc == ZEL_ENCODE_ABSENT ? ZEL_ENCODE_ABSENT : ZEL_ENCODE_EXIT;
        }
    }
    pos->offset = after<TYPE_HEAD>(pos->offset);
    int rc = dispatch(ctx, pos, w);
    w.env->encexit = saved;
    return rc;
}

int hChoice(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    if (ctx->pendingtag != nullptr) return taggedOpen(ctx->module, ZEL_ENCODE_TAGGED_OPEN, ZEL_ENCODE_MISPLACED);
    const uint16_t endRecord = choice::end(rec);
    setNames(ctx, rec);
    pos->basetype = BT_CHOICE;
    auto finish = [&](int rc) {
        pos->offset = after<CHOICE_END>(endRecord);
        skipConstraint(ctx, pos);
        return rc;
    };
    bool tryAlternatives = true;
    if (w.contents == nullptr) {
        unsigned char cont = 1;
        int rc = callExit(ctx, pos, w, CLASS_NONE, 0, 0, &cont, false);
        if (rc < 0) return rc;
        if (rc == ZEL_ENCODE_ABSENT) return finish(ZEL_ENCODE_ABSENT);
        tryAlternatives = pos->zel == nullptr && cont != 0;
    }
    if (!tryAlternatives) return finish(0);

    zelenccontext copy = *ctx;
    copy.optional = 1;
    pos->offset = after<CHOICE>(pos->offset);
    int rc = ZEL_ENCODE_ABSENT;
    for (;;) {
        const mtok* alt = recordAt(ctx->module, pos->offset);
        if (alt == nullptr) return ZEL_ENCODE_MISPLACED;
        if (alt[0] == CHOICE_END) break;
        if (alt[0] != CHOICE_ALTERNATIVE) {
            w.erroff = pos->offset;
            return ZEL_ENCODE_MISPLACED;
        }
        const uint16_t altEnd = group::end(alt);
        pos->offset = after<CHOICE_ALTERNATIVE>(pos->offset);
        clearNames(&copy);
        rc = dispatch(&copy, pos, w);
        if (rc != ZEL_ENCODE_ABSENT) break;
        pos->offset = altEnd;
    }
    if (rc < 0) return rc;
    return finish(rc);
}

int hSequence(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    const uint16_t off = pos->offset;
    const uint16_t endRecord = sequence::end(rec);
    const bool isSet = rec[0] == SET;
    const uint8_t universal = isSet ? kUniversalSet : kUniversalSequence;
    const uint8_t bt = isSet ? BT_SET : BT_SEQUENCE;
    setNames(ctx, rec);
    auto pastEnd = [&] { pos->offset = after<SEQUENCE_END>(endRecord); };
    if (pendingIs(ctx, CLASS_ZELUNKNLT)) {
        pastEnd();
        return 0;
    }
    pos->basetype = bt;
    unsigned char cont = 1;
    if (w.contents != nullptr) {
        if (!constructedPresent(ctx, w, off)) {
            pastEnd();
            return ZEL_ENCODE_ABSENT;
        }
        if (newElement(ctx, pos, w, CLASS_UNIVERSAL, universal, 1, bt, kNoValue) != 0) return ZEL_ENCODE_NOMEM;
    } else {
        int rc = callExit(ctx, pos, w, CLASS_UNIVERSAL, universal, 1, &cont, true);
        if (rc != 0) {
            pastEnd();
            return rc;
        }
    }
    zelstruct* z = pos->zel;
    if (cont != 0) {
        zelenccontext copy = *ctx;
        copy.pendingtag = nullptr;
        zelstruct* tail = nullptr;
        int64_t total = 0;
        pos->offset = after<SEQUENCE>(off);
        for (;;) {
            const uint16_t compOff = pos->offset;
            const mtok* comp = recordAt(ctx->module, compOff);
            if (comp == nullptr) {
                w.erroff = compOff;
                return ZEL_ENCODE_MISPLACED;
            }
            if (comp[0] == SEQUENCE_END) break;
            zel::walk::Component g;
            if (!zel::walk::readComponent(comp, compOff, g)) {
                w.erroff = compOff;
                return ZEL_ENCODE_MISPLACED;
            }
            copy.optional = g.code == COMPONENT ? 0 : 1;
            clearNames(&copy);
            zelencpos inner{nullptr, g.first, 0, pos->occurrence};
            int rc = dispatch(&copy, &inner, w);
            if (inner.zel != nullptr) {
                appendChild(z, tail, inner.zel);
                if (total >= 0) total = inner.zel->log < 0 ? zel::kUnknownLength : total + inner.zel->log;
            }
            if (rc == ZEL_ENCODE_ABSENT) {
                if (comp[0] == COMPONENT) {
                    w.erroff = compOff;
                    return ZEL_ENCODE_MANDATORY;
                }
                rc = 0;
            }
            if (rc != 0) return rc;
            pos->offset = g.end;
        }
        z->loc = total > INT32_MAX ? zel::kUnknownLength : static_cast<int>(total);
    }
    int rc = lengths(z, ctx->pendingtag, w);
    if (rc != 0) return rc;
    pastEnd();
    if (cont != 0) skipConstraint(ctx, pos);
    return 0;
}

int hSequenceOf(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    const uint16_t off = pos->offset;
    const uint16_t end = sequenceOf::end(rec);
    const bool isSet = rec[0] == SET_OF;
    const uint8_t universal = isSet ? kUniversalSet : kUniversalSequence;
    const uint8_t bt = isSet ? BT_SET_OF : BT_SEQUENCE_OF;
    setNames(ctx, rec);
    if (pendingIs(ctx, CLASS_ZELUNKNLT)) {
        pos->offset = end;
        return 0;
    }
    pos->basetype = bt;
    unsigned char cont = 1;
    int64_t count = 0;
    if (w.contents != nullptr) {
        if (!constructedPresent(ctx, w, off)) {
            pos->offset = end;
            return ZEL_ENCODE_ABSENT;
        }
        contentsitem* e = entryAt(ctx, w, off);
        count = e != nullptr ? e->contlength : -1;
        if (count < 0) return ZEL_ENCODE_COUNT;
        if (newElement(ctx, pos, w, CLASS_UNIVERSAL, universal, 1, bt, kNoValue) != 0) return ZEL_ENCODE_NOMEM;
    } else {
        int rc = callExit(ctx, pos, w, CLASS_UNIVERSAL, universal, 1, &cont, true);
        if (rc == ZEL_ENCODE_ABSENT) pos->offset = end;
        if (rc != 0) return rc;
    }
    zelstruct* z = pos->zel;
    if (cont == 0) {
        int rc = lengths(z, ctx->pendingtag, w);
        if (rc != 0) return rc;
        pos->offset = end;
        return 0;
    }

    uint16_t first = after<SEQUENCE_OF>(off);
    if (const mtok* r = recordAt(ctx->module, first); r != nullptr && r[0] == SIZE_CONSTRAINT) first = group::end(r);
    zelenccontext copy = *ctx;
    copy.pendingtag = nullptr;
    copy.optional = 1;
    zelstruct* tail = nullptr;
    int64_t total = 0;
    int encoded = 0;
    int rc = ZEL_ENCODE_ABSENT;
    for (int occ = 0;; ++occ) {
        if (w.contents != nullptr && count < 1) {
            rc = ZEL_ENCODE_ABSENT;
            break;
        }
        clearNames(&copy);
        zelencpos inner{nullptr, first, 0, occ};
        rc = dispatch(&copy, &inner, w);
        if (inner.zel != nullptr) {
            appendChild(z, tail, inner.zel);
            if (total >= 0) total = inner.zel->log < 0 ? zel::kUnknownLength : total + inner.zel->log;
        }
        if (rc != 0) break;
        ++encoded;
        --count;
    }
    if (rc != ZEL_ENCODE_ABSENT) return rc;
    z->loc = total > INT32_MAX ? zel::kUnknownLength : static_cast<int>(total);
    if (w.mode == 1 && encoded == 0 && ctx->optional == 0) {
        switch (z->tagclass) {
            case CLASS_UNIVERSAL: case CLASS_ZELSEGISS: case CLASS_ZELSEGLL: case CLASS_ZELFLEN:
            case CLASS_ZELOccursUntilLKAHD: case CLASS_ZELOccursWhenLKAHD: case CLASS_ZELOccursWhileLKAHD:
                ZELfreezel(z, w.env);
                pos->zel = nullptr;
                pos->offset = end;
                return ZEL_ENCODE_ABSENT;
            default:
                break;
        }
    }
    if ((rc = lengths(z, ctx->pendingtag, w)) != 0) return rc;
    pos->offset = end;
    return 0;
}

// ANY and ANY DEFINED BY: the contents entry names the actual type (its
// contlength holds that type's metatable offset), which is encoded in place.
int hAny(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    if (ctx->pendingtag != nullptr) return taggedOpen(ctx->module, ZEL_ENCODE_TAGGED_OPEN, ZEL_ENCODE_MISPLACED);
    const uint16_t off = pos->offset;
    const bool definedBy = rec[0] == ANY_DEFINED_BY;
    setNames(ctx, rec);
    pos->basetype = BT_ANY;
    int rc;
    if (w.contents != nullptr) {
        contentsitem* e = entryAt(ctx, w, off);
        if (ctx->optional == 0 || (e != nullptr && e->content != nullptr)) {
            if (e == nullptr || e->contlength < 0 || e->contlength >= ctx->module->tblsize) return ZEL_ENCODE_MISPLACED;
            zelstruct* sub = nullptr;
            rc = encodeAt(ctx->module, static_cast<uint16_t>(e->contlength), &sub, w, ctx->uservalue);
            pos->zel = sub;
            if (rc < 0) return rc;
        } else {
            rc = ZEL_ENCODE_ABSENT;
        }
    } else {
        unsigned char cont = 1;
        rc = callExit(ctx, pos, w, CLASS_NONE, 0, 0, &cont, true);
        if (rc < 0) return rc;
    }
    pos->offset = definedBy ? after<ANY_DEFINED_BY>(off) : after<ANY>(off);
    skipConstraint(ctx, pos);
    if (definedBy) skipTableRef(ctx, pos);
    return rc;
}

int hLocalReference(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    const uint16_t off = pos->offset;
    setNames(ctx, rec);
    uint16_t target = 0;
    if (!zel::localRefTarget(ctx->module, off, TYPE_HEAD, &target)) return ZEL_ENCODE_MISPLACED;
    pos->offset = target;
    int rc = dispatch(ctx, pos, w);
    if (rc < 0) return rc;
    pos->offset = after<LOCAL_REFERENCE>(off);
    skipConstraint(ctx, pos);
    return rc;
}

int hExternalReference(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    const uint16_t off = pos->offset;
    uint16_t target;
    moddef* imported = importedType(ctx->module, rec, target);
    if (imported == nullptr) return ZEL_ENCODE_UNRESOLVED;
    setNames(ctx, rec);
    moddef* saved = ctx->module;
    ctx->module = imported;
    pos->offset = target;
    int rc = dispatch(ctx, pos, w);
    ctx->module = saved;
    if (rc < 0) return rc;
    pos->offset = after<EXTERNAL_REFERENCE>(off);
    skipConstraint(ctx, pos);
    return rc;
}

int hSelection(zelenccontext* ctx, zelencpos* pos, Walk& w, const mtok* rec) {
    const uint16_t end = selection::end(rec);
    pos->offset = selection::target(rec);
    int rc = dispatch(ctx, pos, w);
    if (rc < 0) return rc;
    pos->offset = end;
    skipConstraint(ctx, pos);
    return rc;
}

int hConstraint(zelenccontext*, zelencpos* pos, Walk&, const mtok* rec) {
    pos->offset = group::end(rec);
    return ZEL_ENCODE_MISPLACED;
}

int hMisplaced(zelenccontext*, zelencpos*, Walk&, const mtok*) { return ZEL_ENCODE_MISPLACED; }

using Handler = int (*)(zelenccontext*, zelencpos*, Walk&, const mtok*);

// One row per record code (ORDER RecordCode).
constexpr Handler kHandlers[] = {
    hImplicitTag,                  // 0 IMPLICIT_TAG
    hExplicitTag,                  // 1 EXPLICIT_TAG
    hTypeHead,                     // 2 TYPE_HEAD
    hPrimitive<INTEGER>,           // 3 INTEGER
    hChoice,                       // 4 CHOICE
    hMisplaced,                    // 5 CHOICE_ALTERNATIVE
    hMisplaced,                    // 6 CHOICE_END
    hPrimitive<BOOLEAN>,           // 7 BOOLEAN
    hNull,                         // 8 NULL
    hPrimitive<BIT_STRING>,        // 9 BIT_STRING
    hPrimitive<OCTET_STRING>,      // 10 OCTET_STRING
    hSequence,                     // 11 SEQUENCE
    hSequenceOf,                   // 12 SEQUENCE_OF
    hSequence,                     // 13 SET
    hSequenceOf,                   // 14 SET_OF
    hMisplaced,                    // 15 COMPONENT
    hMisplaced,                    // 16 OPTIONAL_COMPONENT
    hMisplaced,                    // 17 DEFAULT_COMPONENT
    hMisplaced,                    // 18 SEQUENCE_END
    hAny,                          // 19 ANY
    hPrimitive<OBJECT_IDENTIFIER>, // 20 OBJECT_IDENTIFIER
    hPrimitive<REAL>,              // 21 REAL
    hPrimitive<ENUMERATED>,        // 22 ENUMERATED
    hLocalReference,               // 23 LOCAL_REFERENCE
    hExternalReference,            // 24 EXTERNAL_REFERENCE
    hPrimitive<CharacterString>,   // 25 CharacterString
    hConstraint,                   // 26 CONSTRAINT
    hMisplaced,                    // 27 VALUE_RANGE
    hMisplaced,                    // 28 SIZE_CONSTRAINT
    hAny,                          // 29 ANY_DEFINED_BY
    hMisplaced,                    // 30 TABLE_HEAD
    hMisplaced,                    // 31 TABLE_ENTRY
    hMisplaced,                    // 32 INTEGER_VALUE
    hMisplaced,                    // 33 OID_VALUE
    hMisplaced,                    // 34 BOOLEAN_VALUE
    hMisplaced,                    // 35 NULL_VALUE
    hMisplaced,                    // 36 HEX_STRING_VALUE
    hMisplaced,                    // 37 BINARY_STRING_VALUE
    hMisplaced,                    // 38 CHARACTER_STRING_VALUE
    hMisplaced,                    // 39 VALUE_HEAD
    hSelection,                    // 40 SELECTION
    hMisplaced,                    // 41 NAMED_NUMBER
    hMisplaced,                    // 42 CHOICE_VALUE
    hMisplaced,                    // 43 TYPED_VALUE
    hMisplaced,                    // 44 UNSUPPORTED_VALUE
    hMisplaced,                    // 45 NAMED_REFERENCE
    hMisplaced,                    // 46 (reserved)
};
static_assert(std::size(kHandlers) == kCodeSlots);

int dispatch(zelenccontext* ctx, zelencpos* pos, Walk& w) {
    w.erroff = pos->offset;
    const mtok* rec = recordAt(ctx->module, pos->offset);
    if (rec == nullptr || rec[0] >= kCodeSlots) return ZEL_ENCODE_MISPLACED;
    if (++w.depth > zel::ber::kMaxHandlerDepth) {
        --w.depth;
        return zel::ber::kEncodeTooDeep;
    }
    int rc = kHandlers[rec[0]](ctx, pos, w, rec);
    --w.depth;
    return rc;
}

// Encodes the type at `offset` of `mod` with an empty context.
int encodeAt(moddef* mod, uint16_t offset, zelstruct** tree, Walk& w, void* uservalue) {
    zelenccontext ctx{nullptr, nullptr, nullptr, mod, uservalue, 0};
    zelencpos pos{nullptr, offset, 0, 0};
    int rc = dispatch(&ctx, &pos, w);
    *tree = pos.zel;
    return rc;
}

}  // namespace

extern "C" ZELEXPORT int ZELencode(moddef* module, unsigned short* offset, contentsitem* contents, zelstruct** tree,
                                   unsigned char mode, zelenv* env, void* uservalue) {
    if (mode > 2) return ZEL_ENCODE_MODE;
    if (tree != nullptr) *tree = nullptr;
    if (module == nullptr || offset == nullptr || tree == nullptr || env == nullptr) return ZEL_ENCODE_MISPLACED;
    Walk w{contents, module, env, mode, *offset, 0};
    int rc = encodeAt(module, *offset, tree, w, uservalue);
    *offset = w.erroff;
    return rc;
}
