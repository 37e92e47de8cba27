// ZELD decode plans (see zeldplan.h).
//
// A plan node stands for "decode the type whose records start at this
// offset, with an empty context": the records that only pass the context on
// (IMPLICIT_TAG, TYPE_HEAD, LOCAL_REFERENCE) are folded into the node of the
// type they lead to, which then carries the name, module name, pending tag
// and tree array slot that the walk would use, and the number of handlers
// the walk runs up to the type's own (so the walk's depth limit is kept
// exactly: the plan declines wherever the walk could meet it). Every element
// the plan decodes starts with an empty context (components, alternatives,
// repeated items and the type itself), so one node per offset suffices.
//
// The plan takes on INTEGER, ENUMERATED, BOOLEAN, NULL, OCTET STRING and the
// character strings tagged ZELTL, ZELLT, ZELLENGTH, ZELUNIQUE or ZELFLEN
// (or untagged where the walk accepts it), SEQUENCE, SEQUENCE OF and SET OF
// with those prefixes or the look-ahead classes the walk accepts, and
// untagged CHOICE. Everything else (SET, EXPLICIT_TAG, other modules,
// segmented and ZELUNKNLT elements, tested constraints, anything the walk
// refuses) is a Walk node: the record walk decodes it, from the state the
// walk itself would be in. Presence tests of optional components and
// alternatives are the walk's last step (the presence test of the pending
// tag) made directly, or the walk in presence-test mode.
//
// Plans are built per module and root type, on first use, in a cache of the
// calling thread. A cached module is recognised by its definition's address,
// table and name pointers and a copy of its metatable octets, compared on
// every call. A decode started from inside another (a read exit that
// decodes) runs by the walk alone, so a plan never changes under a running
// decode.
//
// Every rule here is a rule of a record handler of the walk
// (zeldhandlers.cpp) written a second time; a rule changed on one side is
// changed on the other. ZeldPlans.* (plan_test.cpp) compare the two over the
// example schemas, the ZELD fuzz inputs and damaged forms of them.
#include "zeld/zeldplan.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/records.h"
#include "core/walker.h"
#include "zeld/zeldlimits.h"

namespace zel::zeld {
namespace {

using namespace zel::meta;

enum class K : uint8_t { Walk, Nothing, Prim, Sequence, SequenceOf, Choice };
enum class Fixed : int8_t { None = -1, Null = 0, Boolean = 1 };  // contents length of BOOLEAN, NULL
// How the prefix is read: none, a fixed length, an identifier and a length
// (TL) or a length and an identifier (LT) of the widths named, or of any
// widths, a length only, an identifier only.
enum class Pre : uint8_t { None, Flen, Tl11, Tl12, Tl21, Tl22, Lt11, Lt12, Lt21, Lt22, Tl, Lt, Length, Unique };

// A look-ahead test (value `want` under `mask` in the n octets k past the
// read position) that the plan makes itself when those octets lie in the
// buffer outside a segmented element; otherwise the stream functions make it.
struct Look {
    enum : uint8_t { Stream, Peek, Never } kind = Stream;  // Never: never present (ZELLENGTH, ZELFLEN)
    uint8_t k = 0, n = 0;
    uint32_t want = 0, mask = 0xFFFFFFFFu;
};

inline uint32_t lowOctets(int64_t v, int n) {
    const auto u = static_cast<uint32_t>(v);
    return n >= 4 ? u : u & ((1u << (8 * n)) - 1u);
}

// Walk: lookAhead's tests of its offset and width.
inline Look peekAt(int64_t value, int64_t k, int64_t n, uint32_t mask = 0xFFFFFFFFu) {
    Look l;
    if (k < 0 || k >= 256 || n < 0 || n > 4) return l;
    l.kind = Look::Peek;
    l.k = static_cast<uint8_t>(k);
    l.n = static_cast<uint8_t>(n);
    l.mask = mask;
    l.want = lowOctets(value, static_cast<int>(n)) & mask;
    return l;
}

// Walk: presence() of a tag record (null: untagged).
inline Look presenceLook(const mtok* t) {
    if (t == nullptr) return {};
    const int32_t V = tag::number(t), P1 = tag::first(t), P2 = tag::second(t);
    switch (tag::tagClass(t)) {
        case CLASS_ZELTL:
        case CLASS_ZELUNIQUE: return peekAt(V, 0, P1);
        case CLASS_ZELLT: return peekAt(V, P2, P1);
        case CLASS_ZELSEGISS: return peekAt(V, 2, 3, 0xFFFF7Fu);
        case CLASS_ZELSEGLL: return peekAt(V, 2, P2);
        case CLASS_ZELOccursWhenLKAHD: return peekAt(V, P1, P2);
        case CLASS_ZELLENGTH:
        case CLASS_ZELFLEN: {
            Look l;
            l.kind = Look::Never;
            return l;
        }
        default: return {};
    }
}

constexpr int kMaxChain = 64;      // records folded into one node or probe
constexpr int kBuildDepth = 256;   // nesting of the builder itself
constexpr int kDecline = 2;        // (no handler result): the walk decodes the element

// Presence test of an optional component or a CHOICE alternative.
struct Probe {
    bool walk = true;            // by the walk in presence-test mode
    bool heads = false;          // passes a TYPE_HEAD, which puts the decode exit back
    uint16_t first = 0;          // record the walk starts at
    uint16_t at = 0;             // type record whose handler answers
    uint16_t depth = 0;          // handlers the walk runs for it
    const mtok* tag = nullptr;   // the pending tag tested (null: none)
    Look look;                   // its look-ahead test
};

struct Node;
struct Edge {
    uint8_t code;    // COMPONENT, OPTIONAL_COMPONENT, DEFAULT_COMPONENT or CHOICE_ALTERNATIVE
    uint16_t at;     // the component record
    int32_t node;
    Probe probe;     // (not for COMPONENT)
    const Node* to = nullptr;  // the node's address, set by link()
};

struct Node {
    K kind = K::Walk;
    Pre pre = Pre::None;
    uint8_t cls = CLASS_UNIVERSAL;  // class of the pending tag
    uint8_t tagclass = CLASS_UNIVERSAL;  // the structure's tag before the prefix is read
    Fixed fixed = Fixed::None;
    bool heads = false;             // folds a TYPE_HEAD
    bool set = false;               // SET OF
    uint16_t first = 0;             // record the walk starts at
    uint16_t at = 0;                // type record: tree array slot, error offset
    uint16_t handlers = 0;          // handlers the walk runs up to the type's own
    uint16_t elementFirst = 0;      // SEQUENCE OF: first record of the element type
    int32_t V = 0, P1 = 0, P2 = 0;  // pending tag parameters
    int32_t tagnum = 0;
    uint32_t want = 0;              // identifier expected (in its width)
    int32_t basetype = 0;
    int32_t idlen = -1;
    int32_t extra = 0;              // prefix octets that the total length adds
    int32_t lengthWidth = 4;        // width of a mismatching length in the error value
    const mtok* tag = nullptr;      // pending tag record (null: untagged)
    const mtok* elementTag = nullptr;  // SEQUENCE OF: tag that the repetition tests
    char* name = nullptr;
    char* modname = nullptr;
    uint32_t firstEdge = 0, edgeCount = 0;  // components or alternatives
    int32_t element = -1;           // SEQUENCE OF: the element's node
    Look repeat;                    // SEQUENCE OF: the repetition's look-ahead test
    zelstruct proto{};              // a primitive's structure before its prefix is read
    Pre mode = Pre::Tl;             // a primitive's reader: Pre::Tl stands for peekPrefix
    uint16_t primHandlers = 0;      // largest `handlers` of the primitive elements
    bool flat = false;              // SEQUENCE: every component mandatory and primitive
    bool repeatOnMatch = true;      // SEQUENCE OF: the repetition goes on when `repeat` matches
    const Edge* edgeList = nullptr;      // set by link()
    const Node* elementNode = nullptr;
};

struct Plan {
    moddef* module = nullptr;
    const mtok* metatbl = nullptr;
    uint16_t tblsize = 0;
    const char* symtbl = nullptr;
    const char* modname = nullptr;
    std::vector<mtok> octets;        // copy of the metatable, compared on every use
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    std::vector<int32_t> byOffset;   // node of the type starting at each offset, -1 none

    bool current(const moddef* m) const {
        return m == module && m->metatbl == metatbl && m->tblsize == tblsize && m->symtbl == symtbl &&
               m->modname == modname && (tblsize == 0 || std::memcmp(m->metatbl, octets.data(), tblsize) == 0);
    }
};

constexpr int kCachedModules = 4;

struct Cache {
    std::unique_ptr<Plan> plans[kCachedModules];
    Plan* last = nullptr;
    unsigned next = 0;
    bool off = false;    // plans turned off (tests)
    bool busy = false;   // a plan decode runs on this thread
    uint64_t elements = 0;  // decoded by the plan path (tests)
};
thread_local Cache tCache;

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

struct Builder {
    Plan& p;
    moddef* m;

    const mtok* at(uint16_t off) const { return recordAt(m, off); }
    void names(char*& name, char*& modname, const mtok* rec) const {
        if (name == nullptr) name = const_cast<char*>(zel::nameAt(m, nameOf(rec)));
        if (modname == nullptr) modname = m->modname;
    }
    // True when a CONSTRAINT group stands at `off` (the walk's constraint step
    // would look at it).
    bool constraintAt(uint16_t off) const {
        const mtok* r = at(off);
        return r != nullptr && r[0] == CONSTRAINT;
    }

    int32_t walkNode(uint16_t first) {
        Node n;
        n.first = first;
        p.nodes.push_back(n);
        return static_cast<int32_t>(p.nodes.size() - 1);
    }

    // Walk: hImplicitTag, hTypeHead and hLocalReference in presence-test mode,
    // then the type handler's first step (its error offset, and the presence
    // test of the pending tag).
    Probe probe(uint16_t first) const {
        Probe pr;
        pr.first = first;
        const mtok* pending = nullptr;
        uint16_t off = first;
        for (int steps = 1; steps <= kMaxChain; ++steps) {
            const mtok* r = at(off);
            if (r == nullptr) return pr;
            switch (r[0]) {
                case IMPLICIT_TAG:
                    if (pending == nullptr) pending = r;
                    off = after<IMPLICIT_TAG>(off);
                    continue;
                case TYPE_HEAD:
                    pr.heads = true;
                    off = after<TYPE_HEAD>(off);
                    continue;
                case LOCAL_REFERENCE: {
                    uint16_t to = 0;
                    if (!zel::localRefTarget(m, off, TYPE_HEAD, &to)) return pr;
                    off = to;
                    continue;
                }
                case INTEGER: case BOOLEAN: case NULL_TYPE: case OCTET_STRING: case SEQUENCE: case SEQUENCE_OF:
                case SET: case SET_OF: case ENUMERATED: case CharacterString: case EXPLICIT_TAG:
                    pr.walk = false;
                    pr.at = off;
                    pr.depth = static_cast<uint16_t>(steps);
                    pr.tag = pending;
                    pr.look = presenceLook(pending);
                    return pr;
                default:
                    return pr;
            }
        }
        return pr;
    }

    // Walk: identifiedPresence, for a SEQUENCE OF whose element type does not
    // start with a CHOICE: the tag record it tests, or null when the walk
    // would give a failure or a CHOICE stands there (the node is then walked).
    const mtok* elementTag(uint16_t off) const {
        for (int steps = 0; steps < kMaxChain; ++steps) {
            const mtok* r = at(off);
            if (r == nullptr) return nullptr;
            switch (r[0]) {
                case TYPE_HEAD: off = after<TYPE_HEAD>(off); break;
                case CONSTRAINT:
                    if (group::end(r) <= off) return nullptr;
                    off = group::end(r);
                    break;
                case LOCAL_REFERENCE: {
                    uint16_t to = 0;
                    if (!zel::localRefTarget(m, off, TYPE_HEAD, &to)) return nullptr;
                    off = to;
                    break;
                }
                case IMPLICIT_TAG:
                case EXPLICIT_TAG:
                    switch (tag::tagClass(r)) {
                        case CLASS_ZELTL: case CLASS_ZELLT: case CLASS_ZELSEGISS: case CLASS_ZELSEGLL:
                        case CLASS_ZELUNIQUE:
                            return r;
                        case CLASS_ZELUNKNLT: return tag::number(r) != -1 ? r : nullptr;
                        default: return nullptr;
                    }
                default: return nullptr;
            }
        }
        return nullptr;
    }

    // The prefix of a pending tag that the plan reads itself: identifier and
    // length (either order), a length only, an identifier only, a fixed
    // length, or none. Sets the node's tag fields; false for other classes
    // and for parameters the walk refuses.
    static bool prefixed(Node& n, const mtok* tagRec) {
        n.tag = tagRec;
        if (tagRec == nullptr) {
            n.cls = CLASS_UNIVERSAL;
            return true;
        }
        n.cls = tag::tagClass(tagRec);
        n.V = tag::number(tagRec);
        n.P1 = tag::first(tagRec);
        n.P2 = tag::second(tagRec);
        const bool lookahead = n.cls >= CLASS_ZELOccursUntilLKAHD && n.cls <= CLASS_ZELOccursWhileLKAHD;
        n.idlen = get32(tagRec, lookahead ? 16 : 12);
        auto width = [](int32_t w) { return w >= 0 && w <= 4; };
        switch (n.cls) {
            case CLASS_ZELTL:
            case CLASS_ZELLT: {
                n.extra = n.P1 + n.P2;
                n.lengthWidth = n.P2;
                if (!width(n.P1) || !width(n.P2)) return false;
                n.want = lowOctets(n.V, n.P1);
                const bool tl = n.cls == CLASS_ZELTL;
                const int both = n.P1 * 10 + n.P2;
                n.pre = both == 11   ? (tl ? Pre::Tl11 : Pre::Lt11)
                        : both == 12 ? (tl ? Pre::Tl12 : Pre::Lt12)
                        : both == 21 ? (tl ? Pre::Tl21 : Pre::Lt21)
                        : both == 22 ? (tl ? Pre::Tl22 : Pre::Lt22)
                                     : (tl ? Pre::Tl : Pre::Lt);
                return true;
            }
            case CLASS_ZELLENGTH:
                n.extra = n.V;
                n.lengthWidth = n.V;
                n.pre = Pre::Length;
                return width(n.V);
            case CLASS_ZELUNIQUE:
                n.extra = n.P1;
                n.pre = Pre::Unique;
                if (!width(n.P1)) return false;
                n.want = lowOctets(n.V, n.P1);
                return true;
            case CLASS_ZELFLEN:
                n.pre = Pre::Flen;
                return n.V >= 0;
            case CLASS_ZELOccursUntilLKAHD:
            case CLASS_ZELOccursWhenLKAHD:
            case CLASS_ZELOccursWhileLKAHD: return true;  // (the node's kind decides)
            default: return false;
        }
    }

    int32_t build(uint16_t first, int depth) {
        if (first < p.byOffset.size() && p.byOffset[first] >= 0) return p.byOffset[first];
        const int32_t index = walkNode(first);
        if (first < p.byOffset.size()) p.byOffset[first] = index;
        if (depth > kBuildDepth) return index;
        Node n;
        n.first = first;
        const mtok* pending = nullptr;
        bool refConstraint = false;  // a reference on the way is followed by a CONSTRAINT group
        uint16_t off = first;
        for (int steps = 1;; ++steps) {
            const mtok* r = at(off);
            if (steps > kMaxChain || r == nullptr) return index;
            n.handlers = static_cast<uint16_t>(steps);
            if (r[0] == IMPLICIT_TAG) {
                names(n.name, n.modname, r);
                if (pending == nullptr) pending = r;
                off = after<IMPLICIT_TAG>(off);
            } else if (r[0] == TYPE_HEAD) {
                names(n.name, n.modname, r);
                n.heads = true;
                off = after<TYPE_HEAD>(off);
            } else if (r[0] == LOCAL_REFERENCE) {
                names(n.name, n.modname, r);
                uint16_t to = 0;
                if (!zel::localRefTarget(m, off, TYPE_HEAD, &to)) return index;
                if (constraintAt(after<LOCAL_REFERENCE>(off))) refConstraint = true;
                off = to;
            } else {
                break;
            }
        }
        n.at = off;
        const mtok* rec = at(off);
        switch (rec[0]) {
            case INTEGER: case ENUMERATED: case BOOLEAN: case NULL_TYPE: case OCTET_STRING: case CharacterString:
                if (!primitive(n, rec, pending, refConstraint)) return index;
                break;
            case SEQUENCE:
                if (!sequence(n, rec, pending, depth)) return index;
                break;
            case SEQUENCE_OF:
            case SET_OF:
                if (!sequenceOf(n, rec, pending, depth)) return index;
                break;
            case CHOICE:
                if (pending != nullptr || refConstraint || !choice(n, rec, depth)) return index;
                break;
            default:
                return index;
        }
        if (n.tag != nullptr) {
            n.tagclass = tag::tagClass(n.tag);
            n.tagnum = tag::number(n.tag);
        }
        if (n.kind == K::Prim) {
            // Walk: makeStructure (ZELnewzel's fields, then the base type and
            // identifier width).
            zelstruct& z = n.proto;
            setStructure(&z, n.tagclass, n.tagnum, 0, 0, -1, n.modname, n.name, nullptr, nullptr, 1, nullptr);
            z.parent = nullptr;
            z.basetype = n.basetype;
            z.idlen = n.idlen;
            // (BOOLEAN and NULL, whose length is fixed, take the general path.)
            switch (n.fixed == Fixed::None ? n.pre : Pre::Tl) {
                case Pre::None: case Pre::Flen: case Pre::Tl11: case Pre::Tl12: case Pre::Lt11: case Pre::Lt12:
                    n.mode = n.pre;
                    break;
                default: n.mode = Pre::Tl; break;
            }
        }
        p.nodes[static_cast<size_t>(index)] = n;
        return index;
    }

    // Walk: hPrimitive<Code> over the shared rule table (core/walker.h).
    bool primitive(Node& n, const mtok* rec, const mtok* pending, bool refConstraint) {
        names(n.name, n.modname, rec);
        const zel::walk::PrimRule* rule = zel::walk::primRule(rec[0]);
        if (rule == nullptr || !rule->zeld || zel::walk::hasTableRef(*rule, rec)) return false;
        n.tagnum = zel::walk::universalOf(*rule, rec);
        n.basetype = rule->basetype;
        if (rule->kind == zel::walk::PrimKind::Boolean) n.fixed = Fixed::Boolean;
        if (rule->kind == zel::walk::PrimKind::Null) n.fixed = Fixed::Null;
        const uint16_t end = zel::walk::pastPrimitive(*rule, n.at, rec);
        const bool tested = zel::walk::constraintTested<zel::walk::Tests::Zeld>(rule->basetype);
        if (tested && (constraintAt(end) || refConstraint)) return false;
        if (!prefixed(n, pending)) return false;
        const bool string = rec[0] == OCTET_STRING || rec[0] == CharacterString;
        const bool number = rec[0] == INTEGER || rec[0] == ENUMERATED;
        switch (n.cls) {
            case CLASS_UNIVERSAL:
                if (n.fixed == Fixed::Null) {
                    n.kind = K::Nothing;  // an untagged NULL: nothing read, no structure
                    return true;
                }
                if (n.fixed != Fixed::Boolean) return false;
                break;
            case CLASS_ZELTL: case CLASS_ZELLT: case CLASS_ZELLENGTH: break;
            case CLASS_ZELUNIQUE:
                if (string || number) return false;
                break;
            case CLASS_ZELFLEN:
                if (!string && !number) return false;
                break;
            default: return false;
        }
        n.kind = K::Prim;
        return true;
    }

    // Walk: hSequence (SET is left to the walk) and sequenceComponents.
    bool sequence(Node& n, const mtok* rec, const mtok* pending, int depth) {
        names(n.name, n.modname, rec);
        if (sequence::end(rec) <= n.at || !prefixed(n, pending)) return false;
        switch (n.cls) {
            case CLASS_UNIVERSAL: case CLASS_ZELTL: case CLASS_ZELLT: case CLASS_ZELLENGTH: case CLASS_ZELUNIQUE:
            case CLASS_ZELFLEN: case CLASS_ZELOccursWhenLKAHD:
                break;
            default: return false;
        }
        n.tagnum = 16;
        n.basetype = BT_SEQUENCE;
        if (n.cls == CLASS_ZELOccursWhenLKAHD) n.repeat = peekAt(n.V, n.P1, n.P2);
        std::vector<Edge> edges;
        uint16_t off = after<SEQUENCE>(n.at);
        for (;;) {
            const mtok* comp = at(off);
            if (comp == nullptr) return false;
            if (comp[0] == SEQUENCE_END) break;
            uint16_t first, end;
            switch (comp[0]) {
                case COMPONENT:
                case OPTIONAL_COMPONENT:
                    first = after<COMPONENT>(off);
                    end = group::end(comp);
                    break;
                case DEFAULT_COMPONENT:
                    first = after<DEFAULT_COMPONENT>(off);
                    end = defaultComponent::end(comp);
                    break;
                default: return false;
            }
            if (end <= off) return false;
            Edge e{comp[0], off, -1, {}};
            if (comp[0] != COMPONENT) e.probe = probe(first);
            e.node = build(first, depth + 1);
            edges.push_back(e);
            off = end;
        }
        n.firstEdge = static_cast<uint32_t>(p.edges.size());
        n.edgeCount = static_cast<uint32_t>(edges.size());
        p.edges.insert(p.edges.end(), edges.begin(), edges.end());
        n.kind = K::Sequence;
        return true;
    }

    // Walk: hSequenceOf.
    bool sequenceOf(Node& n, const mtok* rec, const mtok* pending, int depth) {
        names(n.name, n.modname, rec);
        n.set = rec[0] == SET_OF;
        if (!prefixed(n, pending)) return false;
        switch (n.cls) {
            case CLASS_UNIVERSAL: case CLASS_ZELTL: case CLASS_ZELLT: case CLASS_ZELLENGTH: case CLASS_ZELUNIQUE:
            case CLASS_ZELFLEN: case CLASS_ZELOccursUntilLKAHD: case CLASS_ZELOccursWhileLKAHD:
                break;
            default: return false;
        }
        n.tagnum = n.set ? 17 : 16;
        n.basetype = n.set ? BT_SET_OF : BT_SEQUENCE_OF;
        uint16_t first = static_cast<uint16_t>(n.at + kRecords[SEQUENCE_OF].size);
        if (const mtok* r = at(first); r != nullptr && r[0] == SIZE_CONSTRAINT) first = group::end(r);
        n.elementFirst = first;
        if (n.cls != CLASS_ZELOccursUntilLKAHD && n.cls != CLASS_ZELOccursWhileLKAHD) {
            n.elementTag = elementTag(first);
            if (n.elementTag == nullptr) return false;
            n.repeat = presenceLook(n.elementTag);
        } else {
            n.repeat = peekAt(n.V, n.P1, n.P2);
        }
        n.repeatOnMatch = n.cls != CLASS_ZELOccursUntilLKAHD;
        n.element = build(first, depth + 1);
        n.kind = K::SequenceOf;
        return true;
    }

    // Walk: hChoice without a pending tag.
    bool choice(Node& n, const mtok* rec, int depth) {
        const uint16_t endRecord = choice::end(rec);
        if (endRecord <= n.at || constraintAt(after<CHOICE_END>(endRecord))) return false;
        std::vector<Edge> edges;
        uint16_t alt = after<CHOICE>(n.at);
        for (;;) {
            const mtok* a = at(alt);
            if (a == nullptr) return false;
            if (a[0] == CHOICE_END) break;
            if (a[0] != CHOICE_ALTERNATIVE || group::end(a) <= alt) return false;
            const uint16_t first = after<CHOICE_ALTERNATIVE>(alt);
            Edge e{CHOICE_ALTERNATIVE, alt, -1, probe(first)};
            e.node = build(first, depth + 1);
            edges.push_back(e);
            alt = group::end(a);
        }
        n.firstEdge = static_cast<uint32_t>(p.edges.size());
        n.edgeCount = static_cast<uint32_t>(edges.size());
        p.edges.insert(p.edges.end(), edges.begin(), edges.end());
        n.kind = K::Choice;
        return true;
    }
};

Plan* planFor(Cache& cache, moddef* m) {
    if (cache.last != nullptr && cache.last->current(m)) return cache.last;
    for (auto& p : cache.plans)
        if (p != nullptr && p->current(m)) return cache.last = p.get();
    auto p = std::make_unique<Plan>();
    p->module = m;
    p->metatbl = m->metatbl;
    p->tblsize = m->tblsize;
    p->symtbl = m->symtbl;
    p->modname = m->modname;
    if (m->metatbl != nullptr) p->octets.assign(m->metatbl, m->metatbl + m->tblsize);
    p->byOffset.assign(m->tblsize, -1);
    auto& slot = cache.plans[cache.next];
    cache.next = (cache.next + 1) % kCachedModules;
    slot = std::move(p);
    return cache.last = slot.get();
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

// Sets the node and edge addresses once a build is complete (the vectors
// may have moved).
void link(Plan& p) {
    for (Edge& e : p.edges) e.to = &p.nodes[static_cast<size_t>(e.node)];
    for (Node& n : p.nodes) {
        n.edgeList = p.edges.data() + n.firstEdge;
        n.elementNode = n.element >= 0 ? &p.nodes[static_cast<size_t>(n.element)] : nullptr;
        n.primHandlers = 0;
        auto take = [&](const Node* e) {
            if (e->kind == K::Prim && e->handlers > n.primHandlers) n.primHandlers = e->handlers;
        };
        if (n.kind == K::Sequence) {
            n.flat = n.edgeCount > 0;
            for (uint32_t k = 0; k < n.edgeCount; ++k) {
                take(n.edgeList[k].to);
                if (n.edgeList[k].code != COMPONENT || n.edgeList[k].to->kind != K::Prim) n.flat = false;
            }
        }
        if (n.kind == K::SequenceOf) take(n.elementNode);
    }
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

// What a prefix in the buffer says, before anything is consumed.
struct Peek {
    uint32_t octets = 0;     // prefix octets
    bool hasId = false;
    uint32_t id = 0;
    int64_t length = -1;     // contents length, -1 none given
};

// An identifier and a length of w1 and w2 octets, in either order (TL: the
// identifier first).
template <bool tl, int w1, int w2>
[[gnu::always_inline]] inline bool idAndLength(const Node& n, const unsigned char* b, size_t avail, Peek& q) {
    if (avail < static_cast<size_t>(w1 + w2)) return false;
    const uint32_t id = tl ? bigEndian(b, w1) : bigEndian(b + w2, w1);
    const uint32_t len = tl ? bigEndian(b + w1, w2) : bigEndian(b, w2);
    constexpr auto both = static_cast<uint32_t>(w1 + w2);
    if (id != n.want || len < both || len - both > 0x7FFFFFFFu) return false;
    q.octets = both;
    q.hasId = true;
    q.id = id;
    q.length = len - both;
    return true;
}

// The same for widths known only from the node.
inline bool idAndLength(const Node& n, bool tl, const unsigned char* b, size_t avail, Peek& q) {
    const auto w1 = static_cast<uint32_t>(n.P1), w2 = static_cast<uint32_t>(n.P2);
    if (avail < w1 + w2) return false;
    const uint32_t id = tl ? bigEndian(b, n.P1) : bigEndian(b + w2, n.P1);
    const uint32_t len = tl ? bigEndian(b + w1, n.P2) : bigEndian(b, n.P2);
    if (id != n.want || len < w1 + w2 || len - (w1 + w2) > 0x7FFFFFFFu) return false;
    q.octets = w1 + w2;
    q.hasId = true;
    q.id = id;
    q.length = len - (w1 + w2);
    return true;
}

// Walk: readPrefix's fast path and readAnyPrefix for ZELLENGTH, ZELUNIQUE
// and ZELFLEN. True when the prefix lies in the buffer and passes its tests
// (outside a segmented element, with identifiers compared); false when the
// walk must read it.
[[gnu::always_inline]] inline bool peekPrefix(const Node& n, const Call& c, Peek& q) {
    const unsigned char* b = c.s.buf + c.s.pos;
    const size_t avail = c.s.end - c.s.pos;
    switch (n.pre) {
        case Pre::None: return true;
        case Pre::Flen: q.length = n.V; return true;
        case Pre::Tl11: return idAndLength<true, 1, 1>(n, b, avail, q);
        case Pre::Tl12: return idAndLength<true, 1, 2>(n, b, avail, q);
        case Pre::Tl21: return idAndLength<true, 2, 1>(n, b, avail, q);
        case Pre::Tl22: return idAndLength<true, 2, 2>(n, b, avail, q);
        case Pre::Lt11: return idAndLength<false, 1, 1>(n, b, avail, q);
        case Pre::Lt12: return idAndLength<false, 1, 2>(n, b, avail, q);
        case Pre::Lt21: return idAndLength<false, 2, 1>(n, b, avail, q);
        case Pre::Lt22: return idAndLength<false, 2, 2>(n, b, avail, q);
        case Pre::Tl: return idAndLength(n, true, b, avail, q);
        case Pre::Lt: return idAndLength(n, false, b, avail, q);
        case Pre::Length: {
            const auto w = static_cast<uint32_t>(n.V);
            if (avail < w) return false;
            const uint32_t len = bigEndian(b, n.V);
            if (len < w || len - w > 0x7FFFFFFFu) return false;
            q.octets = w;
            q.length = len - w;
            return true;
        }
        case Pre::Unique: {
            const auto w = static_cast<uint32_t>(n.P1);
            if (avail < w) return false;
            const uint32_t id = bigEndian(b, n.P1);
            if (id != n.want) return false;
            q.octets = w;
            q.hasId = true;
            q.id = id;
            return true;
        }
    }
    return false;
}

// Copies n (1..kMaxPiece) octets; short runs without a call.
[[gnu::always_inline]] inline void copyShort(unsigned char* d, const unsigned char* s, uint32_t n) {
    if (n >= 8 && n <= 16) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n < 4) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    } else {
        std::memcpy(d, s, n);
    }
}

// Walk: makeStructure.
inline zelstruct* structure(const Node& n, Call& c, uint8_t form) {
    zelstruct* z = newStructure(n.modname, n.name, nullptr, n.tagclass, n.tagnum, form, nullptr, 0, 1, nullptr, c.env);
    if (z == nullptr) return nullptr;
    z->basetype = n.basetype;
    z->idlen = n.idlen;
    if (c.treearray != nullptr) c.treearray[n.at] = z;
    return z;
}

inline void consume(Call& c, uint32_t n) {
    c.s.pos += n;
    c.s.consumed += n;
}

// Walk: Children, the structures appended to a constructed one and the
// octets they hold.
struct Kids {
    zelstruct* parent;
    zelstruct** slot = &parent->child;  // where the next child is linked
    int64_t octets = 0;

    void link(zelstruct* z) {
        z->parent = parent;
        *slot = z;
        slot = &z->next;
    }
    void add(zelstruct* z) {
        if (z == nullptr) return;
        link(z);
        if (z->log > 0) octets += z->log;
    }
};

inline int totalOf(const Node& n, int64_t contents) {
    const int64_t total = contents + n.extra;
    return total < 0 || total > INT32_MAX ? -1 : static_cast<int>(total);
}

struct Run {
    moddef* module;
    Call& c;
    zelenv* env;
    uint64_t decoded = 0;  // elements decoded here (not declined)

    // Decodes the element of node `n` into *out; `parent` is the structure
    // the caller appends it to (null: none).
    int node(const Node& n, zelstruct* parent, zelstruct** out) {
        // The element is the walk's when the walk could meet its depth limit
        // here, when a decode exit is set (the walk calls it), and inside a
        // segmented element. (The any-identifier flag is always clear here:
        // no plan node sets it, and the walk puts it back.)
        int rc = kDecline;
        if (c.depth + n.handlers <= kMaxHandlerDepth && c.env->decexit == nullptr && c.seg.state == kSegNone) {
            switch (n.kind) {
                // (A primitive element calls no exit: the decode exit stays unset.)
                case K::Prim: rc = prim(n, nullptr, out); break;
                case K::Nothing: c.err.offset = n.at; return 0;
                case K::Sequence: rc = constructed<true>(n, out); break;
                case K::SequenceOf: rc = constructed<false>(n, out); break;
                case K::Choice: rc = choice(n, parent, out); break;
                case K::Walk: break;
            }
            // Walk: hTypeHead puts back the decode exit it found (none).
            if (rc != kDecline) {
                ++decoded;
                if (n.heads) c.env->decexit = nullptr;
            }
        }
        if (rc == kDecline) rc = walkFrom(c, module, n.first, false, out);
        return rc;
    }

    // node()'s conditions for every primitive element of constructed node
    // `n` at once. They hold until a read exit may run (a presence test, an
    // element that is not primitive, a primitive declined to the walk):
    // a primitive decoded here reads nothing from the exit and leaves the
    // segment state alone.
    bool primitivesQuick(const Node& n) const {
        return c.depth + n.primHandlers <= kMaxHandlerDepth && env->decexit == nullptr && c.seg.state == kSegNone;
    }

    // node() for the elements of a constructed node: a primitive element
    // without the call of the recursive function; `quick` is
    // primitivesQuick(), kept up to date here.
    [[gnu::always_inline]] inline int element(const Node& n, Kids& kids, bool& quick) {
        if (n.kind == K::Prim && quick) {
            const int rc = prim(n, &kids, nullptr);
            if (rc != kDecline) return rc;
        }
        quick = false;
        zelstruct* child = nullptr;
        const int rc = n.kind == K::Prim ? walkFrom(c, module, n.first, false, &child) : node(n, kids.parent, &child);
        kids.add(child);
        return rc;
    }

    // A look-ahead test made here when its octets lie in the buffer: 0 or 1;
    // -1 when the stream functions must make it.
    int look(const Look& l) const {
        if (l.kind == Look::Peek && c.seg.state == kSegNone && c.s.end - c.s.pos >= static_cast<size_t>(l.k + l.n))
            return (bigEndian(c.s.buf + c.s.pos + l.k, l.n) & l.mask) == l.want ? 0 : 1;
        return l.kind == Look::Never ? 1 : -1;
    }

    // Walk: hImplicitTag, hTypeHead, hLocalReference in presence-test mode
    // and the type handler's presence test.
    int presenceOf(const Probe& pr) {
        if (pr.walk || c.depth + pr.depth > kMaxHandlerDepth) {
            zelstruct* none = nullptr;
            return walkFrom(c, module, pr.first, true, &none);
        }
        c.err.offset = pr.at;
        if (int r = look(pr.look); r >= 0) return r;
        const zeldecexit saved = c.env->decexit;
        const int r = presence(c, pr.tag);
        if (pr.heads) c.env->decexit = saved;
        return r;
    }

    // Walk: primitive() outside segmentation, for each way of reading the
    // prefix.
    // (`slots`: false when the call has no tree array.)
    // (`slots` false also leaves the error offset to the caller, which sets
    // it when its run of components ends.)
    template <bool slots = true>
    [[gnu::always_inline]] inline int prim(const Node& n, Kids* kids, zelstruct** out) {
        switch (n.mode) {
            case Pre::None: return primAs<Pre::None, slots>(n, kids, out);
            case Pre::Flen: return primAs<Pre::Flen, slots>(n, kids, out);
            case Pre::Tl11: return primAs<Pre::Tl11, slots>(n, kids, out);
            case Pre::Tl12: return primAs<Pre::Tl12, slots>(n, kids, out);
            case Pre::Lt11: return primAs<Pre::Lt11, slots>(n, kids, out);
            case Pre::Lt12: return primAs<Pre::Lt12, slots>(n, kids, out);
            default: return primAs<Pre::Tl, slots>(n, kids, out);  // (any other: by peekPrefix)
        }
    }

    // The structure gets the fields that ZELnewzel and the walk's first
    // settings give it (the node's copy of them) and is linked to `parent`,
    // which the caller appends it to whatever the result. The stream state,
    // the structure and the links are written before the contents are
    // copied, so that nothing has to be read again after the copy.
    template <Pre P, bool slots>
    [[gnu::always_inline]] inline int primAs(const Node& n, Kids* kids, zelstruct** out) {
        Peek q;
        Stream& s = c.s;
        const unsigned char* const b = s.buf + s.pos;
        const size_t avail = s.end - s.pos;
        bool ok;
        if constexpr (P == Pre::None) ok = true;
        else if constexpr (P == Pre::Flen) q.length = n.V, ok = true;
        else if constexpr (P == Pre::Tl11) ok = idAndLength<true, 1, 1>(n, b, avail, q);
        else if constexpr (P == Pre::Tl12) ok = idAndLength<true, 1, 2>(n, b, avail, q);
        else if constexpr (P == Pre::Lt11) ok = idAndLength<false, 1, 1>(n, b, avail, q);
        else if constexpr (P == Pre::Lt12) ok = idAndLength<false, 1, 2>(n, b, avail, q);
        else ok = peekPrefix(n, c, q);
        if (!ok) return kDecline;
        if (P == Pre::Tl && n.fixed != Fixed::None) {
            if (q.length < 0) q.length = static_cast<int>(n.fixed);  // ZELUNIQUE carries no length
            else if (q.length != static_cast<int>(n.fixed)) return kDecline;  // (the walk's -7)
        }
        const auto len = static_cast<uint32_t>(q.length);
        const uint32_t octets = q.octets;
        if (len > ContentCarver::kMaxPiece || avail < octets + static_cast<size_t>(len)) return kDecline;
        if (slots) c.err.offset = n.at;
        // Walk: makeStructure (newStructure), then the prefix, then readBlock.
        zelenv* const env = c.env;
        zelstruct* z = env->freelist;
        if (z != nullptr) {
            env->freelist = z->next;
        } else {
            z = static_cast<zelstruct*>(mallocate(sizeof(zelstruct)));
            if (z == nullptr) {
                c.err.offset = n.at;
                return ZEL_DECZELD_NOMEM;
            }
            z->allocated = 1;
        }
        unsigned char* block = nullptr;
        if (len > 0) {
            block = c.carver.take(len, static_cast<uint32_t>(avail - octets));
            if (block == nullptr) [[unlikely]]
                return noBlock(n, octets, q.hasId ? static_cast<int>(q.id) : n.proto.tagnum, z, kids, out);
        }
        const zelstruct& proto = n.proto;
        z->tagclass = proto.tagclass;
        z->tagnum = q.hasId ? static_cast<int>(q.id) : proto.tagnum;
        z->form = 0;
        z->loc = static_cast<int>(len);
        const int log = static_cast<int>(len) + n.extra;  // (at most kMaxPiece + 8)
        z->log = log;
        z->basetype = proto.basetype;
        z->modname = proto.modname;
        z->typname = proto.typname;
        z->encoding = nullptr;
        z->contents = block;
        z->next = nullptr;
        z->child = nullptr;
        z->owned = 1;
        z->pending = 1;
        z->idlen = proto.idlen;
        z->usrcontent = nullptr;
        z->segments = nullptr;
        if (slots && c.treearray != nullptr) c.treearray[n.at] = z;
        if (kids != nullptr) {
            kids->link(z);
            kids->octets += log;  // (never negative)
        } else {
            z->parent = nullptr;
            *out = z;
        }
        s.pos += octets + len;
        s.consumed += octets + len;
        if (len > 0) copyShort(block, b + octets, len);
        return 0;
    }

    // primAs() when no memory is left for the contents: the structure as the
    // walk leaves it (made, prefix read, no contents).
    [[gnu::noinline]] int noBlock(const Node& n, uint32_t octets, int tagnum, zelstruct* z, Kids* kids,
                                  zelstruct** out) {
        c.err.offset = n.at;
        const unsigned char allocated = z->allocated;
        *z = n.proto;
        z->allocated = allocated;
        z->tagnum = tagnum;
        if (c.treearray != nullptr) c.treearray[n.at] = z;
        if (kids != nullptr) kids->link(z);
        else *out = z;
        consume(c, octets);
        return ZEL_DECZELD_NOMEM;
    }

    // Walk: the look-ahead test of a look-ahead class tag.
    int lookAheadOf(const Node& n) {
        if (int r = look(n.repeat); r >= 0) return r;
        return lookAhead(c, n.V, n.P1, n.P2);
    }

    // Walk: hSequenceOf's repetition condition.
    [[gnu::always_inline]] inline int more(const Node& n) {
        // A one-octet test whose octet lies in the buffer, outside a
        // segmented element (the end of the stream cannot be near).
        if (const Look& l = n.repeat; l.kind == Look::Peek && l.n == 1 && c.seg.state == kSegNone &&
                                      c.s.end - c.s.pos > l.k) [[likely]]
            return ((c.s.buf[c.s.pos + l.k] & l.mask) == l.want) == n.repeatOnMatch ? 0 : 1;
        if (n.cls == CLASS_ZELOccursUntilLKAHD || n.cls == CLASS_ZELOccursWhileLKAHD) {
            const bool whilst = n.cls == CLASS_ZELOccursWhileLKAHD;
            const int r = lookAheadOf(n);
            if (r < 0) return r;
            if (!whilst && r == 1 && (c.s.end == c.s.pos || c.seg.state != kSegNone) && noMoreOctets(c)) return 1;
            return (r == 0) == whilst ? 0 : 1;
        }
        if (int r = look(n.repeat); r >= 0) return r;
        const int r = presence(c, n.elementTag);
        if (r < 0) c.err.offset = n.elementFirst;
        return r;
    }

    // Walk: hSequence (sequenceComponents) and hSequenceOf, constructedPrefix
    // and constructedEnd.
    // (`flat`: a SEQUENCE whose components are all mandatory primitives,
    // decoded by the loop inlined here.)
    // (`P`: the node's prefix reader when known here, else Pre::Tl.)
    template <bool sequence, bool flat = false, Pre P = Pre::Tl>
    [[gnu::always_inline]] inline int constructed(const Node& n, zelstruct** out) {
        const bool lookahead = P == Pre::Tl && n.cls >= CLASS_ZELOccursUntilLKAHD && n.cls <= CLASS_ZELOccursWhileLKAHD;
        Peek q;
        if constexpr (P == Pre::Tl11) {
            if (!idAndLength<true, 1, 1>(n, c.s.buf + c.s.pos, c.s.end - c.s.pos, q)) return kDecline;
        } else if constexpr (P == Pre::Tl12) {
            if (!idAndLength<true, 1, 2>(n, c.s.buf + c.s.pos, c.s.end - c.s.pos, q)) return kDecline;
        } else {
            if (!lookahead && !peekPrefix(n, c, q)) return kDecline;
        }
        c.err.offset = n.at;
        if (lookahead) {
            const int r = sequence ? lookAheadOf(n) : more(n);
            if (r != 0) return r;
        }
        zelstruct* z = structure(n, c, 1);
        if (z == nullptr) return ZEL_DECZELD_NOMEM;
        *out = z;
        consume(c, q.octets);
        if (q.hasId) z->tagnum = static_cast<int>(q.id);
        const int64_t limit = q.length;
        Kids kids{z};
        const int depth = c.depth;
        c.depth += n.handlers;
        int rc = sequence ? (flat ? flatComponents(n, kids, limit) : components(n, kids, limit))
                          : elements(n, kids, limit);
        const int64_t octets = kids.octets;
        c.depth = depth;
        if (rc != 0) return rc;
        // Walk: constructedEnd.
        const int64_t decoded = octets > INT32_MAX ? INT32_MAX : octets;
        z->loc = static_cast<int>(decoded);
        if (limit >= 0 && decoded != limit) {
            c.err.offset = n.at;
            c.failLength(static_cast<uint32_t>(decoded), n.lengthWidth);
            return ZEL_DECZELD_LENGTH;
        }
        z->log = totalOf(n, decoded);
        return 0;
    }

    // The components of a flat SEQUENCE (mandatory primitives only), one
    // after the other until one is declined to the walk; components() goes
    // on from that one.
    [[gnu::always_inline]] inline int flatComponents(const Node& n, Kids& kids, int64_t limit) {
        const Edge* e = n.edgeList;
        const Edge* const end = e + n.edgeCount;
        if (!primitivesQuick(n)) return componentsFrom(n, kids, limit, e);
        // (Without a tree array, a loop that does not look for one.)
        const bool slots = c.treearray != nullptr;
        for (; e != end; ++e) {
            const int rc = slots ? prim<true>(*e->to, &kids, nullptr) : prim<false>(*e->to, &kids, nullptr);
            if (rc == 0) continue;
            if (rc != kDecline) {
                kids.parent->loc = kids.octets > INT32_MAX ? INT32_MAX : static_cast<int>(kids.octets);
                return rc;  // (no memory)
            }
            if (!slots && e != n.edgeList) c.err.offset = (e - 1)->to->at;
            return componentsFrom(n, kids, limit, e);
        }
        if (!slots) c.err.offset = (end - 1)->to->at;  // (flat: one component at least)
        return 0;
    }

    int components(const Node& n, Kids& kids, int64_t limit) {
        return n.flat ? flatComponents(n, kids, limit) : components(n, kids, limit, n.edgeList);
    }

    [[gnu::noinline]] int componentsFrom(const Node& n, Kids& kids, int64_t limit, const Edge* e) {
        return components(n, kids, limit, e);
    }

    // The components from `e` on.
    int components(const Node& n, Kids& kids, int64_t limit, const Edge* e) {
        const Edge* const end = n.edgeList + n.edgeCount;
        int rc = 0;
        bool quick = primitivesQuick(n);
        for (; e != end; ++e) {
            if (e->code != COMPONENT) {
                // An optional component past the announced length is absent.
                bool present = false;
                if (limit < 0 || kids.octets < limit) {
                    const int r = presenceOf(e->probe);
                    quick = primitivesQuick(n);
                    if (r < 0) {
                        rc = r;
                        break;
                    }
                    present = r == 0;
                }
                if (!present) continue;
            }
            if (!quick) quick = primitivesQuick(n);
            const Node& to = *e->to;
            if (to.kind == K::Prim && quick) [[likely]] {
                rc = prim(to, &kids, nullptr);
                if (rc == 0) continue;
                if (rc != kDecline) break;  // (no memory)
                quick = false;              // (the walk reads it)
            }
            rc = element(to, kids, quick);
            if (rc < 0) break;
            if (rc == 1 && e->code == COMPONENT) {
                c.err.offset = e->at;
                rc = ZEL_DECZELD_MANDATORY;
                break;
            }
            rc = 0;
        }
        // Walk: hSequence keeps the octets decoded before a failure.
        if (rc != 0) kids.parent->loc = kids.octets > INT32_MAX ? INT32_MAX : static_cast<int>(kids.octets);
        return rc;
    }

    int elements(const Node& n, Kids& kids, int64_t limit) {
        const Node& item = *n.elementNode;
        if (item.kind != K::Sequence || !item.flat) return elementsOf<false>(n, kids, limit);
        switch (item.pre) {
            case Pre::Tl11: return flatElements<Pre::Tl11>(n, kids, limit);
            case Pre::Tl12: return flatElements<Pre::Tl12>(n, kids, limit);
            default: return flatElements<Pre::Tl>(n, kids, limit);
        }
    }

    // elements() for items that are flat SEQUENCEs with the prefix reader P,
    // their decoding inlined.
    template <Pre P>
    [[gnu::noinline, gnu::flatten]] int flatElements(const Node& n, Kids& kids, int64_t limit) {
        return elementsOf<true, P>(n, kids, limit);
    }

    template <bool flatItem, Pre P = Pre::Tl>
    [[gnu::always_inline]] inline int elementsOf(const Node& n, Kids& kids, int64_t limit) {
        const Node& item = *n.elementNode;
        for (;;) {
            if (limit >= 0 && kids.octets >= limit) return 0;
            const int r = more(n);
            if (r < 0) return r;
            if (r == 1) return 0;
            const uint64_t before = c.s.consumed;
            int rc;
            if constexpr (flatItem) {
                // node() for a flat SEQUENCE.
                zelstruct* child = nullptr;
                rc = kDecline;
                if (c.depth + item.handlers <= kMaxHandlerDepth && c.env->decexit == nullptr &&
                    c.seg.state == kSegNone) {
                    rc = constructed<true, true, P>(item, &child);
                    if (rc != kDecline) {
                        ++decoded;
                        if (item.heads) c.env->decexit = nullptr;
                    }
                }
                if (rc == kDecline) rc = walkFrom(c, module, item.first, false, &child);
                kids.add(child);
            } else {
                bool quick = primitivesQuick(n);
                rc = element(item, kids, quick);
            }
            if (rc < 0) return rc;
            if (rc == 1) return 0;
            if (c.s.consumed == before) {
                // An element of no octets would repeat for ever.
                c.err.offset = n.elementFirst;
                return ZEL_DECZELD_MISPLACED;
            }
        }
    }

    // Walk: hChoice without a pending tag, outside presence-test mode.
    int choice(const Node& n, zelstruct* parent, zelstruct** out) {
        c.err.offset = n.at;
        const int depth = c.depth;
        c.depth += n.handlers;
        int rc = 1;
        const Edge* e = n.edgeList;
        for (uint32_t k = 0; k < n.edgeCount; ++k, ++e) {
            const int r = presenceOf(e->probe);
            if (r < 0) {
                rc = r;
                break;
            }
            if (r == 0) {
                rc = node(*e->to, parent, out);
                break;
            }
        }
        c.depth = depth;
        return rc;
    }
};

// Resets the busy flag of the calling thread's cache.
struct BusyScope {
    Cache& cache;
    explicit BusyScope(Cache& c) : cache(c) { cache.busy = true; }
    ~BusyScope() { cache.busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

int planDecode(Call& c, moddef* module, uint16_t offset, zelstruct** out) {
    Cache& cache = tCache;
    if (cache.off || cache.busy || module->metatbl == nullptr || offset >= module->tblsize)
        return decodeType(c, module, offset, out);
    BusyScope busy(cache);
    Plan* p = planFor(cache, module);
    int32_t root = p->byOffset[offset];
    if (root < 0) {
        Builder b{*p, module};
        root = b.build(offset, 0);
        link(*p);
    }
    Run run{module, c, c.env};
    const int rc = run.node(p->nodes[static_cast<size_t>(root)], nullptr, out);
    cache.elements += run.decoded;
    return rc;
}

void usePlans(bool on) { tCache.off = !on; }

uint64_t planElements() { return tCache.elements; }

}  // namespace zel::zeld
