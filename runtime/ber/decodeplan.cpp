// Decode plans (see decodeplan.h).
//
// A plan node stands for "match one structure against the records that
// start at some offset, in some context". Records that only pass the
// context on (IMPLICIT_TAG, TYPE_HEAD, references, SELECTION) are folded
// into the node of the type they lead to, which then carries the name, the
// expected tag and the tree array slot that the walk would use. The walk's
// handler depth is kept exactly: each node knows how many handlers the walk
// runs before the type's own, so the plan path declines wherever the walk
// would stop at its depth limit.
//
// Plans are built lazily, per module and type, and kept in a small cache of
// the calling thread (so no two threads share one). A cached module is
// recognised by its definition's address, its table and name pointers and
// the metatable octets the plan was built from, compared on every use: a
// module unloaded and another loaded at the same address gets a new plan.
// The cache holds at most kCachedModules modules, each plan at most
// kMaxNodes nodes; everything is released when the thread ends.
//
// Every rule here is a rule of a record handler of the walk (decode.cpp),
// written a second time; the "Walk:" comments name the handler each builder
// case and Matcher function follows, and the handler table of decode.cpp
// lists the plan's counterpart of every record code. A rule changed on one
// side is changed on the other; the Plans.* tests (plan_test.cpp) compare the
// two over the example schemas and the BER fuzz inputs.
#include "ber/decodeplan.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ber/berlimits.h"
#include "common/records.h"
#include "core/internal.h"
#include "core/walker.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zel::ber {
namespace {

using namespace zel::meta;

// (Prim and Any first: the loops over children match those two inline.)
enum class K : uint8_t { Prim, Any, Bail, Explicit, Sequence, Set, SequenceOf, Choice, Constrained };
using Prim = zel::walk::PrimKind;
// How a node's constraint group is handled once its type has matched.
enum class Check : uint8_t { None, Test, BailIfTested };

constexpr uint8_t kBadEdge = 0xFF;  // a record the walk rejects stands here
constexpr int kMaxNodes = 1 << 15;
constexpr int kMaxChain = 64;       // records folded into one node
constexpr int kBuildDepth = 512;    // nesting of the builder itself

struct Node {
    K kind = K::Bail;
    Prim prim = Prim::Plain;
    Check check = Check::None;
    uint8_t cls = 0;          // expected tag class
    uint8_t basetype = 0;
    uint8_t pre = 0;          // handlers the walk runs before the type's own
    uint8_t childPre = 0;     // largest `pre` of the Prim and Any nodes inside
    bool flat = false;        // a Sequence whose components are all Prim or Any nodes
    uint16_t slot = 0;        // offset of the type's record (tree array slot)
    uint16_t constraint = 0;  // offset of the CONSTRAINT group (check != None)
    int32_t tagnum = 0;       // expected tag number
    int32_t universal = 0;    // tag of string segments
    char* modname = nullptr;  // (in the order of the structure's fields)
    char* name = nullptr;
    uint32_t first = 0;       // edges (components, alternatives) ...
    uint32_t count = 0;
    int32_t inner = 0;        // ... or the one inner node
    // Addresses of the above, set by link() once a build is complete.
    const struct Edge* edgeList = nullptr;
    const Node* innerNode = nullptr;
    // The first 16 octets of a structure whose tag, form and (BOOLEAN, NULL)
    // contents length are the ones matched without further tests, in the
    // octets that `headMask` keeps (see setHead()).
    alignas(16) unsigned char head[16] = {};
    alignas(16) unsigned char headMask[16] = {};
};

struct Edge {
    uint8_t code;  // COMPONENT, OPTIONAL_COMPONENT, DEFAULT_COMPONENT, CHOICE_ALTERNATIVE or kBadEdge
    bool primComponent = false;  // code below SEQUENCE_END and a Prim node (set by link())
    int32_t node;
    const Node* to = nullptr;  // set by link()
};

struct Key {
    uint16_t off;
    uint16_t pending;  // offset of the pending tag record + 1, 0 = none
    const char* name;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        return std::hash<const void*>()(k.name) ^ (static_cast<size_t>(k.off) << 16 | k.pending) * 0x9E3779B97F4A7C15ull;
    }
};

// The plan of one module: nodes of every type built so far.
struct Plan {
    const moddef* module = nullptr;
    const mtok* metatbl = nullptr;
    uint16_t tblsize = 0;
    const char* symtbl = nullptr;
    const char* modname = nullptr;
    uint32_t lo = 0, hi = 0;          // metatable octets the plan was built from
    std::vector<mtok> octets;         // their copy, compared on every use
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    std::unordered_map<Key, int32_t, KeyHash> memo;
    bool full = false;                // kMaxNodes reached: no more building
    uint16_t lastType = 0;            // the type looked up last, its node and
    int32_t lastRoot = -1;            // whether its matches keep an undo log
    bool lastUndo = true;
    std::unordered_map<int32_t, bool> undo;  // per type node, see needsUndo()

    bool current(const moddef* m) const {
        return m == module && m->metatbl == metatbl && m->tblsize == tblsize && m->symtbl == symtbl &&
               m->modname == modname && (hi == lo || std::memcmp(m->metatbl + lo, octets.data(), hi - lo) == 0);
    }
};

constexpr int kCachedModules = 4;

// The plan used last and the switch for tests, apart from the cache so that
// the lookup of every call reads them without the cache's first-use test.
struct Recent {
    Plan* last = nullptr;
    bool off = false;  // plans turned off (tests)
};
constinit thread_local Recent tRecent;

struct Cache {
    std::unique_ptr<Plan> plans[kCachedModules];
    unsigned next = 0;  // slot replaced next
    ~Cache() { tRecent.last = nullptr; }
};
thread_local Cache tCache;

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

// Record codes whose handlers write into structures; a constraint group that
// holds one is never tested on the plan path.
bool writes(uint8_t code) {
    switch (code) {
        case CHOICE_ALTERNATIVE: case CHOICE_END: case COMPONENT: case OPTIONAL_COMPONENT:
        case DEFAULT_COMPONENT: case SEQUENCE_END: case CONSTRAINT: case VALUE_RANGE: case SIZE_CONSTRAINT:
        case TABLE_HEAD: case TABLE_ENTRY: case INTEGER_VALUE:
            return false;
        default:
            return code <= SELECTION;
    }
}

class Builder {
 public:
    Builder(Plan& p, const moddef* m) : p_(p), m_(m), lo_(p.lo), hi_(p.hi) {
        if (lo_ == hi_) {
            lo_ = UINT32_MAX;
            hi_ = 0;
        }
    }

    // Node for the records at `off`, with the pending tag record `pending`
    // (or null) and the name already given (or null).
    int32_t build(uint16_t off, const mtok* pending, char* name, int depth);

    // Records the octets read, then the plan's copy of them.
    void finish() {
        if (hi_ > lo_) {
            p_.lo = lo_;
            p_.hi = hi_;
            p_.octets.assign(m_->metatbl + lo_, m_->metatbl + hi_);
        }
    }

 private:
    // The whole record at `off`, or null.
    const mtok* record(unsigned off) {
        if (m_->metatbl == nullptr || off >= m_->tblsize) return nullptr;
        const mtok* r = m_->metatbl + off;
        if (r[0] >= kCodeSlots) return nullptr;
        size_t size = recordSize(r, m_->tblsize - off);
        if (size == 0) return nullptr;
        touch(off, off + static_cast<unsigned>(size));
        return r;
    }
    void touch(uint32_t from, uint32_t to) {
        if (from < lo_) lo_ = from;
        if (to > hi_) hi_ = to;
    }
    char* nameFor(const mtok* r) const { return const_cast<char*>(zel::nameAt(m_, zel::meta::nameOf(r))); }
    int32_t add(const Node& n) {
        if (static_cast<int>(p_.nodes.size()) >= kMaxNodes) {
            p_.full = true;
            return 0;
        }
        p_.nodes.push_back(n);
        return static_cast<int32_t>(p_.nodes.size() - 1);
    }
    Check checkAt(unsigned off);
    // Gives node `at` its edges (components or alternatives), closed by an
    // edge of code `last` (the end record, or kBadEdge).
    int32_t attach(int32_t at, std::vector<Edge>& edges, uint8_t last) {
        edges.push_back({last, false, 0});
        Node& self = p_.nodes[at];
        self.first = static_cast<uint32_t>(p_.edges.size());
        self.count = static_cast<uint32_t>(edges.size());
        p_.edges.insert(p_.edges.end(), edges.begin(), edges.end());
        return at;
    }
    int32_t typeNode(const Key& key, uint16_t off, const mtok* rec, const mtok* pending, char* name, int pre, int depth);
    // Adds the node of `key` before the nodes inside it are built, so that a
    // recursive type finds itself.
    int32_t addKeyed(const Key& key, const Node& n) {
        const int32_t at = add(n);
        if (at != 0) p_.memo[key] = at;
        return at;
    }

    Plan& p_;
    const moddef* m_;
    uint32_t lo_, hi_;
};

// The constraint group at `off` (when one stands there): Test when the walk
// can test it without writing anything, BailIfTested otherwise.
Check Builder::checkAt(unsigned off) {
    if (m_->metatbl == nullptr || off >= m_->tblsize) return Check::None;
    touch(off, off + 1);
    if (m_->metatbl[off] != CONSTRAINT) return Check::None;
    const mtok* c = record(off);
    if (c == nullptr) return Check::BailIfTested;
    const unsigned end = group::end(c);
    if (end <= off || end > m_->tblsize) return Check::BailIfTested;
    const unsigned inner = after<CONSTRAINT>(static_cast<uint16_t>(off));
    const mtok* first = record(inner);
    if (first == nullptr || inner >= end) return Check::BailIfTested;
    if (first[0] == VALUE_RANGE) return Check::Test;
    if (first[0] != SIZE_CONSTRAINT) return writes(first[0]) ? Check::BailIfTested : Check::Test;
    // SIZE_CONSTRAINT: its elements must be plain ranges and values.
    const unsigned sizeEnd = group::end(first);
    if (sizeEnd <= inner || sizeEnd > end) return Check::BailIfTested;
    unsigned at = after<SIZE_CONSTRAINT>(static_cast<uint16_t>(inner));
    while (at < sizeEnd) {
        const mtok* r = record(at);
        if (r == nullptr || (r[0] != VALUE_RANGE && r[0] != INTEGER_VALUE)) return Check::BailIfTested;
        at += static_cast<unsigned>(recordSize(r, m_->tblsize - at));
    }
    return at == sizeEnd ? Check::Test : Check::BailIfTested;
}

int32_t Builder::build(uint16_t off, const mtok* pending, char* name, int depth) {
    if (depth > kBuildDepth || p_.full) return 0;
    const Key key{off, static_cast<uint16_t>(pending != nullptr ? pending - m_->metatbl + 1 : 0), name};
    if (auto it = p_.memo.find(key); it != p_.memo.end()) return it->second;
    // Fold the records that only pass the context on.
    for (int pre = 0; pre <= kMaxChain; ++pre) {
        const mtok* rec = record(off);
        if (rec == nullptr) break;
        switch (rec[0]) {
            case IMPLICIT_TAG:  // Walk: hImplicitTag
                if (name == nullptr) name = nameFor(rec);
                if (pending == nullptr) pending = rec;  // the outermost tag wins
                off = after<IMPLICIT_TAG>(off);
                continue;
            case TYPE_HEAD:  // Walk: hTypeHead
                if (name == nullptr) name = nameFor(rec);
                off = after<TYPE_HEAD>(off);
                continue;
            case LOCAL_REFERENCE:  // Walk: hLocalReference
            case SELECTION: {      // Walk: hSelection
                uint16_t target = rec[0] == LOCAL_REFERENCE ? localRef::target(rec) : selection::target(rec);
                uint16_t next = after<LOCAL_REFERENCE>(off);
                if (rec[0] == LOCAL_REFERENCE) {
                    if (name == nullptr) name = nameFor(rec);
                    touch(0, 1);
                    if (target == 0 && !zel::localRefTarget(m_, off, TYPE_HEAD, &target)) return p_.memo[key] = 0;
                    // Without a decode exit the walk goes past the TYPE_HEAD at once.
                    if (const mtok* t = record(target); t != nullptr && t[0] == TYPE_HEAD)
                        target = after<TYPE_HEAD>(target);
                } else {
                    next = selection::end(rec);
                }
                const Check check = checkAt(next);
                if (check == Check::None) {
                    off = target;
                    continue;
                }
                // The constraint step after the referenced type: a node of its own.
                Node n;
                n.kind = K::Constrained;
                n.pre = static_cast<uint8_t>(pre);
                n.check = check;
                n.constraint = next;
                const int32_t at = add(n);
                if (at == 0) return 0;
                p_.memo[key] = at;
                const int32_t inner = build(target, pending, name, depth + 1);
                p_.nodes[at].inner = inner;
                return at;
            }
            default: {
                const int32_t at = typeNode(key, off, rec, pending, name, pre, depth);
                p_.memo.emplace(key, at);  // kept when already there
                return at;
            }
        }
    }
    return p_.memo[key] = 0;
}

int32_t Builder::typeNode(const Key& key, uint16_t off, const mtok* rec, const mtok* pending, char* name, int pre, int depth) {
    Node n;
    n.pre = static_cast<uint8_t>(pre);
    n.slot = off;
    n.name = name != nullptr ? name : nameFor(rec);
    n.modname = m_->modname;
    auto expect = [&](int32_t universal) {
        if (pending != nullptr) {
            n.cls = tag::tagClass(pending);
            n.tagnum = tag::number(pending);
        } else {
            n.cls = CLASS_UNIVERSAL;
            n.tagnum = universal;
        }
    };
    // Walk: primitive(), whose handlers take the same zel::walk::kPrimRules rows.
    if (const zel::walk::PrimRule* r = zel::walk::primRule(rec[0])) {
        n.kind = K::Prim;
        n.prim = r->kind;
        n.basetype = r->basetype;
        n.universal = zel::walk::universalOf(*r, rec);
        expect(n.universal);
        // Only these base types are ever tested (the walk's constraint step).
        if (zel::walk::constraintTested(r->basetype)) {
            const uint16_t next = zel::walk::pastPrimitive(*r, off, rec);
            n.check = checkAt(next);
            n.constraint = next;
        }
        return addKeyed(key, n);
    }
    switch (rec[0]) {
        case EXPLICIT_TAG: {  // Walk: hExplicitTag
            n.kind = K::Explicit;
            const mtok* outer = pending != nullptr ? pending : rec;
            n.cls = tag::tagClass(outer);
            n.tagnum = tag::number(outer);
            const int32_t at = addKeyed(key, n);
            if (at == 0) return 0;
            const int32_t inner = build(after<EXPLICIT_TAG>(off), nullptr, n.name, depth + 1);
            p_.nodes[at].inner = inner;
            return at;
        }
        case SEQUENCE:
        case SET: {  // Walk: hSequence, readComponent()
            const bool isSet = rec[0] == SET;
            n.kind = isSet ? K::Set : K::Sequence;
            n.basetype = isSet ? BT_SET : BT_SEQUENCE;
            expect(isSet ? zel::walk::kUniversalSet : zel::walk::kUniversalSequence);
            // Component groups, then SEQUENCE_END; the constraint group after
            // it is never tested (the base type is SEQUENCE or SET).
            std::vector<std::pair<uint8_t, uint16_t>> groups;
            uint16_t o = after<SEQUENCE>(off);
            uint8_t last = kBadEdge;
            while (groups.size() < 4096) {
                const mtok* c = record(o);
                if (c == nullptr) break;
                if (c[0] == SEQUENCE_END) {
                    last = SEQUENCE_END;
                    break;
                }
                zel::walk::Component g;
                if (!zel::walk::readComponent(c, o, g) || g.end <= o) break;
                groups.emplace_back(g.code, g.first);
                o = g.end;
            }
            const int32_t at = addKeyed(key, n);
            if (at == 0) return 0;
            std::vector<Edge> edges;
            for (auto [code, first] : groups) edges.push_back({code, false, build(first, nullptr, nullptr, depth + 1)});
            return attach(at, edges, last);
        }
        case SEQUENCE_OF:
        case SET_OF: {  // Walk: hSequenceOf
            const bool isSet = rec[0] == SET_OF;
            n.kind = K::SequenceOf;
            n.basetype = isSet ? BT_SET_OF : BT_SEQUENCE_OF;
            expect(isSet ? zel::walk::kUniversalSet : zel::walk::kUniversalSequence);
            uint16_t first = after<SEQUENCE_OF>(off);
            if (const mtok* r = record(first); r != nullptr && r[0] == SIZE_CONSTRAINT) first = group::end(r);
            const int32_t at = addKeyed(key, n);
            if (at == 0) return 0;
            const int32_t inner = build(first, nullptr, nullptr, depth + 1);
            p_.nodes[at].inner = inner;
            return at;
        }
        case CHOICE: {  // Walk: hChoice
            if (pending != nullptr) return 0;  // the walk fails here
            n.kind = K::Choice;
            std::vector<uint16_t> alts;
            uint16_t o = after<CHOICE>(off);
            uint8_t last = kBadEdge;
            while (alts.size() < 4096) {
                const mtok* a = record(o);
                if (a == nullptr) break;
                if (a[0] == CHOICE_END) {
                    last = CHOICE_END;
                    break;
                }
                if (a[0] != CHOICE_ALTERNATIVE) break;
                const uint16_t end = group::end(a);
                if (end <= o) break;
                alts.push_back(after<CHOICE_ALTERNATIVE>(o));
                o = end;
            }
            const uint16_t next = after<CHOICE_END>(choice::end(rec));
            n.check = checkAt(next);
            n.constraint = next;
            const int32_t at = addKeyed(key, n);
            if (at == 0) return 0;
            std::vector<Edge> edges;
            for (uint16_t first : alts) edges.push_back({CHOICE_ALTERNATIVE, false, build(first, nullptr, nullptr, depth + 1)});
            return attach(at, edges, last);
        }
        case ANY:
        case ANY_DEFINED_BY: {  // Walk: hAny
            if (pending != nullptr) return 0;  // the walk fails here
            n.kind = K::Any;
            const uint16_t next = rec[0] == ANY_DEFINED_BY ? after<ANY_DEFINED_BY>(off) : after<ANY>(off);
            n.check = checkAt(next);
            n.constraint = next;
            break;
        }
        default:
            return 0;  // EXTERNAL_REFERENCE and records without decoding behaviour
    }
    return addKeyed(key, n);
}

// A structure's tag class, tag number, form and contents length lie in its
// first 16 octets, so that one masked comparison tests them together.
static_assert(offsetof(zelstruct, tagclass) + sizeof(zelstruct::tagclass) <= 16 &&
              offsetof(zelstruct, tagnum) + sizeof(zelstruct::tagnum) <= 16 &&
              offsetof(zelstruct, form) + sizeof(zelstruct::form) <= 16 &&
              offsetof(zelstruct, loc) + sizeof(zelstruct::loc) <= 16 && sizeof(zelstruct) >= 16);

template <class T>
void putField(unsigned char* at, size_t offset, T value) {
    std::memcpy(at + offset, &value, sizeof value);
}

// The head a structure has when a Prim node matches it at once (the expected
// tag, primitive, and for BOOLEAN and NULL its one or no contents octet) or
// when a container's tag and constructed form fit; the octets between the
// fields are masked out. Every other structure takes the field by field
// tests, and so does every structure at a node of another kind: its head,
// 1 where its mask keeps nothing, is never met.
void setHead(Node& n) {
    std::memset(n.head, 0, sizeof n.head);
    std::memset(n.headMask, 0, sizeof n.headMask);
    const bool container =
        n.kind == K::Sequence || n.kind == K::Set || n.kind == K::SequenceOf || n.kind == K::Explicit;
    if (n.kind != K::Prim && !container) {
        n.head[0] = 1;
        return;
    }
    const bool sized = n.kind == K::Prim && (n.prim == Prim::Boolean || n.prim == Prim::Null);
    putField(n.head, offsetof(zelstruct, tagclass), static_cast<unsigned char>(n.cls));
    putField(n.head, offsetof(zelstruct, tagnum), static_cast<int>(n.tagnum));
    putField(n.head, offsetof(zelstruct, form), static_cast<unsigned char>(container ? 1 : 0));
    putField(n.head, offsetof(zelstruct, loc), n.kind == K::Prim && n.prim == Prim::Boolean ? 1 : 0);
    putField(n.headMask, offsetof(zelstruct, tagclass), static_cast<unsigned char>(0xFF));
    putField(n.headMask, offsetof(zelstruct, tagnum), -1);
    putField(n.headMask, offsetof(zelstruct, form), static_cast<unsigned char>(0xFF));
    putField(n.headMask, offsetof(zelstruct, loc), sized ? -1 : 0);
}

// A structure's module name and name, stored together: they follow each other
// in the node as in the structure.
static_assert(offsetof(zelstruct, typname) == offsetof(zelstruct, modname) + sizeof(char*) &&
              offsetof(Node, name) == offsetof(Node, modname) + sizeof(char*));
[[gnu::always_inline]] inline void setNames(const Node& n, zelstruct* z) {
    std::memcpy(reinterpret_cast<unsigned char*>(z) + offsetof(zelstruct, modname),
                reinterpret_cast<const unsigned char*>(&n) + offsetof(Node, modname), 2 * sizeof(char*));
}

// Whether the first 16 octets of `z` are the head of `n`.
[[gnu::always_inline]] inline bool headFits(const Node& n, const zelstruct* z) {
#if defined(__SSE2__)
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(z)),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(n.headMask)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(n.head)))) == 0xFFFF;
#else
    uint64_t w[2], m[2], h[2];
    std::memcpy(w, z, 16);
    std::memcpy(m, n.headMask, 16);
    std::memcpy(h, n.head, 16);
    return ((w[0] & m[0]) ^ h[0]) == 0 && ((w[1] & m[1]) ^ h[1]) == 0;
#endif
}

// Turns the indexes of the nodes into addresses (the node and edge arrays
// may have moved while the plan grew) and works out what the matcher reads
// of each node: a container's largest `pre` of the children it runs inline,
// the head, and the flags of the components and sequences it takes first.
void link(Plan& p) {
    for (Edge& e : p.edges) {
        e.to = &p.nodes[e.node];
        e.primComponent = e.code < SEQUENCE_END && e.to->kind == K::Prim;
    }
    for (Node& n : p.nodes) {
        setHead(n);
        n.edgeList = p.edges.data() + n.first;
        n.innerNode = &p.nodes[n.inner];
        int most = 0;
        auto see = [&](const Node& c) {
            if (c.kind <= K::Any && c.pre > most) most = c.pre;
        };
        if (n.kind == K::SequenceOf) see(*n.innerNode);
        if (n.kind == K::Sequence || n.kind == K::Set || n.kind == K::Choice)
            for (uint32_t k = 0; k < n.count; ++k) see(p.nodes[p.edges[n.first + k].node]);
        n.childPre = static_cast<uint8_t>(most);
        n.flat = n.kind == K::Sequence;
        for (uint32_t k = 0; n.flat && k < n.count; ++k) {
            const Edge& e = p.edges[n.first + k];
            if (e.code < SEQUENCE_END && p.nodes[e.node].kind > K::Any) n.flat = false;
        }
    }
}

// Whether a match from `root` must log the base types it writes, so that a
// declined match can restore them. The walk that runs after a decline reads
// a base type only where ANY keeps the one a structure has (an explicit tag
// and the constraint step then pass it on). The walk and the plan path make
// the same writes in the same order, so such a read can see a value of the
// plan path that the walk has not written yet only when the plan path wrote
// into the structure after the ANY matched it: when the ANY lies in a trial
// whose failure hands the same structure to another node (a CHOICE
// alternative before the last, an OPTIONAL or DEFAULT component followed by
// another component, a SET component before the last). Without such an ANY
// the walk overwrites every value it could read before reading it.
bool needsUndo(const Plan& p, int32_t root) {
    std::vector<uint8_t> seen(p.nodes.size(), 0);  // bit 0: reached, bit 1: reached in a trial
    std::vector<std::pair<int32_t, bool>> todo{{root, false}};
    auto isComponent = [](uint8_t code) {
        return code == COMPONENT || code == OPTIONAL_COMPONENT || code == DEFAULT_COMPONENT;
    };
    while (!todo.empty()) {
        auto [at, trial] = todo.back();
        todo.pop_back();
        const uint8_t bit = trial ? 2 : 1;
        if (seen[at] & bit) continue;
        seen[at] |= bit;
        const Node& n = p.nodes[at];
        switch (n.kind) {
            case K::Any:
                if (trial) return true;
                break;
            case K::Explicit:
            case K::SequenceOf:
            case K::Constrained:
                todo.push_back({n.inner, trial});
                break;
            case K::Sequence:
            case K::Set:
            case K::Choice:
                for (uint32_t k = 0; k < n.count; ++k) {
                    const Edge& e = p.edges[n.first + k];
                    const uint8_t next = k + 1 < n.count ? p.edges[n.first + k + 1].code : kBadEdge;
                    bool retried;
                    if (n.kind == K::Choice) {
                        if (e.code != CHOICE_ALTERNATIVE) continue;
                        retried = next == CHOICE_ALTERNATIVE;
                    } else {
                        if (!isComponent(e.code)) continue;
                        retried = isComponent(next) && (n.kind == K::Set || e.code != COMPONENT);
                    }
                    todo.push_back({e.node, trial || retried});
                }
                break;
            default:
                break;
        }
    }
    return false;
}

// planFor() past its first test: the cache, or a new plan.
[[gnu::noinline]] Plan* findPlan(const moddef* m, uint16_t offset, int32_t* root, bool* undo) {
    Recent& r = tRecent;
    if (r.off) return nullptr;
    Cache& c = tCache;
    Plan* plan = nullptr;
    std::unique_ptr<Plan>* slot = nullptr;
    if (r.last != nullptr && r.last->module == m && r.last->current(m)) {
        plan = r.last;
    } else {
        for (auto& p : c.plans)
            if (p != nullptr && p->module == m) {
                if (p->current(m)) plan = p.get();
                else slot = &p;  // the module changed: a new plan in its place
                break;
            }
    }
    const Key key{offset, 0, nullptr};
    if (plan != nullptr) {
        r.last = plan;
        if (plan->lastRoot >= 0 && plan->lastType == offset) {
            *root = plan->lastRoot;
            *undo = plan->lastUndo;
            return plan->lastRoot != 0 ? plan : nullptr;
        }
        if (auto it = plan->memo.find(key); it != plan->memo.end()) {
            auto u = plan->undo.find(it->second);
            if (u == plan->undo.end()) u = plan->undo.emplace(it->second, needsUndo(*plan, it->second)).first;
            *undo = u->second;
            plan->lastType = offset;
            plan->lastRoot = it->second;
            plan->lastUndo = *undo;
            *root = it->second;
            return it->second != 0 ? plan : nullptr;
        }
        if (plan->full) return nullptr;
    } else {
        if (slot == nullptr) {
            slot = &c.plans[c.next];
            c.next = (c.next + 1) % kCachedModules;
        }
        *slot = std::make_unique<Plan>();
        plan = slot->get();
        r.last = nullptr;  // (it may have been the plan just replaced)
        plan->module = m;
        plan->metatbl = m->metatbl;
        plan->tblsize = m->tblsize;
        plan->symtbl = m->symtbl;
        plan->modname = m->modname;
        plan->nodes.emplace_back();  // node 0: decline
    }
    Builder b(*plan, m);
    *root = b.build(offset, nullptr, nullptr, 0);
    b.finish();
    link(*plan);
    r.last = plan;
    *undo = needsUndo(*plan, *root);
    plan->undo[*root] = *undo;
    plan->lastType = offset;
    plan->lastRoot = *root;
    plan->lastUndo = *undo;
    return *root != 0 ? plan : nullptr;
}

// The plan of `m` in the cache, current and with a node for the type at
// `offset`; null when the type has none (its node would decline anyway).
// The same type of the same module as last time is found here.
inline Plan* planFor(const moddef* m, uint16_t offset, int32_t* root, bool* undo) {
    const Recent& r = tRecent;
    if (Plan* p = r.last; p != nullptr && !r.off && p->lastRoot >= 0 && p->lastType == offset && p->current(m)) {
        *root = p->lastRoot;
        *undo = p->lastUndo;
        return p->lastRoot != 0 ? p : nullptr;
    }
    return findPlan(m, offset, root, undo);
}

// ---------------------------------------------------------------------------
// Matching
// ---------------------------------------------------------------------------

constexpr int kDecline = -1;

// Base types written on the plan path, so that a declined match can put the
// tree back as it was (the walk reads base types: ANY keeps one, an explicit
// tag copies its child's).
template <bool Keep>  // false: the writes are not logged (see the specialisation)
class UndoLog {
 public:
    UndoLog() {}  // leaves the inline items uninitialised
    ~UndoLog() {
        if (first_ != inline_) std::free(first_);
    }
    bool set(zelstruct* z, int basetype) {
        if (next_ == end_ && !grow()) [[unlikely]]
            return false;
        next_->z = z;
        next_->basetype = z->basetype;
        ++next_;
        z->basetype = basetype;
        return true;
    }
    void undo() {
        while (next_ != first_) {
            --next_;
            next_->z->basetype = next_->basetype;
        }
    }

 private:
    struct Item {
        zelstruct* z;
        int basetype;
    };
    bool grow() {
        const size_t used = static_cast<size_t>(next_ - first_);
        const size_t cap = used * 2;
        Item* bigger = static_cast<Item*>(std::malloc(cap * sizeof(Item)));
        if (bigger == nullptr) return false;
        std::memcpy(bigger, first_, used * sizeof(Item));
        if (first_ != inline_) std::free(first_);
        first_ = bigger;
        next_ = bigger + used;
        end_ = bigger + cap;
        return true;
    }
    static constexpr size_t kInline = 512;
    Item inline_[kInline];
    Item* first_ = inline_;
    Item* next_ = inline_;
    Item* end_ = inline_ + kInline;
};

template <>
class UndoLog<false> {
 public:
    static bool set(zelstruct* z, int basetype) {
        z->basetype = basetype;
        return true;
    }
    static void undo() {}
};

// Array: a tree array is given (the slots are written). Undo: the base
// types written are logged (see needsUndo()).
constexpr int kInlineLevels = 1;

template <bool Array, bool Undo>
struct Matcher {
    Matcher(moddef* m, zelstruct** a, zelenv* e) : module(m), treearray(a), env(e) {}  // (log uninitialised)

    moddef* module;
    zelstruct** treearray;
    zelenv* env;
    UndoLog<Undo> log;

    int match(const Node& n, zelstruct* z, int depth);
    // sequence() of a flat node below the inlined levels: a call, but one
    // without match()'s dispatch and with fewer registers to keep. (Inlined,
    // it saved about 100 instructions more per certificate but made the
    // library's code a third larger.)
    [[gnu::noinline]] int flatSequence(const Node& n, zelstruct* z, int depth) {
        return sequence<kInlineLevels + 1>(n, z, depth);
    }

    // The walk's naming of a matched type. Walk: matched().
    bool name(const Node& n, zelstruct* z) {
        setNames(n, z);
        if (!log.set(z, n.basetype)) return false;
        if (Array) treearray[n.slot] = z;
        return true;
    }
    // A primitive type, matched inline by the loops over children (most
    // structures are primitives); `outer` is the handler depth of the
    // records folded into it, n.pre + 1 below the handler depth inside it
    // (added only where the constraint walk needs it).
    // Walk: primitive(), tagMatches().
    [[gnu::always_inline]] int primitive(const Node& n, zelstruct* z, int outer) {
        if (headFits(n, z)) [[likely]] {
            if (!name(n, z)) return kDecline;
            return constraint(n, z, outer, n.pre + 1) ? 0 : kDecline;
        }
        if (z->tagclass != n.cls || z->tagnum != n.tagnum) return 1;
        return otherPrimitive(n, z, outer);
    }
    // primitive() for a structure of the node's tag but without its head: a
    // test of its own (a constructed string, BOOLEAN, NULL) decides.
    [[gnu::noinline]] int otherPrimitive(const Node& n, zelstruct* z, int outer) {
        if (const auto f = zel::walk::formOf(n.prim, z); f != zel::walk::Form::Right) [[unlikely]] {
            if (f == zel::walk::Form::Wrong || !segments(z, n.universal, n.basetype)) return kDecline;
        }
        if (!name(n, z)) return kDecline;
        return constraint(n, z, outer, n.pre + 1) ? 0 : kDecline;
    }
    // Walk: hAny (no decode exit on the plan path); `outer` as for primitive().
    [[gnu::always_inline]] int any(const Node& n, zelstruct* z, int outer) {
        setNames(n, z);
        if (Array) treearray[n.slot] = z;
        return constraint(n, z, outer, n.pre + 1) ? 0 : kDecline;
    }
    // A child of a container whose own test of childPre passed, so the
    // depth of a Prim or Any child needs no test of its own. Below the
    // first kInlineLevels levels of containers, a SEQUENCE or SEQUENCE OF
    // child is matched inline too (the test and body of match(), without
    // the call), since trees nest them deeply (names, extensions).
    template <int L>
    [[gnu::always_inline]] int step(const Node& n, zelstruct* z, int depth) {
        if (n.kind <= K::Any)
            return n.kind == K::Prim ? primitive(n, z, depth) : any(n, z, depth);
        if constexpr (L < kInlineLevels) {
            if (n.kind >= K::Explicit && n.kind <= K::Choice && n.kind != K::Set) {
                depth += n.pre;
                if (depth + n.childPre + 1 >= kMaxHandlerDepth) return kDecline;
                switch (n.kind) {
                    case K::Sequence: return sequence<L + 1>(n, z, depth + 1);
                    case K::SequenceOf: return sequenceOf<L + 1>(n, z, depth + 1);
                    case K::Explicit: return explicitTag(n, z, depth + 1);
                    default: return choice(n, z, depth + 1);
                }
            }
        } else if constexpr (L == kInlineLevels) {
            // A SEQUENCE of primitives (an algorithm, a name's attribute)
            // one level deeper: its loop has no containers to inline.
            if (n.flat) {
                depth += n.pre;
                if (depth + n.childPre + 1 >= kMaxHandlerDepth) return kDecline;
                return flatSequence(n, z, depth + 1);
            }
        }
        return match(n, z, depth);
    }

    // Container bodies; `depth` is the depth inside the container's handler.
    // Walk: hSequence, matchSequenceComponents().
    template <int L = 0>
    [[gnu::always_inline]] int sequence(const Node& n, zelstruct* z, int depth) {
        if (!headFits(n, z)) [[unlikely]] {
            if (z->tagclass != n.cls || z->tagnum != n.tagnum) return 1;
            if (z->form != 1) return kDecline;
        }
        if (!name(n, z)) return kDecline;
        zelstruct* child = z->child;
        for (const Edge* e = n.edgeList;; ++e) {
            if (e->primComponent && child != nullptr) [[likely]] {  // step() of a Prim node
                const int rc = primitive(*e->to, child, depth);
                if (rc == 0) child = child->next;
                else if (rc < 0 || e->code == COMPONENT) return rc;
                continue;
            }
            if (e->code >= SEQUENCE_END) {  // the end, or a record the walk rejects
                if (e->code == SEQUENCE_END && child == nullptr) return 0;
                return kDecline;
            }
            if (child == nullptr) {
                if (e->code == COMPONENT) return kDecline;
                continue;
            }
            int rc = step<L>(*e->to, child, depth);
            if (rc < 0) return rc;
            if (rc == 0) child = child->next;
            else if (e->code == COMPONENT) return rc;
        }
    }
    // Walk: hSequenceOf.
    template <int L = 0>
    [[gnu::always_inline]] int sequenceOf(const Node& n, zelstruct* z, int depth) {
        if (!headFits(n, z)) [[unlikely]] {
            if (z->tagclass != n.cls || z->tagnum != n.tagnum) return 1;
            if (z->form != 1) return kDecline;
        }
        setNames(n, z);
        const Node& element = *n.innerNode;
        for (zelstruct* c = z->child; c != nullptr; c = c->next)
            if (int rc = step<L>(element, c, depth); rc != 0) return rc;
        return name(n, z) ? 0 : kDecline;
    }
    // Walk: hExplicitTag.
    [[gnu::always_inline]] int explicitTag(const Node& n, zelstruct* z, int depth) {
        if (!headFits(n, z)) [[unlikely]] {
            if (z->tagclass != n.cls || z->tagnum != n.tagnum) return 1;
            if (z->form != 1) return kDecline;
        }
        zelstruct* child = z->child;
        if (child == nullptr || child->next != nullptr) return kDecline;
        // A primitive inside (a version number) is matched here: the test
        // and body of match() without the call.
        const Node& inner = *n.innerNode;
        int rc = inner.kind == K::Prim && depth + inner.pre + 1 < kMaxHandlerDepth ? primitive(inner, child, depth)
                                                                                   : match(inner, child, depth);
        if (rc != 0) return rc;
        setNames(n, z);
        if (!log.set(z, child->basetype)) return kDecline;
        if (Array) treearray[n.slot] = z;
        return 0;
    }
    // Walk: hChoice.
    [[gnu::always_inline]] int choice(const Node& n, zelstruct* z, int depth) {
        int rc = 1;
        for (const Edge* e = n.edgeList;; ++e) {
            if (e->code != CHOICE_ALTERNATIVE) {  // the end, or a record the walk rejects
                if (e->code == CHOICE_END) break;
                return kDecline;
            }
            if ((rc = step<kInlineLevels>(*e->to, z, depth)) != 1) break;
        }
        if (rc < 0) return rc;
        return rc != 0 || constraint(n, z, depth) ? rc : kDecline;
    }

    // The constraint step after a matched type, at handler depth `depth` +
    // `extra`. Walk: constraintStep(), testConstraint() (which walkConstraint runs).
    [[gnu::always_inline]] bool constraint(const Node& n, zelstruct* z, int depth, int extra = 0) {
        if (n.check == Check::None || z->contents == nullptr) return true;
        if (!zel::walk::constraintTested(z->basetype)) return true;
        if (n.check == Check::BailIfTested) return false;
        return walkConstraint(module, n.constraint, z, treearray, env, depth + extra) == 0;
    }
    // Walk: segmentsMatch(); the base types written are logged.
    bool segments(zelstruct* z, int32_t universal, int basetype) {
        auto mark = [this, basetype](zelstruct* s) { return log.set(s, basetype); };
        return zel::walk::segmentsMatch(z, universal, 1, kMaxNesting, mark);
    }
};

template <bool Array, bool Undo>
int Matcher<Array, Undo>::match(const Node& n, zelstruct* z, int depth) {
    // The walk runs n.pre handlers first, then the type's own, each only
    // below its depth limit; the handlers of the children run deeper still
    // (a container declines unless its Prim and Any children are all below
    // the limit, see step()). Walk: dispatch(), dispatchSlow().
    depth += n.pre;
    if (depth + n.childPre + 1 >= kMaxHandlerDepth) return kDecline;
    ++depth;  // the depth inside the type's handler
    switch (n.kind) {
        case K::Bail:
            return kDecline;
        case K::Prim:
            return primitive(n, z, depth - n.pre - 1);
        case K::Explicit:
            return explicitTag(n, z, depth);
        case K::Sequence:
            return sequence(n, z, depth);
        case K::Set: {  // Walk: hSequence, matchSetComponents()
            if (z->tagclass != n.cls || z->tagnum != n.tagnum) return 1;
            if (z->form != 1 || !name(n, z)) return kDecline;
            for (zelstruct* c = z->child; c != nullptr; c = c->next) c->pending = 1;
            for (const Edge* e = n.edgeList;; ++e) {
                if (e->code == SEQUENCE_END) {
                    for (zelstruct* c = z->child; c != nullptr; c = c->next)
                        if (c->pending) return kDecline;
                    return 0;
                }
                if (e->code == kBadEdge) return kDecline;
                bool found = false;
                for (zelstruct* c = z->child; c != nullptr && !found; c = c->next) {
                    if (!c->pending) continue;
                    int rc = match(*e->to, c, depth);
                    if (rc < 0) return rc;
                    if (rc == 0) {
                        c->pending = 0;
                        found = true;
                    }
                }
                if (!found && e->code == COMPONENT) return kDecline;
            }
        }
        case K::SequenceOf:
            return sequenceOf(n, z, depth);
        case K::Choice:
            return choice(n, z, depth);
        case K::Any:
            return any(n, z, depth - n.pre - 1);
        case K::Constrained: {
            // Walk: the constraintStep() of hLocalReference and hSelection.
            // The reference's handler runs at depth (it was entered at depth - 1).
            int rc = match(*n.innerNode, z, depth);
            if (rc < 0) return rc;
            return rc != 0 || constraint(n, z, depth) ? rc : kDecline;
        }
    }
    return kDecline;
}

}  // namespace

void usePlans(bool on) { tRecent.off = !on; }

int planDecode(moddef* module, uint16_t offset, zelstruct* root, zelstruct** treearray, zelenv* env) {
    if (env->decexit != nullptr) return kDecline;
    int32_t at = 0;
    bool undo = true;
    Plan* plan = planFor(module, offset, &at, &undo);
    if (plan == nullptr) return kDecline;
    const Node& root0 = plan->nodes[at];
    auto run = [&](auto&& m) {
        // The root's handler runs at depth root0.pre + 1 (see match()); the
        // usual root types are matched here without the call.
        const int depth = root0.pre + 1;
        int rc;
        if (root0.kind == K::Sequence && depth + root0.childPre < kMaxHandlerDepth) rc = m.sequence(root0, root, depth);
        else if (root0.kind == K::SequenceOf && depth + root0.childPre < kMaxHandlerDepth)
            rc = m.sequenceOf(root0, root, depth);
        else rc = m.match(root0, root, 0);
        if (rc != 0) m.log.undo();
        return rc;
    };
    if (treearray != nullptr) {
        if (undo) return run(Matcher<true, true>(module, treearray, env));
        return run(Matcher<true, false>(module, treearray, env));
    }
    if (undo) return run(Matcher<false, true>(module, nullptr, env));
    return run(Matcher<false, false>(module, nullptr, env));
}

}  // namespace zel::ber
