// ZELD stream decoder: the entry point ZELdeczeld, the stream buffer, the
// reading of numbers, prefixes and segment headers, and the look-ahead and
// presence tests. The record handlers that drive them are in
// zeldhandlers.cpp.
//
// Nothing here reads outside the stream buffer: every read is preceded by a
// refill that either delivers the octets or reports the end of the stream,
// and every length read from the stream is checked before it is used.
#include <cstdlib>
#include <cstring>

#include "zeld/zelddec.h"
#include "zeld/zeldlimits.h"
#include "zeld/zeldplan.h"

namespace zel::zeld {

using namespace zel::meta;

namespace {

// Error value of the calling thread: the octets of the offending value of its
// most recent failing call. Each thread has its own, so decodes on different
// threads never overwrite each other's error value.
thread_local unsigned char tErrorOctets[4];

// The stream buffer of the calling thread's last call, kept for its next one
// (a call needs a buffer of its own size or larger; a call started inside
// another, from a read exit, finds none and takes its own). Buffers above
// kSpareLimit octets are not kept.
constexpr size_t kSpareLimit = 64 * 1024;
struct Spare {
    unsigned char* data = nullptr;
    size_t size = 0;
    Spare() = default;
    Spare(const Spare&) = delete;
    Spare& operator=(const Spare&) = delete;
    ~Spare() { std::free(data); }
};
thread_local Spare tSpare;

// A stream buffer of at least `size` octets, or null when no memory is
// available. Not zero-filled: only octets that the read exit delivered are
// read.
unsigned char* takeBuffer(Spare& spare, size_t size, size_t* capacity) {
    if (spare.data != nullptr && spare.size >= size) {
        unsigned char* b = spare.data;
        *capacity = spare.size;
        spare.data = nullptr;
        return b;
    }
    *capacity = size;
    return static_cast<unsigned char*>(std::malloc(size));
}

void giveBuffer(Spare& spare, unsigned char* b, size_t capacity) {
    if (capacity <= kSpareLimit && (spare.data == nullptr || spare.size < capacity)) {
        std::free(spare.data);
        spare.data = b;
        spare.size = capacity;
        return;
    }
    std::free(b);
}

// Moves the unconsumed octets to the buffer start and asks the read exit for
// more until the buffer is full or the stream has ended.
void refill(Stream& s) {
    if (s.pos > 0) {
        std::memmove(s.buf, s.buf + s.pos, s.end - s.pos);
        s.end -= s.pos;
        s.pos = 0;
    }
    while (!s.ended && s.end < s.size) {
        const size_t room = s.size - s.end;
        int n = s.env->readexit != nullptr
                    ? s.env->readexit(s.buf + s.end, static_cast<unsigned int>(room), s.readuser)
                    : 0;
        if (n <= 0) {
            s.ended = true;
            break;
        }
        s.end += static_cast<size_t>(n) > room ? room : static_cast<size_t>(n);
    }
}

inline uint32_t lowOctets(int64_t v, int n) {
    const uint32_t u = static_cast<uint32_t>(v);
    return n >= 4 ? u : u & ((1u << (8 * n)) - 1u);
}

}  // namespace

int streamRead(Stream& s, unsigned char* dst, size_t n) {
    while (n > 0) {
        if (s.pos == s.end) {
            refill(s);
            if (s.pos == s.end) return ZEL_DECZELD_END;
        }
        size_t take = s.end - s.pos;
        if (take > n) take = n;
        if (dst != nullptr) {
            std::memcpy(dst, s.buf + s.pos, take);
            dst += take;
        }
        s.pos += take;
        s.consumed += take;
        n -= take;
    }
    return 0;
}

int streamPeek(Stream& s, size_t k, int n, uint32_t* v) {
    const size_t need = k + static_cast<size_t>(n);
    if (s.end - s.pos < need) {
        refill(s);
        if (s.end - s.pos < need) return 1;
    }
    *v = bigEndian(s.buf + s.pos + k, n);
    return 0;
}

static int rawNumber(Stream& s, int n, uint32_t* v) {
    const unsigned char* b;
    unsigned char copy[4];
    if (s.end - s.pos >= static_cast<size_t>(n)) [[likely]] {
        // The octets are in the buffer: read them where they are.
        b = s.buf + s.pos;
        s.pos += static_cast<size_t>(n);
        s.consumed += static_cast<size_t>(n);
    } else {
        int rc = streamRead(s, copy, static_cast<size_t>(n));
        if (rc != 0) return rc;
        b = copy;
    }
    *v = bigEndian(b, n);
    return 0;
}

int readNumber(Call& c, int64_t n, uint32_t* v) {
    if (n < 0 || n > 4) return ZEL_DECZELD_MISPLACED;
    if (c.seg.state != kSegNone) {
        if (c.seg.left < n) return ZEL_DECZELD_PAST_SEGMENTS;  // a prefix split across segments
        c.seg.left -= n;
    }
    return rawNumber(c.s, static_cast<int>(n), v);
}

int readSegmentHeader(Call& c) {
    Segments& g = c.seg;
    uint32_t ll = 0;
    int rc = rawNumber(c.s, 2, &ll);
    if (rc != 0) return rc;
    if (g.state == kSegLl) {
        const int64_t payload = static_cast<int64_t>(ll & 0x7FFFu) - 2;
        if (payload < 0) {
            c.failLength(ll, 2);
            return ZEL_DECZELD_LENGTH;
        }
        g.left = payload;
        g.last = (ll & 0x8000u) == 0;
        ++g.count;
        return 0;
    }
    uint32_t id = 0, flags = 0, num = 0;
    if ((rc = rawNumber(c.s, 3, &id)) != 0 || (rc = rawNumber(c.s, 1, &flags)) != 0 ||
        (rc = rawNumber(c.s, 2, &num)) != 0)
        return rc;
    if (id != g.savedId) {
        c.failId(id, 3);
        return ZEL_DECZELD_SEGMENT_ID;
    }
    ++g.count;
    if (num != static_cast<uint32_t>(g.count)) {
        c.err.segment = num;
        return ZEL_DECZELD_SEGMENT_ORDER;
    }
    if (ll < 8) {
        c.failLength(ll, 2);
        return ZEL_DECZELD_LENGTH;
    }
    g.left = static_cast<int64_t>(ll) - 8;
    g.last = (flags & 32u) == 0;
    return 0;
}

int segmentContinuation(Call& c) {
    Segments& g = c.seg;
    if (g.state == kSegNone) return 0;
    while (g.left == 0) {
        if (g.last) return ZEL_DECZELD_PAST_SEGMENTS;  // the element would start past the last segment
        int rc = readSegmentHeader(c);
        if (rc != 0) return rc;
    }
    return 0;
}

int readContentsInPieces(Call& c, unsigned char* dst, size_t n) {
    Segments& g = c.seg;
    while (n > 0) {
        size_t take = n;
        if (g.state != kSegNone) {
            if (g.left == 0) {
                if (g.last) return ZEL_DECZELD_PAST_SEGMENTS;
                int rc = readSegmentHeader(c);
                if (rc != 0) return rc;
                continue;
            }
            if (static_cast<int64_t>(take) > g.left) take = static_cast<size_t>(g.left);
            g.left -= static_cast<int64_t>(take);
        }
        int rc = streamRead(c.s, dst, take);
        if (rc != 0) return rc;
        if (dst != nullptr) dst += take;
        n -= take;
    }
    return 0;
}

int finishSegmented(Call& c) {
    Segments& g = c.seg;
    // Empty segments after the element's last octet are accepted.
    while (g.left == 0 && !g.last) {
        int rc = readSegmentHeader(c);
        if (rc != 0) return rc;
    }
    const int64_t left = g.left;
    g = Segments{};
    if (left != 0) {
        c.failLength(static_cast<uint32_t>(left), 2);
        return ZEL_DECZELD_LENGTH;
    }
    return 0;
}

// Contents length from a length field: the length counts the prefix octets.
static int contentsFrom(Call& c, uint32_t length, int width, int64_t prefixOctets, Prefix& p) {
    const int64_t contents = static_cast<int64_t>(length) - prefixOctets;
    if (contents < 0 || contents > INT32_MAX) {
        c.failLength(length, width);
        return ZEL_DECZELD_LENGTH;
    }
    p.hasLength = true;
    p.length = contents;
    p.field = length;
    p.fieldWidth = width;
    return 0;
}

// Identifier test of the classes that compare it with V.
static int compareId(Call& c, bool anyId, uint32_t id, int64_t V, int width, int code) {
    if (anyId || id == lowOctets(V, width)) return 0;
    c.failId(id, width);
    return code;
}

int readAnyPrefix(Call& c, const mtok* tag, bool anyId, Prefix& p) {
    const Tag t = tagOf(tag);
    p = Prefix{};
    int rc = 0;
    // Identifier and length (either order) outside a segmented element,
    // both in the buffer: read where they lie.
    if ((t.cls == CLASS_ZELTL || t.cls == CLASS_ZELLT) && c.seg.state == kSegNone &&
        static_cast<uint32_t>(t.P1) <= 4 && static_cast<uint32_t>(t.P2) <= 4 &&
        c.s.end - c.s.pos >= static_cast<size_t>(t.P1 + t.P2)) [[likely]] {
        const unsigned char* b = c.s.buf + c.s.pos;
        const size_t n = static_cast<size_t>(t.P1 + t.P2);
        c.s.pos += n;
        c.s.consumed += n;
        uint32_t id, len;
        if (t.cls == CLASS_ZELTL) {
            id = bigEndian(b, t.P1);
            len = bigEndian(b + t.P1, t.P2);
        } else {
            len = bigEndian(b, t.P2);
            id = bigEndian(b + t.P2, t.P1);
        }
        p.hasId = true;
        p.id = id;
        if ((rc = compareId(c, anyId, id, t.V, t.P1, ZEL_DECZELD_IDENTIFIER)) != 0) return rc;
        return contentsFrom(c, len, t.P2, static_cast<int64_t>(t.P1) + t.P2, p);
    }
    if (t.cls != CLASS_ZELFLEN && (rc = segmentContinuation(c)) != 0) return rc;
    uint32_t id = 0, len = 0;
    switch (t.cls) {
        case CLASS_ZELTL:
        case CLASS_ZELLT:
            if (t.P1 < 0 || t.P1 > 4 || t.P2 < 0 || t.P2 > 4) return ZEL_DECZELD_MISPLACED;
            if (t.cls == CLASS_ZELTL) {
                if ((rc = readNumber(c, t.P1, &id)) != 0 || (rc = readNumber(c, t.P2, &len)) != 0) return rc;
            } else {
                if ((rc = readNumber(c, t.P2, &len)) != 0 || (rc = readNumber(c, t.P1, &id)) != 0) return rc;
            }
            p.hasId = true;
            p.id = id;
            if ((rc = compareId(c, anyId, id, t.V, t.P1, ZEL_DECZELD_IDENTIFIER)) != 0) return rc;
            return contentsFrom(c, len, t.P2, static_cast<int64_t>(t.P1) + t.P2, p);
        case CLASS_ZELSEGISS: {
            if ((rc = readNumber(c, 2, &len)) != 0 || (rc = readNumber(c, 3, &id)) != 0) return rc;
            p.hasId = true;
            p.id = id;
            if ((id & 0x80u) == 0) return contentsFrom(c, len, 2, 5, p);  // one unsegmented element
            if (c.seg.state != kSegNone) return ZEL_DECZELD_MISPLACED;  // segmented elements do not nest
            // The identifier is compared with V in the form it is written:
            // bit 8 of its third octet set.
            if (!anyId && id != (lowOctets(t.V, 3) | 0x80u)) {
                c.failId(id, 3);
                return ZEL_DECZELD_SEGMENT_ID;
            }
            uint32_t flags = 0, num = 0;
            if ((rc = rawNumber(c.s, 1, &flags)) != 0 || (rc = rawNumber(c.s, 2, &num)) != 0) return rc;
            if (num != 1) {
                c.err.segment = num;
                return ZEL_DECZELD_SEGMENT_ORDER;
            }
            if (len < 8) {
                c.failLength(len, 2);
                return ZEL_DECZELD_LENGTH;
            }
            c.seg = Segments{kSegIss, static_cast<int64_t>(len) - 8, (flags & 32u) == 0, 1, id};
            p.segmented = true;
            return 0;
        }
        case CLASS_ZELSEGLL: {
            if (c.seg.state != kSegNone) return ZEL_DECZELD_MISPLACED;  // segmented elements do not nest
            if (t.V != -1 && (t.P2 < 0 || t.P2 > 4)) return ZEL_DECZELD_MISPLACED;
            if ((rc = rawNumber(c.s, 2, &len)) != 0) return rc;
            const int64_t payload = static_cast<int64_t>(len & 0x7FFFu) - 2;
            if (payload < 0) {
                c.failLength(len, 2);
                return ZEL_DECZELD_LENGTH;
            }
            c.seg = Segments{kSegLl, payload, (len & 0x8000u) == 0, 1, 0};
            p.segmented = true;
            if (t.V == -1) return 0;
            if ((rc = readNumber(c, t.P2, &id)) != 0) return rc;
            p.hasId = true;
            p.id = id;
            return compareId(c, anyId, id, t.V, t.P2, ZEL_DECZELD_SEGLL);
        }
        case CLASS_ZELLENGTH:
            if (t.V < 0 || t.V > 4) return ZEL_DECZELD_MISPLACED;
            if ((rc = readNumber(c, t.V, &len)) != 0) return rc;
            return contentsFrom(c, len, t.V, t.V, p);
        case CLASS_ZELUNIQUE:
            if (t.P1 < 0 || t.P1 > 4) return ZEL_DECZELD_MISPLACED;
            if ((rc = readNumber(c, t.P1, &id)) != 0) return rc;
            p.hasId = true;
            p.id = id;
            return compareId(c, anyId, id, t.V, t.P1, ZEL_DECZELD_UNIQUE);
        case CLASS_ZELFLEN:
            if (t.V < 0) {
                c.failLength(static_cast<uint32_t>(t.V), 4);
                return ZEL_DECZELD_LENGTH;
            }
            p.hasLength = true;
            p.length = t.V;
            return 0;
        case CLASS_ZELUNKNLT: {
            if (t.V == -1 || t.P1 < 1 || t.P1 > 4) return ZEL_DECZELD_MISPLACED;
            if ((rc = readNumber(c, t.P1, &len)) != 0 || (rc = readNumber(c, t.P1, &id)) != 0) return rc;
            p.hasId = true;
            p.id = id;
            // Accepted: V itself, or any identifier from V to P2.
            const bool inRange = id == lowOctets(t.V, t.P1) ||
                                 (t.P2 != -1 && static_cast<int64_t>(id) >= t.V && static_cast<int64_t>(id) <= t.P2);
            if (!anyId && !inRange) {
                c.failId(id, t.P1);
                return ZEL_DECZELD_IDENTIFIER;
            }
            return contentsFrom(c, len, t.P1, 2 * static_cast<int64_t>(t.P1), p);
        }
        default:
            return ZEL_DECZELD_MISPLACED;
    }
}

int totalLength(const mtok* tag, const Prefix& p, int64_t contents) {
    int64_t total = contents;
    if (tag != nullptr) {
        const Tag t = tagOf(tag);
        switch (t.cls) {
            case CLASS_ZELTL:
            case CLASS_ZELLT: total += static_cast<int64_t>(t.P1) + t.P2; break;
            case CLASS_ZELSEGISS: total += 5; break;
            case CLASS_ZELSEGLL: total += 2 + (p.hasId ? t.P2 : 0); break;
            case CLASS_ZELLENGTH: total += t.V; break;
            case CLASS_ZELUNIQUE: total += t.P1; break;
            case CLASS_ZELUNKNLT:
                if (p.hasId) total += 2 * static_cast<int64_t>(t.P1);
                break;
            default: break;
        }
    }
    return total < 0 || total > INT32_MAX ? -1 : static_cast<int>(total);
}

int lookAhead(Call& c, int64_t value, int64_t k, int64_t n, uint32_t mask) {
    if (k < 0 || k >= 256 || n < 0 || n > 4) return ZEL_DECZELD_MISPLACED;
    const Segments& g = c.seg;
    if (g.state != kSegNone && g.left == 0) {
        if (g.last) return 1;  // the segmented element is used up: nothing of it follows
        k += g.state == kSegLl ? 2 : 8;
    }
    uint32_t v = 0;
    if (streamPeek(c.s, static_cast<size_t>(k), static_cast<int>(n), &v) != 0) return 1;
    return (v & mask) == (lowOctets(value, static_cast<int>(n)) & mask) ? 0 : 1;
}

bool noMoreOctets(Call& c) {
    const Segments& g = c.seg;
    size_t k = 0;
    if (g.state != kSegNone && g.left == 0) {
        if (g.last) return true;
        k = g.state == kSegLl ? 2 : 8;
    }
    uint32_t v = 0;
    return streamPeek(c.s, k, 1, &v) != 0;
}

int presence(Call& c, const mtok* tag) {
    if (tag == nullptr) return ZEL_DECZELD_MISPLACED;
    const Tag t = tagOf(tag);
    switch (t.cls) {
        case CLASS_ZELTL:
        case CLASS_ZELUNIQUE: return lookAhead(c, t.V, 0, t.P1);
        case CLASS_ZELLT: return lookAhead(c, t.V, t.P2, t.P1);
        // Bit 8 of the third identifier octet tells segmented from
        // unsegmented; it is no part of the identifier.
        case CLASS_ZELSEGISS: return lookAhead(c, t.V, 2, 3, 0xFFFF7Fu);
        case CLASS_ZELSEGLL: return lookAhead(c, t.V, 2, t.P2);
        case CLASS_ZELOccursWhenLKAHD: return lookAhead(c, t.V, t.P1, t.P2);
        case CLASS_ZELUNKNLT: {
            if (t.V == -1) return 0;
            if (t.P1 < 0 || t.P1 > 4) return ZEL_DECZELD_MISPLACED;
            // The identifier follows a length of the same width.
            const Segments& g = c.seg;
            int64_t k = t.P1;
            if (g.state != kSegNone && g.left == 0) {
                if (g.last) return 1;
                k += g.state == kSegLl ? 2 : 8;
            }
            uint32_t id = 0;
            if (streamPeek(c.s, static_cast<size_t>(k), t.P1, &id) != 0) return 1;
            if (id == lowOctets(t.V, t.P1)) return 0;
            return t.P2 != -1 && static_cast<int64_t>(id) >= t.V && static_cast<int64_t>(id) <= t.P2 ? 0 : 1;
        }
        case CLASS_ZELLENGTH:
        case CLASS_ZELFLEN: return 1;
        default: return ZEL_DECZELD_MISPLACED;
    }
}

}  // namespace zel::zeld

using namespace zel::zeld;

namespace {

// Fills the caller's error value from the error report for code rc.
void setErrorValue(zelerrorvalue* ev, int rc, const ErrorReport& e) {
    if (ev == nullptr) return;
    uint32_t value = 0;
    int width = 0;
    switch (rc) {
        case ZEL_DECZELD_IDENTIFIER: case ZEL_DECZELD_UNIQUE: case ZEL_DECZELD_SEGLL: case ZEL_DECZELD_SEGMENT_ID:
            value = e.id;
            width = e.idWidth;
            break;
        case ZEL_DECZELD_SEGMENT_ORDER:
            value = e.segment;
            width = 2;
            break;
        case ZEL_DECZELD_LENGTH:
            value = e.length;
            width = e.lengthWidth > 0 ? e.lengthWidth : 4;
            break;
        default:
            break;
    }
    if (width <= 0) {
        ev->value = nullptr;
        ev->length = 0;
        return;
    }
    if (width > 4) width = 4;
    for (int i = 0; i < width; ++i) tErrorOctets[i] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
    ev->value = tErrorOctets;
    ev->length = width;
}

}  // namespace

extern "C" ZELEXPORT int ZELdeczeld(zelstruct** treeout, unsigned int bufsize, unsigned int* countout,
                                    moddef* module, unsigned short* typeindex, zelstruct** treearray,
                                    zelerrorvalue* errorvalue, zelenv* env, void* exituserdata,
                                    void* readuserdata) {
    if (treeout != nullptr) *treeout = nullptr;
    if (countout != nullptr) *countout = 0;
    int rc;
    if (bufsize < kMinDecodeBuffer) {
        rc = ZEL_DECZELD_SMALL_BUFFER;
    } else if (treeout == nullptr || module == nullptr || typeindex == nullptr || env == nullptr) {
        rc = ZEL_DECZELD_MISPLACED;
    } else {
        Call c;
        size_t capacity = 0;
        Spare& spare = tSpare;
        c.s.buf = takeBuffer(spare, bufsize, &capacity);
        if (c.s.buf == nullptr) {
            rc = ZEL_DECZELD_NOMEM;
        } else {
            c.s.size = bufsize;
            c.s.env = env;
            c.s.readuser = readuserdata;
            c.treearray = treearray;
            c.top = module;
            c.exituser = exituserdata;
            c.env = env;
            c.err.offset = *typeindex;
            refill(c.s);
            if (c.s.end == 0) {
                rc = ZEL_DECZELD_END;
            } else {
                zelstruct* root = nullptr;
                rc = planDecode(c, module, *typeindex, &root);
                if (rc == 1) rc = ZEL_DECZELD_MANDATORY;  // the value itself is missing
                *treeout = root;
                if (countout != nullptr) *countout = static_cast<unsigned int>(c.s.consumed);
                if (rc != 0) *typeindex = c.err.offset;
            }
            giveBuffer(spare, c.s.buf, capacity);
            if (rc != 0) setErrorValue(errorvalue, rc, c.err);
            return rc;
        }
    }
    setErrorValue(errorvalue, rc, ErrorReport{});
    return rc;
}
