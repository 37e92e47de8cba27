// BER stream encoder (ZELencber) and decoder (ZELdecber).
//
// The encoder writes the tags and lengths that a ZEL structure tree already
// holds; the decoder reads one element and builds the purely structural tree
// that mirrors it (no names, base type 0). Octets move only through the
// environment's write and read exits, through one buffer per call.
//
// Identifier octet:  bits 8-7 class (00 UNIVERSAL, 01 APPLICATION,
//                    10 context-specific, 11 PRIVATE), bit 6 constructed,
//                    bits 5-1 tag number; 31 = number follows in base 128,
//                    most significant group first, bit 8 on all but the last.
// Length octets:     <128 the length; 128 indefinite (ends with 00 00);
//                    128+n: n octets of length follow, most significant first.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ber/berlimits.h"
#include "core/contentblock.h"
#include "core/internal.h"
#include "zeled.h"

namespace {

using zel::ber::kMaxNesting;

// ---------------------------------------------------------------------------
// Identifier and length octets: their number, writing and reading them, for
// the encoder's sizing, the writer and both decoder loops.
// ---------------------------------------------------------------------------

// Identifier and length octets of an element with tag number `num` whose
// contents take `len` octets (definite form) or whose length is indefinite:
// the shortest forms, as the writer below writes them.
inline uint32_t headerSize(uint32_t num, uint64_t len, bool indefinite) {
    const auto tagGroups = num >= 31 ? (static_cast<uint32_t>(std::bit_width(num)) + 6) / 7 : 0;
    const auto lengthOctets = !indefinite && len >= 128 ? (static_cast<uint32_t>(std::bit_width(len)) + 7) / 8 : 0;
    return 2 + tagGroups + lengthOctets;
}

// Identifier octets of a tag number after the first identifier octet
// `first` (class and form bits): at most 6 octets into out. Returns their
// number.
inline uint32_t identifierOctets(unsigned char first, uint32_t num, unsigned char* out) {
    if (num < 31) [[likely]] {
        out[0] = static_cast<unsigned char>(first | num);
        return 1;
    }
    out[0] = static_cast<unsigned char>(first | 31);
    const uint32_t groups = (static_cast<uint32_t>(std::bit_width(num)) + 6) / 7;  // the fewest that hold it
    for (uint32_t g = 0; g < groups; ++g)
        out[1 + g] = static_cast<unsigned char>((num >> (7 * (groups - 1 - g))) & 0x7F) | (g + 1 < groups ? 0x80 : 0);
    return 1 + groups;
}

// Length octets of a definite length: at most 5 octets into out. Returns
// their number.
inline uint32_t lengthOctets(uint32_t len, unsigned char* out) {
    if (len < 128) [[likely]] {
        out[0] = static_cast<unsigned char>(len);
        return 1;
    }
    const uint32_t n = (static_cast<uint32_t>(std::bit_width(len)) + 7) / 8;  // the fewest that hold it
    out[0] = static_cast<unsigned char>(0x80 | n);
    // The value most significant octet first, shifted to the front.
    const uint32_t be = __builtin_bswap32(len << (8 * (4 - n)));
    std::memcpy(out + 1, &be, 4);
    return 1 + n;
}

// Both groups: the identifier octets after `first` (class and form bits),
// then the indefinite length or the definite `len`: at most 11 octets into
// out. Returns their number.
inline uint32_t headerOctets(unsigned char first, uint32_t num, uint32_t len, bool indefinite, unsigned char* out) {
    uint32_t n = identifierOctets(first, num, out);
    if (indefinite) out[n++] = 0x80;
    else n += lengthOctets(len, out + n);
    return n;
}

// What the first identifier octet says: the tree's class code (bits 0-1),
// constructed (bit 2), a tag number in the octets that follow (kLongTag).
constexpr unsigned kLongTag = 8;
constexpr auto kIdInfo = [] {
    std::array<unsigned char, 256> t{};
    constexpr unsigned char kClass[4] = {1, 2, 0, 3};
    for (unsigned id = 0; id < 256; ++id)
        t[id] = static_cast<unsigned char>(kClass[id >> 6] | ((id >> 5) & 1) << 2 | ((id & 0x1F) == 31 ? kLongTag : 0));
    return t;
}();

// The common header at p, with `avail` octets there: a tag number below 31
// and a definite length in the identifier's next octet or in one, two or
// four octets after it. Returns the octets it takes (the identifier is p[0])
// with the length in `length`, or 0 for anything else (longer forms, the
// indefinite form, too few octets, a total beyond the signed 32-bit range),
// which readLongHeader reads with the same results.
inline uint32_t readShortHeader(const unsigned char* p, size_t avail, int32_t& length) {
    if (avail >= 2 && !(kIdInfo[p[0]] & kLongTag)) [[likely]] {
        const unsigned char l = p[1];
        if (l < 0x80) [[likely]] {
            length = l;
            return 2;
        }
        if (l == 0x81 && avail >= 3) {
            length = p[2];
            return 3;
        }
        if (l == 0x82 && avail >= 4) {
            length = p[2] << 8 | p[3];
            return 4;
        }
        if (l == 0x84 && avail >= 6) {
            // Four length octets (as some encoders always write them).
            const uint32_t len = static_cast<uint32_t>(p[2]) << 24 | p[3] << 16 | p[4] << 8 | p[5];
            if (len > 0x7FFFFFFFu - 6) return 0;
            length = static_cast<int32_t>(len);
            return 6;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Encoder
// ---------------------------------------------------------------------------

struct Writer {
    unsigned char* buf;
    uint32_t size;
    uint32_t used;       // octets waiting in the buffer
    uint32_t total;      // octets produced so far
    bool keep;           // the whole encoding stays in the buffer
    bool keepBroken;     // keep mode was given up because the buffer filled
    bool indefinite;
    zelenv* env;
    void* userdata;
    // The tree is checked (measure() below) before the first octet goes to
    // the write exit and before the first content user exit runs. In keep
    // mode that is as a rule never: the whole encoding stays in the buffer
    // until it is complete, and encodeOne's own checks have then covered
    // the tree.
    zelstruct* root;
    bool vetted;
    zelstruct* vetFailed; // the structure of a failure the check found
    uint64_t vetSize;     // octets of the stream, as the check worked out
};

// Internal result: the tree's lengths do not add up; nothing has gone out,
// and the encoding starts again once they are redone.
constexpr int kRelength = 1;

int vet(Writer& w);
int vetThenFlush(Writer& w);

// Hands the waiting octets to the write exit. 0 or ZEL_ENCBER_WRITE. Only the final flush
// may happen in keep mode.
int flush(Writer& w, bool final = false) {
    if (w.used == 0) return 0;
    if (!final && !w.vetted) [[unlikely]] return vetThenFlush(w);
    if (w.keep && !final) {
        // The tree's own total length promised that everything fits; it does
        // not, so the `encoding` pointers set so far cannot stay valid.
        w.keep = false;
        w.keepBroken = true;
    }
    int n = w.env->writeexit != nullptr ? w.env->writeexit(w.buf, w.used, w.userdata) : -1;
    if (n < 0 || static_cast<uint32_t>(n) != w.used) return ZEL_ENCBER_WRITE;
    w.used = 0;
    return 0;
}

// Makes sure n octets of room are left (n <= buffer size).
inline int room(Writer& w, uint32_t n) {
    if (w.size - w.used >= n) return 0;
    return flush(w);
}

inline void put(Writer& w, unsigned char c) {
    w.buf[w.used++] = c;
    ++w.total;
}

// Copies contents octets in pieces that fill the buffer; a full buffer goes
// to the write exit at once.
int putContents(Writer& w, const unsigned char* p, uint32_t n) {
    if (w.size - w.used > n) [[likely]] {  // (the buffer does not become full)
        std::memcpy(w.buf + w.used, p, n);
        w.used += n;
        w.total += n;
        return 0;
    }
    while (n > 0) {
        uint32_t part = w.size - w.used;
        if (part > n) part = n;
        std::memcpy(w.buf + w.used, p, part);
        w.used += part;
        w.total += part;
        p += part;
        n -= part;
        // In keep mode the buffer takes the whole encoding, so a buffer that
        // has just filled is passed on only if more octets follow.
        if (w.used == w.size && (!w.keep || n > 0)) {
            int rc = flush(w);
            if (rc != 0) return rc;
        }
    }
    return 0;
}

int encodeOne(Writer& w, zelstruct* z, zelstruct** failed, int depth);

// A primitive structure whose contents are at hand, written whole when the
// buffer has room for its longest header and contents without becoming full:
// the octets, `encoding` and buffering of encodeOne without its checks and
// calls. False (nothing written) for anything else.
inline bool putPrimitive(Writer& w, zelstruct* z) {
    static constexpr unsigned char kFirst[4] = {0x80, 0x00, 0x40, 0xC0};
    const auto len = static_cast<uint32_t>(z->loc);
    const uint32_t left = w.size - w.used;
    if (z->form != 0 || z->tagclass > 3 || z->loc < 0 || z->contents == nullptr || left < 16 || left - 16 < len)
        return false;
    unsigned char* const o = w.buf + w.used;
    z->encoding = w.keep ? o : nullptr;
    const uint32_t n = headerOctets(kFirst[z->tagclass], static_cast<uint32_t>(z->tagnum), len, false, o);
    std::memcpy(o + n, z->contents, len);
    w.used += n + len;
    w.total += n + len;
    return true;
}

int encodeChildren(Writer& w, zelstruct* z, zelstruct** failed, int depth) {
    const bool shallow = depth + 1 <= kMaxNesting;  // (deeper children fail in encodeOne)
    for (zelstruct* c = z->child; c != nullptr; c = c->next) {
        if (shallow && putPrimitive(w, c)) continue;
        int rc = encodeOne(w, c, failed, depth + 1);
        if (rc != 0) return rc;
    }
    return 0;
}

int encodePrimitiveContents(Writer& w, zelstruct* z) {
    uint32_t want = static_cast<uint32_t>(z->loc);
    if (z->contents != nullptr) return putContents(w, z->contents, want);
    if (z->usrcontent != nullptr) {
        if (!w.vetted) {
            int rc = vet(w);
            if (rc != 0) return rc;
        }
        uint32_t done = 0;
        while (done < want) {
            unsigned char* piece = nullptr;
            unsigned int len = 0;
            unsigned char last = 0;
            if (z->usrcontent(&piece, &len, &last) != 0) return ZEL_ENCBER_CONTENT_EXIT;
            if (len > 0 && piece == nullptr) return ZEL_ENCBER_CONTENTS;
            uint32_t take = want - done;
            if (len < take) take = len;
            int rc = putContents(w, piece, take);
            if (rc != 0) return rc;
            done += take;
            if (last) break;
        }
        return done < want ? ZEL_ENCBER_CONTENTS : 0;
    }
    // Nothing to write: fine when nothing is expected (an empty value, such as
    // NULL or an empty string decoded in copy mode), missing otherwise.
    return want == 0 ? 0 : ZEL_ENCBER_CONTENTS;
}

// Identifier and length octets of z (its `encoding` set on the way). Each
// group needs room of its own in the buffer; with room for the longest
// header both are written straight into the buffer (the octets of the
// 4-octet length store that lie past the header are overwritten later).
int writeHeader(Writer& w, zelstruct* z, unsigned char first, bool indefinite) {
    const auto num = static_cast<uint32_t>(z->tagnum);
    const auto len = static_cast<uint32_t>(z->loc);
    if (w.size - w.used >= 16) [[likely]] {
        unsigned char* const o = w.buf + w.used;
        z->encoding = w.keep ? o : nullptr;
        const uint32_t n = headerOctets(first, num, len, indefinite, o);
        w.used += n;
        w.total += n;
        return 0;
    }
    unsigned char tagbuf[8], lenbuf[8];
    const uint32_t tn = identifierOctets(first, num, tagbuf);
    uint32_t ln = 1;
    if (indefinite) lenbuf[0] = 0x80;
    else ln = lengthOctets(len, lenbuf);
    int rc;
    if ((rc = room(w, tn)) != 0) return rc;
    z->encoding = w.keep ? w.buf + w.used : nullptr;
    for (uint32_t k = 0; k < tn; ++k) put(w, tagbuf[k]);
    if ((rc = room(w, ln)) != 0) return rc;
    for (uint32_t k = 0; k < ln; ++k) put(w, lenbuf[k]);
    return 0;
}

int encodeOne(Writer& w, zelstruct* z, zelstruct** failed, int depth) {
    *failed = z;
    if (depth > kMaxNesting) return ZEL_ENCBER_TOO_DEEP;
    if (z->form > 1) return ZEL_ENCBER_LENGTH;
    unsigned char first;
    switch (z->tagclass) {
        case 0: first = 0x80; break;
        case 1: first = 0x00; break;
        case 2: first = 0x40; break;
        case 3: first = 0xC0; break;
        default: return ZEL_ENCBER_BAD_CLASS;
    }
    bool constructed = z->form == 1;
    bool indefinite = w.indefinite && constructed;
    if (!indefinite) {
        if (z->loc < 0) return (w.indefinite && z->loc == -1) ? ZEL_ENCBER_LENGTH_UNKNOWN : ZEL_ENCBER_LENGTH;
    }
    if (constructed) first |= 0x20;

    int rc = writeHeader(w, z, first, indefinite);
    if (rc != 0) return rc;

    if (!constructed) return encodePrimitiveContents(w, z);

    const uint32_t start = w.total;
    if ((rc = encodeChildren(w, z, failed, depth)) != 0) return rc;
    *failed = z;
    // The children must fill the length just written; otherwise the stream
    // would be corrupt (for instance a tree read from the indefinite form,
    // whose contents length counts the end-of-contents octets).
    if (!indefinite && w.total - start != static_cast<uint32_t>(z->loc)) [[unlikely]] {
        rc = w.vetted ? 0 : vet(w);
        return rc != 0 ? rc : ZEL_ENCBER_CONTENTS;
    }
    if (indefinite) {
        if ((rc = room(w, 2)) != 0) return rc;
        put(w, 0);
        put(w, 0);
    }
    return 0;
}

// What the check carries through the tree.
struct Check {
    bool indefinite;
    bool stale;
    zelstruct* failed;  // the structure of a failure
};

// The octets of a primitive structure that passes every check of measure()
// (the nesting limit aside), with the difference between them and its `log`
// gathered into `differ`; false for anything else.
inline bool plainPrimitive(const zelstruct* c, uint64_t& size, uint64_t& differ) {
    const int loc = c->loc;
    if (c->form != 0 || c->tagclass > 3 || loc < 0 || (c->contents == nullptr && c->usrcontent == nullptr && loc != 0))
        return false;
    size = headerSize(static_cast<uint32_t>(c->tagnum), static_cast<uint32_t>(loc), false) + static_cast<uint32_t>(loc);
    differ |= size ^ static_cast<uint64_t>(static_cast<int64_t>(c->log));
    return true;
}

// Before a single octet goes out, walks the tree in the order encodeOne
// takes it: finds every failure that the tree itself shows (the result and
// the structure encodeOne would report), and works out how many octets the
// stream takes. In definite mode it also tells whether the tree's own
// lengths are those the stream holds (`stale` when any `loc` of a
// constructed structure or any `log` differs, as in a tree read from the
// indefinite form or from long-form lengths that were not the shortest).
// Reads only.
int measure(Check& k, zelstruct* z, int depth, uint64_t& size) {
    k.failed = z;
    if (depth > kMaxNesting) return ZEL_ENCBER_TOO_DEEP;
    if (z->form > 1) return ZEL_ENCBER_LENGTH;
    if (z->tagclass > 3) return ZEL_ENCBER_BAD_CLASS;
    const bool constructed = z->form == 1;
    const bool indefinite = k.indefinite && constructed;
    if (!indefinite && z->loc < 0) return (k.indefinite && z->loc == -1) ? ZEL_ENCBER_LENGTH_UNKNOWN : ZEL_ENCBER_LENGTH;
    uint64_t body = 0;
    if (constructed) {
        // Primitive children that pass every check are sized here, and so
        // are constructed children of such primitives alone; anything else
        // (deeper structures, or a fault, whose result and structure the
        // call finds) goes through the call.
        // (A child beyond the signed 32-bit range fails its parent's length
        // below, whatever its difference says.)
        const bool shallow = depth + 2 <= kMaxNesting;
        uint64_t differ = 0;  // nonzero when the `log` of such a child is not its size
        for (zelstruct* c = z->child; c != nullptr; c = c->next) {
            uint64_t n;
            if (shallow) [[likely]] {
                if (plainPrimitive(c, n, differ)) [[likely]] {
                    body += n;
                    continue;
                }
                if (c->form == 1 && c->tagclass <= 3 && (k.indefinite || c->loc >= 0)) {
                    uint64_t inner = 0;
                    uint64_t innerDiffer = 0;
                    const zelstruct* g = c->child;
                    for (; g != nullptr; g = g->next) {
                        uint64_t m;
                        if (!plainPrimitive(g, m, innerDiffer)) break;
                        inner += m;
                    }
                    if (g == nullptr) {
                        if (k.indefinite) inner += 2;
                        else if (inner != static_cast<uint64_t>(c->loc)) innerDiffer = 1;
                        if (inner <= 0x7FFFFFFFu) {
                            n = headerSize(static_cast<uint32_t>(c->tagnum), inner, k.indefinite) + inner;
                            differ |= innerDiffer | (n ^ static_cast<uint64_t>(static_cast<int64_t>(c->log)));
                            body += n;
                            continue;
                        }
                    }
                }
            }
            int rc = measure(k, c, depth + 1, n);
            if (rc != 0) return rc;
            body += n;
        }
        if (differ != 0 && !k.indefinite) k.stale = true;
        k.failed = z;
        if (indefinite) {
            body += 2;
        } else if (body != static_cast<uint64_t>(z->loc)) {
            // A definite length has to hold the children's octets.
            if (body > 0x7FFFFFFFu) return ZEL_ENCBER_LENGTH;
            k.stale = true;
        }
    } else {
        body = static_cast<uint32_t>(z->loc);
        if (z->contents == nullptr && z->usrcontent == nullptr && body != 0) return ZEL_ENCBER_CONTENTS;
    }
    size = headerSize(static_cast<uint32_t>(z->tagnum), body, indefinite) + body;
    // (A total beyond the signed 32-bit range, which only the root can have,
    // fits no `log`; it is written all the same.)
    if (!k.indefinite && size <= 0x7FFFFFFFu && size != static_cast<uint64_t>(static_cast<int64_t>(z->log)))
        k.stale = true;
    return 0;
}

// Gives every structure the definite lengths that the stream holds: `loc`
// of a constructed structure the octets of its children, `log` its
// identifier, length and contents octets. Returns the `log`. Runs only on
// trees that measure() found stale, and so already checked.
uint64_t relength(zelstruct* z) {
    uint64_t body;
    if (z->form == 1) {
        body = 0;
        for (zelstruct* c = z->child; c != nullptr; c = c->next) body += relength(c);
        z->loc = static_cast<int>(body);
    } else {
        body = static_cast<uint32_t>(z->loc);
    }
    const uint64_t size = headerSize(static_cast<uint32_t>(z->tagnum), body, false) + body;
    z->log = size <= 0x7FFFFFFFu ? static_cast<int>(size) : -1;
    return size;
}

// Checks the whole tree once: 0, kRelength, or the failure (its structure
// in w.vetFailed).
[[gnu::noinline]] int vet(Writer& w) {
    w.vetted = true;
    Check k{w.indefinite, false, w.root};
    int rc = measure(k, w.root, 1, w.vetSize);
    if (rc != 0) {
        w.vetFailed = k.failed;
        return rc;
    }
    return k.stale ? kRelength : 0;
}

// The first flush before the end of a tree that was not checked yet: the
// check first, and the octets only if it finds nothing.
[[gnu::noinline]] int vetThenFlush(Writer& w) {
    int rc = vet(w);
    return rc != 0 ? rc : flush(w);
}

void clearEncoding(zelstruct* z, int depth) {
    for (; z != nullptr && depth <= kMaxNesting; z = z->next) {
        z->encoding = nullptr;
        if (z->child != nullptr) clearEncoding(z->child, depth + 1);
    }
}

// ---------------------------------------------------------------------------
// Decoder
// ---------------------------------------------------------------------------

struct Reader {
    unsigned char* buf;
    uint32_t size;       // buffer size (the block holds one octet more)
    uint32_t pos;        // read position
    uint32_t have;       // valid octets in the buffer
    uint64_t base;       // octets consumed before the buffer start
    bool inPlace;
    zelenv* env;
    void* userdata;

    uint64_t consumed() const { return base + pos; }
};

// Refill rule: moves the unconsumed octets to the buffer start and asks the
// read exit for more until n octets (n <= size) are there. ZEL_DECBER_SHORT
// in place, or when the stream ends after delivering part of what is needed;
// ZEL_DECBER_READ when the read exit has nothing more at all.
[[gnu::noinline]] int refill(Reader& r, uint32_t n) {
    if (r.inPlace) return ZEL_DECBER_SHORT;
    uint32_t left = r.have - r.pos;
    if (left > 0 && r.pos > 0) std::memmove(r.buf, r.buf + r.pos, left);
    r.base += r.pos;
    r.have = left;
    r.pos = 0;
    bool gotSome = false;
    while (r.have < n) {
        uint32_t want = r.size - r.have;
        int got = r.env->readexit != nullptr ? r.env->readexit(r.buf + r.have, want, r.userdata) : 0;
        if (got <= 0) return gotSome ? ZEL_DECBER_SHORT : ZEL_DECBER_READ;
        if (static_cast<uint32_t>(got) > want) return ZEL_DECBER_READ;  // the exit overran the buffer
        r.have += static_cast<uint32_t>(got);
        gotSome = true;
    }
    return 0;
}

// Makes sure n octets are available at the read position.
inline int need(Reader& r, uint32_t n) {
    if (r.have - r.pos >= n) [[likely]]
        return 0;
    return refill(r, n);
}

struct Header {
    unsigned char cls;
    bool constructed;
    bool indefinite;
    int32_t tagnum;
    int32_t length;
    uint32_t octets;          // identifier and length octets
    unsigned char* start;     // first identifier octet (valid in place)
};

[[gnu::noinline]] int readLongTag(Reader& r, uint32_t& num) {
    num = 0;
    unsigned char o;
    do {
        int rc = need(r, 1);
        if (rc != 0) return rc;
        o = r.buf[r.pos++];
        if (num > (0x7FFFFFFFu >> 7)) return ZEL_DECBER_MALFORMED;
        num = (num << 7) | (o & 0x7Fu);
    } while (o & 0x80);
    return 0;
}

[[gnu::noinline]] int readLongLength(Reader& r, unsigned char l, int32_t& length) {
    uint32_t n = l - 128u;
    int rc = need(r, n);
    if (rc != 0) return rc;
    uint64_t len = 0;
    for (uint32_t k = 0; k < n; ++k) {
        len = (len << 8) | r.buf[r.pos++];
        if (len > 0x7FFFFFFFu) return ZEL_DECBER_MALFORMED;
    }
    length = static_cast<int32_t>(len);
    return 0;
}

// Identifier and length octets of the next element.
[[gnu::noinline]] int readLongHeader(Reader& r, Header& h) {
    static constexpr unsigned char kClass[4] = {1, 2, 0, 3};
    int rc;
    const uint64_t before = r.consumed();
    if ((rc = need(r, 1)) != 0) return rc;
    h.start = r.buf + r.pos;
    const unsigned char id = r.buf[r.pos++];
    h.cls = kClass[id >> 6];
    h.constructed = (id & 0x20) != 0;
    uint32_t num = id & 0x1F;
    if (num == 31 && (rc = readLongTag(r, num)) != 0) return rc;
    if ((rc = need(r, 1)) != 0) return rc;
    const unsigned char l = r.buf[r.pos++];
    h.tagnum = static_cast<int32_t>(num);
    h.indefinite = false;
    if (l < 128) {
        h.length = l;
    } else if (l == 128) {
        if (!h.constructed) return ZEL_DECBER_SHORT;
        h.indefinite = true;
        h.length = 0;
    } else if ((rc = readLongLength(r, l, h.length)) != 0) {
        return rc;
    }
    h.octets = static_cast<uint32_t>(r.consumed() - before);
    // The total length of the element must stay a signed 32-bit number too.
    if (static_cast<uint64_t>(h.length) + h.octets > 0x7FFFFFFFu) return ZEL_DECBER_MALFORMED;
    return 0;
}

// Copies `len` contents octets into a new block, refilling as needed. The
// block grows with the octets that actually arrive, so a length field that
// promises more than the stream holds costs no more memory than the stream.
int copyContents(Reader& r, uint32_t len, unsigned char** out) {
    uint32_t avail = r.have - r.pos;
    if (avail >= len) [[likely]] {
        auto* block = static_cast<unsigned char*>(std::malloc(len));
        if (block == nullptr) return ZEL_DECBER_NOMEM;
        std::memcpy(block, r.buf + r.pos, len);
        r.pos += len;
        *out = block;
        return 0;
    }
    uint32_t cap = len;
    const uint32_t kFirstChunk = 1u << 16;
    if (cap > kFirstChunk) cap = avail > kFirstChunk ? avail : kFirstChunk;
    auto* block = static_cast<unsigned char*>(std::malloc(cap));
    if (block == nullptr) return ZEL_DECBER_NOMEM;
    uint32_t done = 0;
    while (done < len) {
        if (r.pos == r.have) {
            int rc = need(r, 1);
            if (rc != 0) {
                std::free(block);
                return rc;
            }
        }
        uint32_t part = r.have - r.pos;
        if (part > len - done) part = len - done;
        if (done + part > cap) {
            uint64_t grown = static_cast<uint64_t>(cap) * 2;
            if (grown < done + part) grown = done + part;
            if (grown > len) grown = len;
            auto* bigger = static_cast<unsigned char*>(std::realloc(block, static_cast<size_t>(grown)));
            if (bigger == nullptr) {
                std::free(block);
                return ZEL_DECBER_NOMEM;
            }
            block = bigger;
            cap = static_cast<uint32_t>(grown);
        }
        std::memcpy(block + done, r.buf + r.pos, part);
        r.pos += part;
        done += part;
    }
    *out = block;
    return 0;
}

// One open constructed element while its children are read. Positions are
// counted in octets from the start of the stream (the stream cursor), or are
// addresses kept as integers, since a length may point past the buffer (the
// buffered cursor).
struct Open {
    zelstruct* z;
    zelstruct** link;     // where the next child is linked in
    uint64_t start;       // first contents octet
    uint64_t end;         // definite: one past the last contents octet
    uint32_t octets;      // its identifier and length octets
    bool indefinite;
};

// The read position of the element loop over octets that are all in the
// buffer already: a pointer. Nothing is refilled (the Reader is in place,
// so that its reads fail with ZEL_DECBER_SHORT where octets are missing).
struct BufferedCursor {
    static constexpr bool kRefills = false;
    unsigned char* const buf;
    unsigned char* p;
    unsigned char* const end;

    explicit BufferedCursor(const Reader& r) : buf(r.buf), p(r.buf + r.pos), end(r.buf + r.have) {}
    unsigned char* at() const { return p; }
    size_t avail() const { return static_cast<size_t>(end - p); }
    void advance(uint32_t n) { p += n; }
    uint64_t offset() const { return reinterpret_cast<uintptr_t>(p); }
    // Around the calls that read through the Reader.
    void save(Reader& r) const { r.pos = static_cast<uint32_t>(p - buf); }
    void load(const Reader& r) { p = buf + r.pos; }
};

// The read position of the element loop over a stream that the read exit
// refills: an offset into the buffer, whose octets move to its start on a
// refill, and the stream octets before the buffer start. Kept in locals
// while the loop runs (so that the stores into the structures do not force
// them back to memory); the Reader holds them around the calls that refill
// the buffer or read long forms.
struct StreamCursor {
    static constexpr bool kRefills = true;
    unsigned char* const buf;
    uint32_t pos;
    uint32_t have;
    uint64_t base;

    explicit StreamCursor(const Reader& r) : buf(r.buf), pos(r.pos), have(r.have), base(r.base) {}
    unsigned char* at() const { return buf + pos; }
    uint32_t avail() const { return have - pos; }
    void advance(uint32_t n) { pos += n; }
    uint64_t offset() const { return base + pos; }
    void save(Reader& r) const { r.pos = pos; }
    void load(const Reader& r) {
        pos = r.pos;
        have = r.have;
        base = r.base;
    }
};

// What the element loop does with contents, by mode:
// - InPlaceContents: the structures point into the stream buffer (`owned`
//   0, `encoding` the first identifier octet); every octet must be in the
//   buffer.
// - WholeCopyContents: the octets are a copy of one whole element in a
//   shared contents block (see decodeCopyWhole): contents point into the
//   copy and are owned, `encoding` stays null, empty contents are null,
//   `pieces` counts the structures pointing into the copy, and when the free
//   node list runs dry the loop gives up with kUseCopyLoop (the records it
//   took go back with unbuild()).
// - CopiedContents: the copy mode for any stream: every primitive owns its
//   contents, carved out of blocks shared by the tree (a long value gets a
//   block of its own), refilling the buffer through the read exit as often
//   as needed.
// Each gives the contents of a primitive of `len` octets at the cursor
// (moving past them; the loop keeps the count of pieces, for the policy
// that has one), and a structure when the free node list runs dry.
constexpr int kUseCopyLoop = 1;

struct InPlaceContents {
    using Cursor = BufferedCursor;
    static constexpr unsigned char kOwned = 0;
    static unsigned char* encoding(unsigned char* start) { return start; }
    int take(Reader&, Cursor& c, zelstruct*&, uint32_t&, uint32_t len, unsigned char*& contents) {
        if (c.avail() < len) return ZEL_DECBER_SHORT;
        contents = c.at();  // an empty value still points into the buffer
        c.advance(len);
        return 0;
    }
    zelstruct* fresh(unsigned char*, int& rc) {
        auto* z = static_cast<zelstruct*>(mallocate(sizeof(zelstruct)));
        if (z == nullptr) rc = ZEL_DECBER_NOMEM;
        return z;
    }
};

struct WholeCopyContents {
    using Cursor = BufferedCursor;
    static constexpr unsigned char kOwned = 1;
    uint32_t pieces = 0;  // (counted in the loop, stored at its end)
    static unsigned char* encoding(unsigned char*) { return nullptr; }
    int take(Reader&, Cursor& c, zelstruct*&, uint32_t& count, uint32_t len, unsigned char*& contents) {
        if (c.avail() < len) return ZEL_DECBER_SHORT;
        if (len != 0) {
            contents = c.at();
            ++count;
        }
        c.advance(len);
        return 0;
    }
    zelstruct* fresh(unsigned char*, int& rc) {
        rc = kUseCopyLoop;
        return nullptr;
    }
};

struct CopiedContents {
    using Cursor = StreamCursor;
    static constexpr unsigned char kOwned = 1;
    zel::ContentCarver carver;
    bool carved = false;  // the last contents are a piece of the carver's
    static unsigned char* encoding(unsigned char*) { return nullptr; }
    int take(Reader& r, Cursor& c, zelstruct*& spare, uint32_t&, uint32_t len, unsigned char*& contents) {
        carved = false;
        if (len == 0) return 0;
        if (c.avail() >= len && len <= zel::ContentCarver::kMaxPiece) [[likely]] {
            contents = carver.take(len, c.avail());
            if (contents == nullptr) return ZEL_DECBER_NOMEM;
            carved = true;
            std::memcpy(contents, c.at(), len);
            c.advance(len);
            return 0;
        }
        // Through the Reader, with the free node list in the environment
        // (the read exit may use it).
        c.save(r);
        r.env->freelist = spare;
        const int rc = copyContents(r, len, &contents);
        c.load(r);
        spare = r.env->freelist;
        return rc;
    }
    zelstruct* fresh(unsigned char* contents, int& rc) {
        auto* z = static_cast<zelstruct*>(mallocate(sizeof(zelstruct)));
        if (z == nullptr) {
            if (contents != nullptr && carved) carver.untake(contents);
            else std::free(contents);
            rc = ZEL_DECBER_NOMEM;
        }
        return z;
    }
};

// Decodes one element and everything inside it without recursion: the open
// constructed elements sit on an explicit stack of at most kMaxNesting
// entries. A definite-length element is complete when the read position
// reaches its end; an indefinite one at its end-of-contents octets. On
// failure every open element is closed with what it holds (the octets up to
// the last complete child), and the partial tree stays linked. The
// structures are made as ZELnewzel makes them: from the free node list
// (which the loop keeps in a local), else from the heap.
template <class Contents>
int decodeElements(Reader& r, zelstruct** root, Contents& contents) {
    using Cursor = typename Contents::Cursor;
    // slots[0] stands for the stream around the root: the root is linked in
    // through it like a child, with no parent, and no sibling follows it
    // (nothing else of it is read: it is never closed).
    Open slots[kMaxNesting + 1];
    Open* const open = slots + 1;
    Open* top = open - 1;  // innermost open element; open - 1 while none
    *root = nullptr;
    slots[0].z = nullptr;
    slots[0].link = root;
    slots[0].end = 0;
    // A child may start only below the deepest level: the test is made where
    // an element was opened and its first child may follow (a sibling or a
    // later child sits at a level already tested).
    Open* const last = open + kMaxNesting - 1;
    static_assert(kMaxNesting > 1, "the root's children are never too deep");
    int rc = 0;
    zelenv* const env = r.env;
    Cursor c(r);
    uint64_t mark = c.offset();        // end of the last complete element or header
    zelstruct* spare = env->freelist;  // the free node list while the loop runs
    uint32_t pieces = 0;               // contents pieces, where the policy counts them
    for (;;) {
        // An element starts here: the root, or the next child of *top.
        unsigned char* const start = c.at();
        int32_t tagnum, length;
        uint32_t octets;
        bool indefinite = false;
        unsigned info;
        if ((octets = readShortHeader(start, c.avail(), length)) != 0) [[likely]] {
            info = kIdInfo[start[0]];
            tagnum = start[0] & 0x1F;
            c.advance(octets);
        } else {
            // Through the Reader (which holds the position around the call);
            // where the read exit may be reached, the environment holds the
            // free node list.
            Header h;
            c.save(r);
            if constexpr (Cursor::kRefills) env->freelist = spare;
            rc = readLongHeader(r, h);
            c.load(r);
            if constexpr (Cursor::kRefills) spare = env->freelist;
            if (rc != 0) break;  // (the octets read count as consumed)
            info = h.cls | (h.constructed ? 4u : 0u);
            tagnum = h.tagnum;
            length = h.length;
            octets = h.octets;
            indefinite = h.indefinite;
        }
        const unsigned char constructed = (info >> 2) & 1;
        unsigned char* data = nullptr;
        if (!constructed && (rc = contents.take(r, c, spare, pieces, static_cast<uint32_t>(length), data)) != 0)
            break;
        zelstruct* z = spare;
        if (z != nullptr) [[likely]] {
            spare = z->next;
        } else {
            if ((z = contents.fresh(data, rc)) == nullptr) break;
            z->allocated = 1;
        }
        zel::setStructure(z, static_cast<unsigned char>(info & 3), tagnum, constructed, length,
                          constructed ? -1 : static_cast<int>(octets) + length, nullptr, nullptr,
                          Contents::encoding(start), data, Contents::kOwned, nullptr);
        const uint64_t here = c.offset();
        mark = here;
        z->parent = top->z;
        *top->link = z;
        top->link = &z->next;
        if (!constructed) {
            if (here < top->end) [[likely]]  // (never for the indefinite form: its end is its start)
                continue;
            if (top < open) break;  // a primitive root
        } else {
            *++top = Open{z, &z->child, here, here + static_cast<uint32_t>(length), octets, indefinite};
            if (length != 0 && !indefinite) [[likely]] {
                if (top == last) [[unlikely]] {
                    rc = ZEL_DECBER_TOO_DEEP;
                    break;
                }
                continue;  // its first child follows
            }
        }
        // Close every element that is complete now; stop where another child follows.
        for (;;) {
            Open& o = *top;
            const uint64_t at = c.offset();
            if (o.indefinite) {
                if (c.avail() < 2) {
                    if constexpr (Cursor::kRefills) {
                        c.save(r);
                        env->freelist = spare;
                        rc = refill(r, 2);
                        c.load(r);
                        spare = env->freelist;
                    } else {
                        rc = ZEL_DECBER_SHORT;
                    }
                    if (rc != 0) break;
                }
                const unsigned char* q = c.at();
                if (q[0] != 0 || q[1] != 0) {  // a child follows
                    if (at - o.start + o.octets > 0x7FFFFFFD) rc = ZEL_DECBER_MALFORMED;
                    else if (top == last) rc = ZEL_DECBER_TOO_DEEP;
                    break;
                }
                c.advance(2);
                const uint64_t sum = at + 2 - o.start;
                o.z->loc = static_cast<int>(sum);
                o.z->log = static_cast<int>(o.octets + sum);
            } else {
                if (at < o.end) break;
                if (at > o.end) {
                    rc = ZEL_DECBER_MALFORMED;  // the last child runs past its parent
                    break;
                }
                o.z->log = static_cast<int>(o.octets + (o.end - o.start));
            }
            mark = c.offset();
            if (--top < open) break;
        }
        if (rc != 0 || top < open) break;
    }
    c.save(r);
    env->freelist = spare;
    if constexpr (requires { contents.pieces; }) contents.pieces = pieces;
    // Failure: close the open elements with the octets up to the last
    // complete child (or header).
    for (; top >= open; --top) {
        const uint64_t sum = mark - top->start;
        top->z->log = static_cast<int>(top->octets + sum);
        if (top->indefinite) top->z->loc = static_cast<int>(sum);
    }
    return rc;
}

int decodeCopy(Reader& r, zelstruct** root) {
    CopiedContents contents;
    return decodeElements(r, root, contents);
}

int decodeInPlace(Reader& r, zelstruct** root) {
    InPlaceContents contents;
    return decodeElements(r, root, contents);
}

// Puts the records of a tree that decodeElements<WholeCopyContents> built back onto the
// free node list, in the order in which the walk took them from it (the
// order of the tree, parent before children before next sibling), ahead of
// `rest`. Returns the new head of the list.
zelstruct* unbuild(zelstruct* root, zelstruct* rest) {
    // First each record's successor in that order (kept in `encoding`, which
    // ZELnewzel resets), found through the links that the second pass
    // overwrites.
    for (zelstruct* z = root; z != nullptr;) {
        zelstruct* after = z->child;
        for (zelstruct* up = z; after == nullptr && up != nullptr; up = up->parent) after = up->next;
        z->encoding = reinterpret_cast<unsigned char*>(after);
        z = after;
    }
    for (zelstruct* z = root; z != nullptr;) {
        auto* after = reinterpret_cast<zelstruct*>(z->encoding);
        z->encoding = nullptr;
        z->next = after != nullptr ? after : rest;
        z = after;
    }
    return root != nullptr ? root : rest;
}

// Copy mode for an element of definite length that lies wholly in the
// first buffer load (the common case): its octets are copied at once into
// one shared contents block, and the in-place walk runs over the copy, so
// that each contents is a piece of the block instead of a block of its own.
// Anything else (an element longer than the buffer, the indefinite form, a
// failure, a free node list too short) takes the copy loop, which gives the
// same results in every case; a walk that gave up leaves no trace.
int decodeCopyWhole(Reader& r, zelstruct** root) {
    // The element's size from its header: the common forms inline, anything
    // else read by the general reader (which never refills here).
    const uint32_t avail = r.have - r.pos;
    int32_t length;
    uint32_t total = readShortHeader(r.buf + r.pos, avail, length);
    if (total != 0) {
        total += static_cast<uint32_t>(length);
    } else {
        Reader probe = r;
        probe.inPlace = true;
        Header h;
        if (readLongHeader(probe, h) != 0 || h.indefinite) return decodeCopy(r, root);
        total = h.octets + static_cast<uint32_t>(h.length);
    }
    if (total > avail || r.env->freelist == nullptr) return decodeCopy(r, root);
    {
        zel::SharedCopy copy(total);
        if (copy.data() == nullptr) return decodeCopy(r, root);
        std::memcpy(copy.data(), r.buf + r.pos, total);
        Reader whole{copy.data(), total, 0, total, 0, true, r.env, nullptr};
        WholeCopyContents contents;
        if (decodeElements(whole, root, contents) == 0 && whole.pos == total) {
            copy.share(contents.pieces);
            r.pos += total;
            return 0;
        }
        r.env->freelist = unbuild(*root, r.env->freelist);
        *root = nullptr;
    }  // (the copy is given back)
    return decodeCopy(r, root);
}

}  // namespace

extern "C" ZELEXPORT int ZELencber(zelstruct** tree, unsigned int bufsize, unsigned char** bufferout,
                                   unsigned int* countout, int indefinite, zelenv* env, void* userdata) {
    if (bufferout != nullptr) *bufferout = nullptr;
    if (countout != nullptr) *countout = 0;
    if (bufsize < ZEL_MIN_BER_BUFFER) return ZEL_ENCBER_SMALL_BUFFER;
    if (tree == nullptr || *tree == nullptr || env == nullptr) return ZEL_ENCBER_CONTENTS;
    zelstruct* root = *tree;

    Writer w{};
    w.size = bufsize;
    w.indefinite = indefinite != 0;
    w.env = env;
    w.userdata = userdata;

    w.root = root;

    // A failure that the tree shows is reported before anything is written.
    // A tree whose lengths do not add up (read from the indefinite form, or
    // with longer length octets than needed) is written, and left, with the
    // definite lengths of its structures; a consistent tree is not touched.
    // When the root's total length does not fit the buffer, octets go out
    // before the end, so the tree is checked first, and its lengths redone if
    // need be; whether it fits is then decided on the octets that are actually
    // written (the indefinite form has others).
    // Keep mode holds when it fits and the buffer can be handed back: without
    // `bufferout` the `encoding` pointers would all be cleared again.
    zelstruct* failed = root;
    int rc = 0;
    const bool canKeep = bufferout != nullptr;
    bool fits = static_cast<unsigned int>(root->log) <= bufsize;
    if (!fits) {
        rc = vet(w);
        if (rc == kRelength) relength(root);
        else if (rc != 0) failed = w.vetFailed;
        fits = static_cast<unsigned int>(root->log) <= bufsize && w.vetSize <= bufsize;
    }
    w.keep = canKeep && fits;
    if (rc < 0) {
        if (failed != root) *tree = failed;
        return rc;
    }
    // Not zero-filled: every octet is written before it is read; a buffer
    // handed back gets its unused end cleared.
    w.buf = static_cast<unsigned char*>(std::malloc(bufsize));
    if (w.buf == nullptr) return ZEL_ENCBER_NOMEM;

    rc = encodeOne(w, root, &failed, 1);
    if (rc == kRelength) {
        // Found before anything went out: write it again with its lengths redone.
        relength(root);
        clearEncoding(root, 1);
        w.used = 0;
        w.total = 0;
        w.keepBroken = false;
        w.keep = canKeep && static_cast<unsigned int>(root->log) <= bufsize && w.vetSize <= bufsize;
        failed = root;
        rc = encodeOne(w, root, &failed, 1);
    }
    if (rc == 0) {
        rc = flush(w, true);
        // Lengths that add up, with a total that does not: the length octets
        // of a primitive root were longer than needed.
        if (!w.indefinite && !w.vetted && w.total != static_cast<uint32_t>(root->log)) relength(root);
    } else {
        if (w.vetFailed != nullptr) failed = w.vetFailed;
        if (failed != root) *tree = failed;
    }
    if (w.keepBroken) clearEncoding(root, 1);
    if (countout != nullptr) *countout = w.total;
    if (w.keep && rc == 0 && bufferout != nullptr) {
        std::memset(w.buf + w.total, 0, bufsize - w.total);  // (all of it is in the buffer)
        *bufferout = w.buf;
    } else {
        if (w.keep) clearEncoding(root, 1);  // the buffer they point into goes away
        std::free(w.buf);
    }
    return rc;
}

extern "C" ZELEXPORT int ZELdecber(zelstruct** treeout, unsigned int bufsize, unsigned int* countout,
                                   unsigned char** bufferio, zelenv* env, void* userdata) {
    if (treeout != nullptr) *treeout = nullptr;
    if (countout != nullptr) *countout = 0;
    if (bufsize < ZEL_MIN_BER_BUFFER) return ZEL_DECBER_SMALL_BUFFER;
    if (env == nullptr) return ZEL_DECBER_READ;

    Reader r{};
    r.size = bufsize;
    r.inPlace = bufferio != nullptr && *bufferio != nullptr && **bufferio != 0;
    r.env = env;
    r.userdata = userdata;
    // One octet more than the buffer size, as every caller expects.
    r.buf = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufsize) + 1));
    if (r.buf == nullptr) return ZEL_DECBER_NOMEM;
    r.buf[bufsize] = 0;

    zelstruct* root = nullptr;
    int got = env->readexit != nullptr ? env->readexit(r.buf, bufsize, userdata) : 0;
    int rc;
    if (got <= 0 || static_cast<unsigned int>(got) > bufsize) {
        rc = ZEL_DECBER_READ;
    } else {
        r.have = static_cast<uint32_t>(got);
        rc = r.inPlace ? decodeInPlace(r, &root) : decodeCopyWhole(r, &root);
    }

    if (bufferio != nullptr) {
        *bufferio = r.buf;  // the caller owns the buffer from now on (release with free)
    } else {
        // Nowhere to hand the buffer back: a tree decoded in place cannot
        // outlive it, so only copy mode gets here (the flag was unreadable).
        std::free(r.buf);
    }
    if (countout != nullptr) *countout = static_cast<unsigned int>(r.consumed());
    if (treeout != nullptr) *treeout = root;
    return rc;
}
