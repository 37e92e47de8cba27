// ZELD decoder record handlers.
//
// The decoder walks the metatable of the expected type; one handler per
// record code (47 slots) decides what to read at each record and which ZEL
// structure to make for it. A handler returns 0 (decoded), 1 (the element is
// not present) or a negative result code. In presence-test mode a type
// handler reads nothing and answers the presence test of its ZELD tag.
//
// Every structure a handler makes is stored at its `out` argument at once,
// so that a failure deeper down leaves it attached to the partial tree that
// the caller receives. Children are appended through a tail pointer.
//
// Loops over components, alternatives and constraint elements follow end
// references forward only, and repetitions stop when an element consumed
// nothing, so a damaged metatable or stream cannot make the walk spin.
#include <cstdlib>
#include <iterator>
#include <vector>

#include "common/records.h"
#include "core/walker.h"
#include "zeld/zelddec.h"
#include "zeld/zeldlimits.h"

namespace zel::zeld {

namespace {

using namespace zel::meta;
using namespace zel::walk;

struct Ctx : zel::walk::Context {
    bool presence;  // presence-test mode
};

int dispatch(Ctx* ctx, uint16_t& off, Call& c, zelstruct** out);

inline Ctx cleared(const Ctx* ctx) {
    Ctx copy = *ctx;
    copy.pending = nullptr;
    copy.name = nullptr;
    copy.modname = nullptr;
    copy.presence = false;
    return copy;
}

// Sets the any-identifier flag for the rest of a handler that met a
// ZELUNKNLT tag, and puts the outer value back when the handler ends.
class AnyIdScope {
 public:
    AnyIdScope(Call& c, bool set) : c_(c), outer_(c.anyId) {
        if (set) c.anyId = true;
    }
    ~AnyIdScope() { c_.anyId = outer_; }
    bool outer() const { return outer_; }

 private:
    Call& c_;
    bool outer_;
};

inline uint8_t classOf(const mtok* tagRec) {
    return tagRec != nullptr ? tag::tagClass(tagRec) : static_cast<uint8_t>(CLASS_UNIVERSAL);
}

// Look-ahead test of a look-ahead class tag: its number is the test value
// and its parameters the test's position and width.
inline int lookAheadFor(Call& c, const mtok* tagRec) {
    return lookAhead(c, tag::number(tagRec), tag::first(tagRec), tag::second(tagRec));
}

// Makes the structure of the element at record offset `at`.
int makeStructure(const Ctx* ctx, uint16_t at, Call& c, int32_t universal, uint8_t form, int basetype,
                  zelstruct** out) {
    zelstruct* z =
        newStructure(ctx->modname, ctx->name, ctx->pending, CLASS_UNIVERSAL, universal, form, nullptr, 0, 1, nullptr, c.env);
    if (z == nullptr) return ZEL_DECZELD_NOMEM;
    z->basetype = basetype;
    if (ctx->pending != nullptr) {
        const uint8_t cls = tag::tagClass(ctx->pending);
        const bool lookahead = cls >= CLASS_ZELOccursUntilLKAHD && cls <= CLASS_ZELOccursWhileLKAHD;
        z->idlen = lookahead ? tag::second(ctx->pending) : tag::first(ctx->pending);
    }
    zel::walk::keepSlot(c.treearray, c.top, ctx->module, at, z);
    *out = z;
    return 0;
}

struct Children {
    zelstruct* parent;
    zelstruct* tail = nullptr;
    int64_t octets = 0;  // total length of the children so far
    void add(zelstruct* z) {
        if (z == nullptr) return;
        z->parent = parent;
        if (tail == nullptr) parent->child = z;
        else tail->next = z;
        tail = z;
        if (z->log > 0) octets += z->log;
    }
};

int callExit(uint16_t at, zelstruct* z, unsigned char* block, int length, Call& c) {
    zeldecexit exit = c.env->decexit;
    if (exit == nullptr) return 0;
    return exit(at, z, block, length, c.exituser) == 0 ? 0 : ZEL_DECZELD_EXIT;
}

// Constraint group `r` at `off` after a type: tested when the element was
// decoded and holds a value the tests know (zel::walk::constraintTested),
// skipped otherwise. The position ends at the group's end. constraintStep
// is the test, inline at every type, whether a group stands there.
[[gnu::noinline]] int testConstraint(Ctx* ctx, uint16_t& off, Call& c, int rc, zelstruct* z, bool test,
                                     const mtok* r) {
    const bool tested = test && rc == 0 && !ctx->presence && z != nullptr && z->contents != nullptr &&
                        zel::walk::constraintTested<Tests::Zeld>(z->basetype);
    return zel::walk::constraintGroup(r, off, rc, tested, ZEL_DECZELD_CONSTRAINT, [&](uint16_t at) {
        zelstruct* saved = c.subject;
        c.subject = z;
        zelstruct* none = nullptr;
        int t = dispatch(ctx, at, c, &none);
        c.subject = saved;
        return t;
    });
}

inline int constraintStep(Ctx* ctx, uint16_t& off, Call& c, int rc, zelstruct* z, bool test = true) {
    const mtok* r = recordAt(ctx->module, off);
    if (r == nullptr || r[0] != CONSTRAINT) [[likely]]
        return rc;
    return testConstraint(ctx, off, c, rc, z, test, r);
}

inline void skipTableRef(const Ctx* ctx, uint16_t& off) { off = zel::walk::pastTableRef(ctx->module, off); }

// Reads `length` contents octets into a block the tree owns (none for 0):
// short contents are pieces of shared blocks (released by ZELfreezel like
// blocks of their own), longer ones get a block from mallocate. That block
// grows with the octets that arrive, so a length field larger than the
// stream costs no more memory than the stream delivers.
int readBlock(Call& c, int64_t length, unsigned char** out) {
    *out = nullptr;
    if (length == 0) return 0;
    if (length <= ContentCarver::kMaxPiece) {
        const auto n = static_cast<uint32_t>(length);
        unsigned char* piece = c.carver.take(n, static_cast<uint32_t>(c.s.end - c.s.pos));
        if (piece == nullptr) return ZEL_DECZELD_NOMEM;
        if (int rc = readContents(c, piece, n); rc != 0) {
            c.carver.untake(piece);
            return rc;
        }
        *out = piece;
        return 0;
    }
    size_t cap = length < 65536 ? static_cast<size_t>(length) : 65536;
    auto* block = static_cast<unsigned char*>(mallocate(cap));
    if (block == nullptr) return ZEL_DECZELD_NOMEM;
    size_t got = 0;
    const size_t want = static_cast<size_t>(length);
    while (got < want) {
        if (got == cap) {
            size_t bigger = cap * 2 < want ? cap * 2 : want;
            auto* grown = static_cast<unsigned char*>(std::realloc(block, bigger));
            if (grown == nullptr) {
                std::free(block);
                return ZEL_DECZELD_NOMEM;
            }
            block = grown;
            cap = bigger;
        }
        const size_t part = cap - got < want - got ? cap - got : want - got;
        int rc = readContents(c, block + got, part);
        if (rc != 0) {
            std::free(block);
            return rc;
        }
        got += part;
    }
    *out = block;
    return 0;
}

// Contents of a segmented string, segment by segment: each segment's octets
// in a block of their own. With a user decode exit every block goes to the
// exit (the library releases it afterwards) and the structure keeps the last
// one; without one the blocks become the structure's zelsegment list.
int segmentedString(uint16_t at, Call& c, zelstruct* z) {
    zelsegment* tail = nullptr;
    int64_t total = 0;
    for (;;) {
        const int64_t n = c.seg.left;
        unsigned char* block = nullptr;
        if (n > 0) {
            block = static_cast<unsigned char*>(mallocate(static_cast<size_t>(n)));
            if (block == nullptr) return ZEL_DECZELD_NOMEM;
            int rc = streamRead(c.s, block, static_cast<size_t>(n));
            if (rc != 0) {
                std::free(block);
                return rc;
            }
        }
        c.seg.left = 0;
        if (c.env->decexit != nullptr) {
            int rc = callExit(at, z, block, static_cast<int>(n), c);
            if (c.seg.last && rc == 0) {
                z->contents = block;
                z->loc = static_cast<int>(n);
            } else {
                std::free(block);
            }
            if (rc != 0) return rc;
        } else if (n > 0) {
            auto* s = static_cast<zelsegment*>(mallocate(sizeof(zelsegment)));
            if (s == nullptr) {
                std::free(block);
                return ZEL_DECZELD_NOMEM;
            }
            s->seglen = static_cast<int>(n);
            s->segdata = block;
            if (tail == nullptr) z->segments = s;
            else tail->segnext = s;
            tail = s;
            total += n;
            if (total > INT32_MAX) return ZEL_DECZELD_LENGTH;
            z->loc = static_cast<int>(total);
        }
        if (c.seg.last) break;
        int rc = readSegmentHeader(c);
        if (rc != 0) return rc;
    }
    c.seg = Segments{};
    return 0;
}

// ---------------------------------------------------------------------------
// Primitive and string types
// ---------------------------------------------------------------------------

// Whether a primitive of kind `kind` (Plain: INTEGER and ENUMERATED, the
// only plain types with a ZELD form) takes a tag of class `cls`.
bool accepted(PrimKind kind, uint8_t cls, int32_t V) {
    switch (cls) {
        case CLASS_ZELTL:
        case CLASS_ZELLT:
        case CLASS_ZELLENGTH: return true;
        case CLASS_UNIVERSAL:
        case CLASS_ZELUNIQUE: return kind == PrimKind::Boolean || kind == PrimKind::Null;
        case CLASS_ZELFLEN: return kind == PrimKind::Plain || kind == PrimKind::String;
        case CLASS_ZELSEGISS:
        case CLASS_ZELSEGLL: return kind == PrimKind::String;
        case CLASS_ZELUNKNLT: return V != kNotGiven || kind == PrimKind::Boolean || kind == PrimKind::Null;
        default: return false;
    }
}

// The rule of each primitive type is its row of zel::walk::kPrimRules; the
// constraint step tests the types whose values the tests know, unless the
// value came in segments.
int primitive(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, const PrimRule& s, zelstruct** out) {
    const uint16_t at = off;
    c.err.offset = at;
    setNames(ctx, rec);
    const mtok* tagRec = ctx->pending;
    if (ctx->presence) return presence(c, tagRec);
    const uint8_t cls = classOf(tagRec);
    const int32_t V = tagRec != nullptr ? tag::number(tagRec) : kNotGiven;
    AnyIdScope scope(c, cls == CLASS_ZELUNKNLT);
    bool segmented = false;
    auto finish = [&](int rc, zelstruct* z) {
        off = zel::walk::pastPrimitive(s, at, rec);
        // EXTERNAL: the reference to its ANY table stands before the
        // constraints.
        if (zel::walk::hasTableRef(s, rec)) skipTableRef(ctx, off);
        return constraintStep(ctx, off, c, rc, z, s.tested && !segmented);
    };
    if (!accepted(s.kind, cls, V)) return ZEL_DECZELD_MISPLACED;
    // No prefix and no value: an untagged NULL, and a BOOLEAN or NULL of
    // unknown layout (ZELUNKNLT without identifier).
    if ((s.kind == PrimKind::Null && cls == CLASS_UNIVERSAL) || (cls == CLASS_ZELUNKNLT && V == kNotGiven)) {
        return finish(0, nullptr);
    }
    zelstruct* z = nullptr;
    int rc = makeStructure(ctx, at, c, s.universal, 0, s.basetype, &z);
    if (rc != 0) return rc;
    *out = z;
    Prefix p;
    if (cls == CLASS_UNIVERSAL) {
        p.hasLength = true;
        p.length = 1;  // an untagged BOOLEAN: one contents octet
    } else {
        if ((rc = readPrefix(c, tagRec, scope.outer(), p)) != 0) return rc;
        if (p.hasId) z->tagnum = static_cast<int>(p.id);
    }
    if (p.segmented) {
        segmented = true;
        if ((rc = segmentedString(at, c, z)) != 0) return rc;
        z->log = totalLength(tagRec, p, z->loc);
        return finish(0, z);
    }
    const int64_t fixed = s.kind == PrimKind::Boolean ? 1 : s.kind == PrimKind::Null ? 0 : zel::kUnknownLength;
    if (!p.hasLength) {
        p.length = fixed;  // ZELUNIQUE carries no length: the type's own
    } else if (fixed >= 0 && p.length != fixed) {
        c.err.offset = at;
        c.failLength(p.field, p.fieldWidth);
        return ZEL_DECZELD_LENGTH;
    }
    unsigned char* block = nullptr;
    if ((rc = readBlock(c, p.length, &block)) != 0) return rc;
    z->contents = block;
    z->loc = static_cast<int>(p.length);
    z->log = totalLength(tagRec, p, p.length);
    if (s.kind != PrimKind::Null && (rc = callExit(at, z, block, z->loc, c)) != 0) return rc;
    return finish(0, z);
}

// (The rule with its tag number, CharacterString's taken from the record.)
template <RecordCode Code>
int hPrimitive(Ctx* x, uint16_t& o, Call& c, const mtok* r, zelstruct** z) {
    PrimRule s = prim<Code>;
    s.universal = universalOf(s, r);
    return primitive(x, o, c, r, s, z);
}

// ---------------------------------------------------------------------------
// Tags, heads and references
// ---------------------------------------------------------------------------

int hImplicitTag(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    setNames(ctx, rec);
    Ctx copy = *ctx;
    if (copy.pending == nullptr) copy.pending = rec;  // the outermost tag wins
    off = after<IMPLICIT_TAG>(off);
    return dispatch(&copy, off, c, out);
}

int hTypeHead(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    const uint16_t at = off;
    setNames(ctx, rec);
    zeldecexit saved = c.env->decexit;
    if (!ctx->presence && saved != nullptr && saved(at, nullptr, nullptr, 0, c.exituser) != 0) {
        c.err.offset = at;
        return ZEL_DECZELD_EXIT;
    }
    off = after<TYPE_HEAD>(at);
    int rc = dispatch(ctx, off, c, out);
    c.env->decexit = saved;
    return rc;
}

int hLocalReference(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    const uint16_t at = off;
    setNames(ctx, rec);
    uint16_t target = 0;
    if (!zel::localRefTarget(ctx->module, at, TYPE_HEAD, &target)) {
        c.err.offset = at;
        return ZEL_DECZELD_MISPLACED;
    }
    int rc = dispatch(ctx, target, c, out);
    if (rc < 0 || ctx->presence) return rc;
    off = after<LOCAL_REFERENCE>(at);
    return constraintStep(ctx, off, c, rc, *out);
}

int hExternalReference(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    const uint16_t at = off;
    c.err.offset = at;
    Ctx copy;
    uint16_t target;
    if (!enterImported(ctx, rec, copy, target)) return ZEL_DECZELD_UNRESOLVED;
    int rc = dispatch(&copy, target, c, out);
    if (rc < 0 || ctx->presence) return rc;
    off = after<EXTERNAL_REFERENCE>(at);
    return constraintStep(ctx, off, c, rc, *out);
}

// No limit on a constructed element's contents length.
constexpr int64_t kNoLimit = -1;

// Reads the prefix of a constructed element's tag. Sets the contents length
// limit (kNoLimit: none) for the classes whose prefix gives one.
int constructedPrefix(Call& c, const mtok* tagRec, bool anyId, zelstruct* z, Prefix& p, int64_t& limit) {
    limit = kNoLimit;
    p = Prefix{};
    const uint8_t cls = classOf(tagRec);
    if (cls == CLASS_UNIVERSAL || (cls >= CLASS_ZELOccursUntilLKAHD && cls <= CLASS_ZELOccursWhileLKAHD)) return 0;
    if (cls == CLASS_ZELUNKNLT && tag::number(tagRec) == kNotGiven) return 0;
    int rc = readPrefix(c, tagRec, anyId, p);
    if (rc != 0) return rc;
    if (p.hasId) z->tagnum = static_cast<int>(p.id);
    if (p.hasLength && !p.segmented) limit = p.length;
    return 0;
}

// End of a constructed element: its octets must match what its prefix
// announced, and a segmented element must have used up its segments.
int constructedEnd(Call& c, uint16_t at, const mtok* tagRec, const Prefix& p, int64_t limit, zelstruct* z,
                   int64_t decoded) {
    if (decoded > INT32_MAX) decoded = INT32_MAX;
    z->loc = static_cast<int>(decoded);
    if (limit >= 0 && decoded != limit) {
        c.err.offset = at;
        const uint8_t cls = classOf(tagRec);
        const int width = cls == CLASS_ZELTL || cls == CLASS_ZELLT ? tag::second(tagRec)
                          : cls == CLASS_ZELLENGTH                ? tag::number(tagRec)
                          : cls == CLASS_ZELUNKNLT                ? tag::first(tagRec)
                          : cls == CLASS_ZELSEGISS                ? 2
                                                                  : 4;
        c.failLength(static_cast<uint32_t>(decoded), width);
        return ZEL_DECZELD_LENGTH;
    }
    if (p.segmented) {
        int rc = finishSegmented(c);
        if (rc != 0) {
            c.err.offset = at;
            return rc;
        }
    }
    z->log = totalLength(tagRec, p, decoded);
    return 0;
}

int hExplicitTag(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    const uint16_t at = off;
    const uint16_t end = tag::end(rec);
    c.err.offset = at;
    setNames(ctx, rec);
    const mtok* tagRec = ctx->pending;
    if (ctx->presence) return presence(c, tagRec);
    const uint8_t cls = classOf(tagRec);
    AnyIdScope scope(c, cls == CLASS_ZELUNKNLT);
    if (cls == CLASS_ZELOccursWhenLKAHD) {
        int r = lookAheadFor(c, tagRec);
        if (r != 0) {
            if (r == 1) off = end;
            return r;
        }
    }
    zelstruct* z = nullptr;
    int rc = makeStructure(ctx, at, c, tag::number(rec), 1, BT_UNKNOWN, &z);
    if (rc != 0) return rc;
    *out = z;
    Prefix p;
    int64_t limit = kNoLimit;
    if ((rc = constructedPrefix(c, tagRec, scope.outer(), z, p, limit)) != 0) return rc;
    Ctx copy = *ctx;
    copy.pending = nullptr;
    uint16_t inner = after<EXPLICIT_TAG>(at);
    zelstruct* child = nullptr;
    rc = dispatch(&copy, inner, c, &child);
    Children kids{z};
    kids.add(child);
    if (rc == 1) {
        c.err.offset = at;
        return ZEL_DECZELD_MANDATORY;
    }
    if (rc != 0) return rc;
    if (child != nullptr) z->basetype = child->basetype;
    if ((rc = constructedEnd(c, at, tagRec, p, limit, z, kids.octets)) != 0) return rc;
    off = end;
    return 0;
}

// ---------------------------------------------------------------------------
// Constructed types
// ---------------------------------------------------------------------------

struct Group : zel::walk::Component {
    uint16_t at;  // the component record
};

// Reads the component record at `off`; false when something else stands
// there or its end does not lie ahead of it.
bool readGroup(const mtok* comp, uint16_t off, Group& g) {
    g.at = off;
    return zel::walk::readComponent(comp, off, g) && g.end > off;
}

// Presence test of an element that must carry an identifier (SET members,
// SEQUENCE OF and SET OF elements): the first tag record of the type,
// through heads, references and constraint groups; a CHOICE is present when
// one of its alternatives is.
int identifiedPresence(Call& c, moddef* mod, uint16_t off, int depth) {
    if (depth > kMaxHandlerDepth) return kDecodeTooDeep;
    for (int steps = 0; steps < kMaxHandlerDepth; ++steps) {
        const mtok* r = recordAt(mod, off);
        if (r == nullptr) return ZEL_DECZELD_MISPLACED;
        switch (r[0]) {
            case TYPE_HEAD:
                off = after<TYPE_HEAD>(off);
                break;
            case CONSTRAINT:
                if (group::end(r) <= off) return ZEL_DECZELD_MISPLACED;
                off = group::end(r);
                break;
            case LOCAL_REFERENCE: {
                uint16_t to = 0;
                if (!zel::localRefTarget(mod, off, TYPE_HEAD, &to)) return ZEL_DECZELD_MISPLACED;
                off = to;
                break;
            }
            case EXTERNAL_REFERENCE: {
                mod = importedType(mod, r, off);
                if (mod == nullptr) return ZEL_DECZELD_UNRESOLVED;
                break;
            }
            case CHOICE: {
                uint16_t alt = after<CHOICE>(off);
                for (;;) {
                    const mtok* a = recordAt(mod, alt);
                    if (a == nullptr) return ZEL_DECZELD_MISPLACED;
                    if (a[0] == CHOICE_END) return 1;
                    if (a[0] != CHOICE_ALTERNATIVE || group::end(a) <= alt) return ZEL_DECZELD_MISPLACED;
                    int rc = identifiedPresence(c, mod, after<CHOICE_ALTERNATIVE>(alt), depth + 1);
                    if (rc <= 0) return rc;
                    alt = group::end(a);
                }
            }
            case IMPLICIT_TAG:
            case EXPLICIT_TAG:
                switch (tag::tagClass(r)) {
                    case CLASS_ZELTL: case CLASS_ZELLT: case CLASS_ZELSEGISS: case CLASS_ZELSEGLL:
                    case CLASS_ZELUNIQUE:
                        return presence(c, r);
                    case CLASS_ZELUNKNLT:
                        return tag::number(r) != kNotGiven ? presence(c, r) : ZEL_DECZELD_MISPLACED;
                    default:
                        return ZEL_DECZELD_MISPLACED;
                }
            default:
                return ZEL_DECZELD_MISPLACED;
        }
    }
    return kDecodeTooDeep;  // a chain of references that does not end
}

int sequenceComponents(Ctx* ctx, uint16_t at, Call& c, Children& kids, int64_t limit) {
    uint16_t off = after<SEQUENCE>(at);
    for (;;) {
        const mtok* comp = recordAt(ctx->module, off);
        if (comp == nullptr) {
            c.err.offset = off;
            return ZEL_DECZELD_MISPLACED;
        }
        if (comp[0] == SEQUENCE_END) return 0;
        Group g;
        if (!readGroup(comp, off, g)) {
            c.err.offset = off;
            return ZEL_DECZELD_MISPLACED;
        }
        Ctx copy = cleared(ctx);
        if (g.code != COMPONENT) {
            // An optional component past the announced length is absent.
            bool present = false;
            if (limit < 0 || kids.octets < limit) {
                Ctx probe = copy;
                probe.presence = true;
                uint16_t p = g.first;
                zelstruct* none = nullptr;
                int r = dispatch(&probe, p, c, &none);
                if (r < 0) return r;
                present = r == 0;
            }
            if (!present) {
                off = g.end;
                continue;
            }
        }
        zelstruct* child = nullptr;
        uint16_t p = g.first;
        int rc = dispatch(&copy, p, c, &child);
        kids.add(child);
        if (rc < 0) return rc;
        if (rc == 1 && g.code == COMPONENT) {
            c.err.offset = g.at;
            return ZEL_DECZELD_MANDATORY;
        }
        off = g.end;
    }
}

int setComponents(Ctx* ctx, uint16_t at, Call& c, Children& kids, int64_t limit) {
    std::vector<Group> groups;
    uint16_t off = after<SEQUENCE>(at);
    for (;;) {
        const mtok* comp = recordAt(ctx->module, off);
        Group g;
        if (comp == nullptr || (comp[0] != SEQUENCE_END && !readGroup(comp, off, g))) {
            c.err.offset = off;
            return ZEL_DECZELD_MISPLACED;
        }
        if (comp[0] == SEQUENCE_END) break;
        groups.push_back(g);
        off = g.end;
    }
    std::vector<bool> done(groups.size(), false);
    size_t left = groups.size();
    while (left > 0 && (limit < 0 || kids.octets < limit)) {
        size_t found = groups.size();
        for (size_t i = 0; i < groups.size() && found == groups.size(); ++i) {
            if (done[i]) continue;
            int r = identifiedPresence(c, ctx->module, groups[i].first, c.depth);
            if (r < 0) {
                c.err.offset = groups[i].at;
                return r;
            }
            if (r == 0) found = i;
        }
        if (found == groups.size()) break;
        Ctx copy = cleared(ctx);
        zelstruct* child = nullptr;
        uint16_t p = groups[found].first;
        int rc = dispatch(&copy, p, c, &child);
        kids.add(child);
        if (rc < 0) return rc;
        done[found] = true;
        --left;
        if (rc == 1 && groups[found].code == COMPONENT) {
            c.err.offset = groups[found].at;
            return ZEL_DECZELD_MANDATORY;
        }
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!done[i] && groups[i].code == COMPONENT) {
            c.err.offset = groups[i].at;
            return ZEL_DECZELD_MANDATORY;
        }
    }
    return 0;
}

int hSequence(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    const uint16_t at = off;
    const bool isSet = rec[0] == SET;
    const uint16_t endRecord = sequence::end(rec);
    c.err.offset = at;
    setNames(ctx, rec);
    const mtok* tagRec = ctx->pending;
    if (ctx->presence) return presence(c, tagRec);
    const uint8_t cls = classOf(tagRec);
    if (cls == CLASS_ZELOccursUntilLKAHD || cls == CLASS_ZELOccursWhileLKAHD ||
        (isSet && cls == CLASS_ZELOccursWhenLKAHD))
        return ZEL_DECZELD_MISPLACED;
    if (endRecord <= at) return ZEL_DECZELD_MISPLACED;
    AnyIdScope scope(c, cls == CLASS_ZELUNKNLT);
    auto finish = [&](int rc) {
        off = after<SEQUENCE_END>(endRecord);
        return constraintStep(ctx, off, c, rc, nullptr, false);
    };
    if (cls == CLASS_ZELOccursWhenLKAHD) {
        int r = lookAheadFor(c, tagRec);
        if (r < 0) return r;
        if (r == 1) return finish(1);
    }
    zelstruct* z = nullptr;
    int rc = makeStructure(ctx, at, c, isSet ? kUniversalSet : kUniversalSequence, 1, isSet ? BT_SET : BT_SEQUENCE, &z);
    if (rc != 0) return rc;
    *out = z;
    Prefix p;
    int64_t limit = kNoLimit;
    if ((rc = constructedPrefix(c, tagRec, scope.outer(), z, p, limit)) != 0) return rc;
    Children kids{z};
    rc = isSet ? setComponents(ctx, at, c, kids, limit) : sequenceComponents(ctx, at, c, kids, limit);
    if (rc != 0) {
        z->loc = kids.octets > INT32_MAX ? INT32_MAX : static_cast<int>(kids.octets);
        return rc;
    }
    if ((rc = constructedEnd(c, at, tagRec, p, limit, z, kids.octets)) != 0) return rc;
    return finish(0);
}

int hSequenceOf(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    const uint16_t at = off;
    const bool isSet = rec[0] == SET_OF;
    const uint16_t end = sequenceOf::end(rec);
    c.err.offset = at;
    setNames(ctx, rec);
    const mtok* tagRec = ctx->pending;
    if (ctx->presence) return presence(c, tagRec);
    const uint8_t cls = classOf(tagRec);
    if (cls == CLASS_ZELOccursWhenLKAHD) return ZEL_DECZELD_MISPLACED;
    AnyIdScope scope(c, cls == CLASS_ZELUNKNLT);
    const bool until = cls == CLASS_ZELOccursUntilLKAHD;
    const bool whilst = cls == CLASS_ZELOccursWhileLKAHD;
    // Repetition condition: the test value of a look-ahead class, else the
    // identifier of the element type.
    uint16_t first = after<SEQUENCE_OF>(at);
    if (const mtok* r = recordAt(ctx->module, first); r != nullptr && r[0] == SIZE_CONSTRAINT) first = group::end(r);
    auto more = [&]() -> int {
        if (until || whilst) {
            int r = lookAheadFor(c, tagRec);
            if (r < 0) return r;
            // At the end of the stream (or of the enclosing segmented
            // element) nothing follows that could repeat.
            if (until && r == 1 && noMoreOctets(c)) return 1;
            return (r == 0) == whilst ? 0 : 1;
        }
        int r = identifiedPresence(c, ctx->module, first, c.depth);
        if (r < 0) c.err.offset = first;
        return r;
    };
    if (until || whilst) {
        int r = more();
        if (r != 0) {
            if (r == 1) off = end;
            return r;
        }
    }
    zelstruct* z = nullptr;
    int rc = makeStructure(ctx, at, c, isSet ? kUniversalSet : kUniversalSequence, 1,
                           isSet ? BT_SET_OF : BT_SEQUENCE_OF, &z);
    if (rc != 0) return rc;
    *out = z;
    Prefix p;
    int64_t limit = kNoLimit;
    if ((rc = constructedPrefix(c, tagRec, scope.outer(), z, p, limit)) != 0) return rc;
    Children kids{z};
    for (;;) {
        if (limit >= 0 && kids.octets >= limit) break;
        int r = more();
        if (r < 0) return r;
        if (r == 1) break;
        const uint64_t before = c.s.consumed;
        Ctx copy = cleared(ctx);
        zelstruct* child = nullptr;
        uint16_t e = first;
        rc = dispatch(&copy, e, c, &child);
        kids.add(child);
        if (rc < 0) return rc;
        if (rc == 1) break;
        if (c.s.consumed == before) {
            // An element of no octets would repeat for ever.
            c.err.offset = first;
            return ZEL_DECZELD_MISPLACED;
        }
    }
    if ((rc = constructedEnd(c, at, tagRec, p, limit, z, kids.octets)) != 0) return rc;
    off = end;
    return 0;
}

int hChoice(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    const uint16_t at = off;
    c.err.offset = at;
    if (ctx->pending != nullptr) return taggedOpen(ctx->module, ZEL_DECZELD_TAGGED_CHOICE, ZEL_DECZELD_MISPLACED);
    const uint16_t endRecord = choice::end(rec);
    if (endRecord <= at) return ZEL_DECZELD_MISPLACED;
    uint16_t alt = after<CHOICE>(at);
    int rc = 1;
    for (;;) {
        const mtok* a = recordAt(ctx->module, alt);
        if (a == nullptr || (a[0] != CHOICE_END && (a[0] != CHOICE_ALTERNATIVE || group::end(a) <= alt))) {
            c.err.offset = alt;
            return ZEL_DECZELD_MISPLACED;
        }
        if (a[0] == CHOICE_END) break;
        Ctx probe = *ctx;
        zel::walk::clearNames(&probe);
        probe.presence = true;
        uint16_t p = after<CHOICE_ALTERNATIVE>(alt);
        zelstruct* none = nullptr;
        int r = dispatch(&probe, p, c, &none);
        if (r < 0) return r;
        if (r == 0) {
            // In presence-test mode a CHOICE is present when an alternative is.
            if (ctx->presence) return 0;
            Ctx copy = *ctx;
            zel::walk::clearNames(&copy);
            p = after<CHOICE_ALTERNATIVE>(alt);
            rc = dispatch(&copy, p, c, out);
            break;
        }
        alt = group::end(a);
    }
    if (ctx->presence) return 1;
    if (rc < 0) return rc;
    off = after<CHOICE_END>(endRecord);
    return constraintStep(ctx, off, c, rc, *out);
}

// ---------------------------------------------------------------------------
// Constraint records (tested on c.subject)
// ---------------------------------------------------------------------------

// A constraint record's handler gives kInside or kOutside for the value of
// c.subject, or a negative code.
int hConstraint(Ctx* ctx, uint16_t& off, Call& c, const mtok*, zelstruct** out) {
    uint16_t first;
    if (!zel::walk::constraintBody(ctx->module, off, first)) return kInside;
    return dispatch(ctx, first, c, out);
}

int hValueRange(Ctx*, uint16_t&, Call& c, const mtok* rec, zelstruct**) {
    return zel::walk::valueRange<Tests::Zeld>(rec, c.subject, ZEL_DECZELD_MISPLACED);
}

int hSizeConstraint(Ctx* ctx, uint16_t& off, Call& c, const mtok* rec, zelstruct** out) {
    return zel::walk::sizeElements<zel::walk::EndCheck::BeforeTest>(
        ctx->module, off, rec, ZEL_DECZELD_MISPLACED, [&](uint16_t at) { return dispatch(ctx, at, c, out); });
}

int hIntegerValue(Ctx*, uint16_t&, Call& c, const mtok* rec, zelstruct**) {
    return zel::walk::integerValue(rec, c.subject, ZEL_DECZELD_MISPLACED);
}

// Records without ZELD decoding (BIT STRING, ANY, OBJECT IDENTIFIER, REAL,
// SELECTION, values) and records that may not stand where they were met.
int hUnsupported(Ctx*, uint16_t& off, Call& c, const mtok*, zelstruct**) {
    c.err.offset = off;
    return ZEL_DECZELD_MISPLACED;
}

using Handler = int (*)(Ctx*, uint16_t&, Call&, const mtok*, zelstruct**);

// One row per record code (ORDER RecordCode).
constexpr Handler kHandlers[] = {
    hImplicitTag,                // 0 IMPLICIT_TAG
    hExplicitTag,                // 1 EXPLICIT_TAG
    hTypeHead,                   // 2 TYPE_HEAD
    hPrimitive<INTEGER>,         // 3 INTEGER
    hChoice,                     // 4 CHOICE
    hUnsupported,                // 5 CHOICE_ALTERNATIVE
    hUnsupported,                // 6 CHOICE_END
    hPrimitive<BOOLEAN>,         // 7 BOOLEAN
    hPrimitive<NULL_TYPE>,       // 8 NULL
    hUnsupported,                // 9 BIT_STRING
    hPrimitive<OCTET_STRING>,    // 10 OCTET_STRING
    hSequence,                   // 11 SEQUENCE
    hSequenceOf,                 // 12 SEQUENCE_OF
    hSequence,                   // 13 SET
    hSequenceOf,                 // 14 SET_OF
    hUnsupported,                // 15 COMPONENT
    hUnsupported,                // 16 OPTIONAL_COMPONENT
    hUnsupported,                // 17 DEFAULT_COMPONENT
    hUnsupported,                // 18 SEQUENCE_END
    hUnsupported,                // 19 ANY
    hUnsupported,                // 20 OBJECT_IDENTIFIER
    hUnsupported,                // 21 REAL
    hPrimitive<ENUMERATED>,      // 22 ENUMERATED
    hLocalReference,             // 23 LOCAL_REFERENCE
    hExternalReference,          // 24 EXTERNAL_REFERENCE
    hPrimitive<CharacterString>, // 25 CharacterString
    hConstraint,                 // 26 CONSTRAINT
    hValueRange,                 // 27 VALUE_RANGE
    hSizeConstraint,             // 28 SIZE_CONSTRAINT
    hUnsupported,                // 29 ANY_DEFINED_BY
    hUnsupported,                // 30 TABLE_HEAD
    hUnsupported,                // 31 TABLE_ENTRY
    hIntegerValue,               // 32 INTEGER_VALUE
    hUnsupported,                // 33 OID_VALUE
    hUnsupported,                // 34 BOOLEAN_VALUE
    hUnsupported,                // 35 NULL_VALUE
    hUnsupported,                // 36 HEX_STRING_VALUE
    hUnsupported,                // 37 BINARY_STRING_VALUE
    hUnsupported,                // 38 CHARACTER_STRING_VALUE
    hUnsupported,                // 39 VALUE_HEAD
    hUnsupported,                // 40 SELECTION
    hUnsupported,                // 41 NAMED_NUMBER
    hUnsupported,                // 42 CHOICE_VALUE
    hUnsupported,                // 43 TYPED_VALUE
    hUnsupported,                // 44 UNSUPPORTED_VALUE
    hUnsupported,                // 45 NAMED_REFERENCE
    hUnsupported,                // 46 (reserved)
};
static_assert(std::size(kHandlers) == kCodeSlots);

int dispatch(Ctx* ctx, uint16_t& off, Call& c, zelstruct** out) {
    const mtok* rec = recordAt(ctx->module, off);
    if (rec == nullptr || rec[0] >= kCodeSlots) {
        c.err.offset = off;
        return ZEL_DECZELD_MISPLACED;
    }
    if (++c.depth > kMaxHandlerDepth) {
        --c.depth;
        c.err.offset = off;
        return kDecodeTooDeep;
    }
    int rc = kHandlers[rec[0]](ctx, off, c, rec, out);
    --c.depth;
    return rc;
}

}  // namespace

int decodeType(Call& c, moddef* module, uint16_t offset, zelstruct** out) {
    return walkFrom(c, module, offset, false, out);
}

int walkFrom(Call& c, moddef* module, uint16_t offset, bool presence, zelstruct** out) {
    Ctx ctx{{nullptr, nullptr, nullptr, module}, presence};
    uint16_t off = offset;
    return dispatch(&ctx, off, c, out);
}

}  // namespace zel::zeld
