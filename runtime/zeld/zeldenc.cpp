// ZELD stream encoder (ZELenczeld).
//
// Writes a ZEL structure tree as a Zoned Element Layout stream. Every
// structure already carries its ZELD tag class and value (tagclass, tagnum),
// its identifier width or segment size (idlen), its contents length (loc) and
// its total length (log); this unit turns them into the prefix octets of the
// class and hands full buffers to the environment's write exit. Numbers are
// unsigned and big-endian; a number written in n octets is the low n octets
// of its 32-bit value.
//
// Element layouts (prefix in stream order):
//   UNIVERSAL, look-ahead classes   none
//   ZELTL                           identifier (idlen), length (log-loc-idlen) = log
//   ZELLT                           length, identifier
//   ZELLENGTH                       length (V octets) = log
//   ZELUNIQUE                       identifier (idlen)
//   ZELFLEN                         none; log must equal V
//   ZELUNKNLT with an identifier    length (idlen) = loc + 2*idlen, identifier (idlen)
//   ZELSEGISS unsegmented           LL (2) = log, identifier (3, bit 8 of octet 3 clear)
//   ZELSEGISS segmented             per segment: LL, identifier (bit 8 set),
//                                   flags (32 = more follow), segment number;
//                                   the element's log grows by 3 (8 header
//                                   octets in place of 5)
//   ZELSEGLL                        per segment: LL (bit 16 = more follow); the
//                                   first also the identifier unless V is -1
//
// Inside a segmented element the buffer holds exactly the current segment,
// starting at the buffer start: a segment is closed (its LL filled in) and
// written when the next prefix or contents octet does not fit in it. Headers
// of inner elements are never split across segments; contents octets may be.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/metatable.h"
#include "zeld/zeldlimits.h"
#include "zeled.h"

namespace {

using namespace zel::meta;

enum SegMode : uint8_t { kSegNone = 0, kSegIss = CLASS_ZELSEGISS, kSegLl = CLASS_ZELSEGLL };

struct Writer {
    unsigned char* buf;
    uint32_t cap;       // buffer size
    uint32_t used;      // octets waiting in the buffer
    uint32_t total;     // octets produced
    bool segmentIss;    // write ZELSEGISS elements segmented
    zelenv* env;
    void* userdata;
    // Current segmented element.
    SegMode seg;
    uint32_t segSize;   // longest segment, header included
    uint32_t segHeader; // header octets of a continuation segment
    uint32_t segNum;    // number of the current ZELSEGISS segment
    uint32_t savedId;   // ZELSEGISS identifier, bit 8 of its third octet set
};

int flush(Writer& w) {
    if (w.used == 0) return 0;
    int n = w.env->writeexit != nullptr ? w.env->writeexit(w.buf, w.used, w.userdata) : -1;
    if (n < 0 || static_cast<uint32_t>(n) != w.used) return ZEL_ENCZELD_WRITE;
    w.used = 0;
    return 0;
}

// Appends n octets of v, most significant first. Positions beyond the 32-bit
// value are 0. The caller has made room.
void putNumber(Writer& w, uint32_t v, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) {
        w.buf[w.used++] = i >= 4 ? 0 : static_cast<unsigned char>(v >> (8 * i));
        ++w.total;
    }
}

inline void patch16(Writer& w, uint32_t at, uint32_t v) {
    w.buf[at] = static_cast<unsigned char>(v >> 8);
    w.buf[at + 1] = static_cast<unsigned char>(v);
}

// Starts a segment at the buffer start: its LL stays open; a ZELSEGISS
// segment also gets the identifier, flags 0 and its number.
void startSegment(Writer& w) {
    putNumber(w, 0, 2);
    if (w.seg == kSegIss) {
        putNumber(w, w.savedId, 3);
        putNumber(w, 0, 1);
        putNumber(w, w.segNum, 2);
    }
}

// Closes the current segment (more segments follow) and starts the next one.
// `need` octets must then fit in a segment; when not even an empty segment
// can take them, the element cannot be written (ZEL_ENCZELD_SEGMENT_SIZE).
int breakSegment(Writer& w, uint32_t need) {
    if (w.segSize < w.segHeader + need) return ZEL_ENCZELD_SEGMENT_SIZE;
    if (w.seg == kSegLl) {
        patch16(w, 0, w.used | 0x8000u);
    } else {
        patch16(w, 0, w.used);
        w.buf[5] = 32;
        if (w.segNum >= 0xFFFF) return ZEL_ENCZELD_FIELD_NARROW;  // the segment number would not fit its 2 octets
        ++w.segNum;
    }
    int rc = flush(w);
    if (rc != 0) return rc;
    startSegment(w);
    return 0;
}

// Room rule before a prefix of n octets (n <= 8).
int room(Writer& w, uint32_t n) {
    if (w.seg != kSegNone) return w.segSize - w.used >= n ? 0 : breakSegment(w, n);
    return w.cap - w.used >= n ? 0 : flush(w);
}

// Contents octets: copied in pieces; outside segmentation a full buffer goes
// to the write exit at once, inside it a full segment is closed when more
// octets follow.
int putBytes(Writer& w, const unsigned char* p, uint32_t n) {
    while (n > 0) {
        const uint32_t limit = w.seg != kSegNone ? w.segSize : w.cap;
        if (w.used >= limit) {
            int rc = w.seg != kSegNone ? breakSegment(w, 1) : flush(w);
            if (rc != 0) return rc;
            continue;
        }
        uint32_t part = limit - w.used;
        if (part > n) part = n;
        std::memcpy(w.buf + w.used, p, part);
        w.used += part;
        w.total += part;
        p += part;
        n -= part;
        if (w.seg == kSegNone && w.used == w.cap) {
            int rc = flush(w);
            if (rc != 0) return rc;
        }
    }
    return 0;
}

// Opens a segmented element (ZELSEGISS with segmentation on, or ZELSEGLL).
int openSegmented(Writer& w, const zelstruct* z) {
    int rc = flush(w);
    if (rc != 0) return rc;
    const bool iss = z->tagclass == CLASS_ZELSEGISS;
    const int64_t size = z->idlen;
    // A segment's LL holds its length: 16 bits for ZELSEGISS, 15 for ZELSEGLL.
    if (iss ? (size < 8 || size > 0xFFFF) : (size < 2 || size > 0x7FFF)) return ZEL_ENCZELD_SEGMENT_SIZE;
    if (w.cap < size) {
        auto* bigger = static_cast<unsigned char*>(mallocate(static_cast<size_t>(size)));
        if (bigger == nullptr) return ZEL_ENCZELD_NOMEM;
        std::free(w.buf);
        w.buf = bigger;
        w.cap = static_cast<uint32_t>(size);
    }
    w.seg = iss ? kSegIss : kSegLl;
    w.segSize = static_cast<uint32_t>(size);
    if (iss) {
        w.segHeader = 8;
        w.segNum = 1;
        w.savedId = (static_cast<uint32_t>(z->tagnum) & 0xFFFFFFu) | 0x80u;
        startSegment(w);
        return 0;
    }
    w.segHeader = 2;
    startSegment(w);
    if (z->tagnum != kNotGiven) {
        // Identifier width: carried in loc when the total length is unknown.
        const int64_t width = z->log == zel::kUnknownLength ? static_cast<int64_t>(z->loc)
                                           : static_cast<int64_t>(z->log) - z->loc - 2;
        if (width < 0 || width > 4) return ZEL_ENCZELD_PREFIX;
        if (2 + width > size) return ZEL_ENCZELD_SEGMENT_SIZE;
        putNumber(w, static_cast<uint32_t>(z->tagnum), static_cast<uint32_t>(width));
    }
    return 0;
}

// Closes the segmented element: the last segment's LL without the "more"
// marks. The segment stays in the buffer and goes out with the next write.
void closeSegmented(Writer& w) {
    patch16(w, 0, w.used);
    if (w.seg == kSegIss) w.buf[5] = 0;
    w.seg = kSegNone;
}

inline bool fitsOctets(uint32_t v, int64_t n) { return n >= 4 || v < (1u << (8 * n)); }

int primitiveContents(Writer& w, const zelstruct* z) {
    if (z->contents != nullptr) {
        if (z->loc < 0) return ZEL_ENCZELD_LENGTH;
        return putBytes(w, z->contents, static_cast<uint32_t>(z->loc));
    }
    if (z->usrcontent != nullptr) {
        // With an unknown total length the exit alone ends the value.
        const bool unlimited = z->log == zel::kUnknownLength;
        if (!unlimited && z->loc < 0) return ZEL_ENCZELD_LENGTH;
        const uint32_t want = unlimited ? 0 : static_cast<uint32_t>(z->loc);
        uint32_t done = 0;
        while (unlimited || done < want) {
            unsigned char* piece = nullptr;
            unsigned int len = 0;
            unsigned char last = 0;
            if (z->usrcontent(&piece, &len, &last) != 0) return ZEL_ENCZELD_CONTENT_EXIT;
            if (len > 0 && piece == nullptr) return ZEL_ENCZELD_CONTENTS;
            uint32_t take = len;
            if (!unlimited && take > want - done) take = want - done;
            int rc = putBytes(w, piece, take);
            if (rc != 0) return rc;
            done += take;
            if (last) break;
        }
        return !unlimited && done < want ? ZEL_ENCZELD_CONTENTS : 0;
    }
    if (z->segments != nullptr) {
        // A value that the decoder kept in pieces.
        int64_t done = 0;
        for (const zelsegment* s = z->segments; s != nullptr; s = s->segnext) {
            if (s->seglen < 0 || (s->seglen > 0 && s->segdata == nullptr)) return ZEL_ENCZELD_CONTENTS;
            int rc = putBytes(w, s->segdata, static_cast<uint32_t>(s->seglen));
            if (rc != 0) return rc;
            done += s->seglen;
        }
        return z->loc >= 0 && done != z->loc ? ZEL_ENCZELD_CONTENTS : 0;
    }
    // Neither contents nor an exit: only a NULL or an empty value has none.
    return z->basetype == BT_NULL || z->loc == 0 ? 0 : ZEL_ENCZELD_CONTENTS;
}

int writeOne(Writer& w, zelstruct* z, bool enclosedByLength, zelstruct** failed, int depth);

int writeChildren(Writer& w, zelstruct* z, bool enclosedByLength, zelstruct** failed, int depth) {
    for (zelstruct* c = z->child; c != nullptr; c = c->next) {
        int rc = writeOne(w, c, enclosedByLength, failed, depth + 1);
        if (rc != 0) return rc;
    }
    return 0;
}

int writeOne(Writer& w, zelstruct* z, bool enclosedByLength, zelstruct** failed, int depth) {
    *failed = z;
    if (depth > zel::zeld::kMaxNesting) return zel::zeld::kEncodeTooDeep;
    if (z->form > 1) return ZEL_ENCZELD_PREFIX;
    // The buffer does not outlive the call, so no structure keeps a pointer
    // into it.
    z->encoding = nullptr;
    bool inner = enclosedByLength;  // enclosure of the elements inside
    bool segmented = false;
    const uint32_t V = static_cast<uint32_t>(z->tagnum);
    int rc = 0;
    switch (z->tagclass) {
        case CLASS_UNIVERSAL:
        case CLASS_ZELOccursUntilLKAHD:
        case CLASS_ZELOccursWhenLKAHD:
        case CLASS_ZELOccursWhileLKAHD:
            break;
        case CLASS_ZELTL:
        case CLASS_ZELLT: {
            if (z->log < 0) return ZEL_ENCZELD_LENGTH;
            const int64_t prefix = static_cast<int64_t>(z->log) - z->loc;
            if (prefix < 0 || prefix > 8) return ZEL_ENCZELD_PREFIX;
            const int64_t idw = z->idlen;
            const int64_t lenw = prefix - idw;
            if (idw < 0 || lenw < 0) return ZEL_ENCZELD_PREFIX;
            if (!fitsOctets(static_cast<uint32_t>(z->log), lenw)) return ZEL_ENCZELD_FIELD_NARROW;
            if ((rc = room(w, static_cast<uint32_t>(prefix))) != 0) return rc;
            if (z->tagclass == CLASS_ZELTL) {
                putNumber(w, V, static_cast<uint32_t>(idw));
                putNumber(w, static_cast<uint32_t>(z->log), static_cast<uint32_t>(lenw));
            } else {
                putNumber(w, static_cast<uint32_t>(z->log), static_cast<uint32_t>(lenw));
                putNumber(w, V, static_cast<uint32_t>(idw));
            }
            inner = true;
            break;
        }
        case CLASS_ZELLENGTH:
            if (z->tagnum < 1 || z->tagnum > 4) return ZEL_ENCZELD_LENGTH_WIDTH;
            if (z->log < 0 || !fitsOctets(static_cast<uint32_t>(z->log), z->tagnum)) return ZEL_ENCZELD_FIELD_NARROW;
            if ((rc = room(w, V)) != 0) return rc;
            putNumber(w, static_cast<uint32_t>(z->log), V);
            inner = true;
            break;
        case CLASS_ZELUNIQUE:
            if (z->idlen < 0 || z->idlen > 8) return ZEL_ENCZELD_PREFIX;
            if ((rc = room(w, static_cast<uint32_t>(z->idlen))) != 0) return rc;
            putNumber(w, V, static_cast<uint32_t>(z->idlen));
            break;
        case CLASS_ZELFLEN:
            if (z->tagnum != z->log) return ZEL_ENCZELD_FIXED_LENGTH;
            inner = true;
            break;
        case CLASS_ZELUNKNLT: {
            // Read back as a length and an identifier of idlen octets each,
            // the length counting both; without an identifier no prefix.
            if (z->tagnum == kNotGiven) break;
            const int64_t n = z->idlen;
            if (n < 1 || n > 4) return ZEL_ENCZELD_PREFIX;
            if (z->loc < 0) return ZEL_ENCZELD_LENGTH;
            const int64_t length = static_cast<int64_t>(z->loc) + 2 * n;
            if (length > UINT32_MAX || !fitsOctets(static_cast<uint32_t>(length), n)) return ZEL_ENCZELD_FIELD_NARROW;
            if ((rc = room(w, static_cast<uint32_t>(2 * n))) != 0) return rc;
            putNumber(w, static_cast<uint32_t>(length), static_cast<uint32_t>(n));
            putNumber(w, V, static_cast<uint32_t>(n));
            inner = true;
            break;
        }
        case CLASS_ZELSEGISS:
            if (enclosedByLength) return ZEL_ENCZELD_NESTED_SEGMENTS;
            if (w.segmentIss) {
                if (w.seg != kSegNone) return ZEL_ENCZELD_NESTED_SEGMENTS;
                if ((rc = openSegmented(w, z)) != 0) return rc;
                // The first segment's header is 3 octets longer than the
                // unsegmented prefix that log was worked out for.
                if (z->log >= 0 && z->log <= INT32_MAX - 3) z->log += 3;
                segmented = true;
            } else {
                if (z->log < 0) return ZEL_ENCZELD_LENGTH;
                if (z->log > 0xFFFF) return ZEL_ENCZELD_FIELD_NARROW;
                if ((rc = room(w, 5)) != 0) return rc;
                putNumber(w, static_cast<uint32_t>(z->log), 2);
                putNumber(w, V & ~0x80u, 3);
                // The LL counts the contents: a segmented element inside
                // would change it.
                inner = true;
            }
            break;
        case CLASS_ZELSEGLL:
            if (enclosedByLength || w.seg != kSegNone) return ZEL_ENCZELD_NESTED_SEGMENTS;
            if ((rc = openSegmented(w, z)) != 0) return rc;
            segmented = true;
            break;
        default:  // the ASN.1 classes other than UNIVERSAL, and class "none"
            return ZEL_ENCZELD_BAD_CLASS;
    }
    if (z->form == 0) rc = primitiveContents(w, z);
    else rc = writeChildren(w, z, inner, failed, depth);
    if (rc != 0) return rc;
    if (segmented) closeSegmented(w);
    return 0;
}

}  // namespace

extern "C" ZELEXPORT int ZELenczeld(zelstruct** tree, unsigned int bufsize, unsigned int* countout,
                                    unsigned char segmentmode, zelenv* env, void* userdata) {
    if (countout != nullptr) *countout = 0;
    if (bufsize < zel::zeld::kMinEncodeBuffer) return ZEL_ENCZELD_SMALL_BUFFER;
    if (tree == nullptr || *tree == nullptr) return ZEL_ENCZELD_PREFIX;
    if (env == nullptr) return ZEL_ENCZELD_WRITE;
    Writer w{};
    w.buf = static_cast<unsigned char*>(mallocate(bufsize));
    if (w.buf == nullptr) return ZEL_ENCZELD_NOMEM;
    w.cap = bufsize;
    w.segmentIss = segmentmode == 1;
    w.env = env;
    w.userdata = userdata;
    zelstruct* failed = *tree;
    int rc = writeOne(w, *tree, false, &failed, 1);
    if (rc == 0) rc = flush(w);
    else *tree = failed;
    if (countout != nullptr) *countout = w.total;
    std::free(w.buf);
    return rc;
}
