// Internals of the ZELD stream decoder (ZELdeczeld), shared by its two units:
// zeldstream.cpp (the stream buffer, numbers, prefixes, segment headers, the
// look-ahead and presence tests, the entry point) and zeldhandlers.cpp (the
// metatable record handlers that drive them).
//
// A ZELD stream carries no type information, so the decoder walks the
// metatable of the expected type and reads, for each record, the prefix that
// its ZELD tag prescribes. Optional components, CHOICE alternatives, SET
// members and the end of repeated items are recognised by looking ahead in
// the stream without consuming it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/contentblock.h"
#include "core/internal.h"
#include "zeled.h"

namespace zel::zeld {

// Stream buffer. Octets buf[pos, end) have been read but not consumed. The
// buffer is refilled on demand: the unconsumed octets move to its start and
// the read exit is asked until the buffer is full or reports the end (0).
// A look-ahead of up to 259 octets (offset below 256, width up to 4) thus
// always sees the stream's octets while the stream has them.
struct Stream {
    unsigned char* buf = nullptr;
    size_t size = 0;
    size_t pos = 0;
    size_t end = 0;
    bool ended = false;     // the read exit reported the end of the stream
    uint64_t consumed = 0;  // octets consumed in total
    zelenv* env = nullptr;
    void* readuser = nullptr;
};

// Segment state of the segmented element being read (they do not nest).
enum SegState : uint8_t { kSegNone = 0, kSegLl = 1, kSegIss = 2 };
struct Segments {
    SegState state = kSegNone;
    int64_t left = 0;       // octets left in the current segment
    bool last = false;      // the current segment is the last one
    int count = 0;          // segments read so far
    uint32_t savedId = 0;   // identifier of the segmented ZELSEGISS element
};

// Error report of the failing record: which value the error value carries
// depends on the result code.
struct ErrorReport {
    uint16_t offset = 0;    // record being decoded
    uint32_t id = 0;        // identifier read, in idWidth octets
    int idWidth = 0;
    uint32_t length = 0;    // length read or found, in lengthWidth octets
    int lengthWidth = 0;
    uint32_t segment = 0;   // segment number read (2 octets)
};

// State shared by all handlers of one call.
struct Call {
    Stream s;
    Segments seg;
    ErrorReport err;
    zelstruct** treearray = nullptr;
    const moddef* top = nullptr;   // module the tree array belongs to
    bool anyId = false;            // inside ZELUNKNLT: identifiers are not compared
    void* exituser = nullptr;      // last argument of the user decode exit
    zelenv* env = nullptr;
    int depth = 0;                 // handler chain depth
    zelstruct* subject = nullptr;  // structure a constraint is tested on
    ContentCarver carver;          // short contents are pieces of shared blocks

    void failId(uint32_t v, int width) {
        err.id = v;
        err.idWidth = width;
    }
    void failLength(uint32_t v, int width) {
        err.length = v;
        err.lengthWidth = width;
    }
};

// Parameters of a ZELD tag record: class, value V (its number), P1 and P2
// (its first and second parameters).
struct Tag {
    uint8_t cls;
    int32_t V, P1, P2;
};
inline Tag tagOf(const mtok* rec) {
    return {meta::tag::tagClass(rec), meta::tag::number(rec), meta::tag::first(rec), meta::tag::second(rec)};
}

// What a prefix said.
struct Prefix {
    bool hasId = false;
    uint32_t id = 0;         // identifier read
    bool hasLength = false;  // the contents length is known from the prefix
    int64_t length = 0;      // contents length
    uint32_t field = 0;      // the length field as read, and its width
    int fieldWidth = 0;
    bool segmented = false;  // the element's contents come in segments
};

// ---- stream (zeldstream.cpp) ----------------------------------------------

// Consumes n octets into dst (dst may be null to skip). 0 or -4.
int streamRead(Stream& s, unsigned char* dst, size_t n);
// Number of n (0..4) octets at k past the read position, consuming nothing.
// 0 with the value, 1 when the stream ends before.
int streamPeek(Stream& s, size_t k, int n, uint32_t* v);

// Number of n octets inside the current element, most significant first:
// -2 for n outside 0..4; inside a segmented element it must lie in the
// current segment (else -12).
int readNumber(Call& c, int64_t n, uint32_t* v);
// Contents octets, across the segment headers of an enclosing segmented
// element (contents past its last segment: -12).
int readContentsInPieces(Call& c, unsigned char* dst, size_t n);
inline int readContents(Call& c, unsigned char* dst, size_t n) {
    if (c.seg.state == kSegNone && c.s.end - c.s.pos >= n) [[likely]] {
        // Not segmented and all in the buffer: one move.
        if (dst != nullptr) std::memcpy(dst, c.s.buf + c.s.pos, n);
        c.s.pos += n;
        c.s.consumed += n;
        return 0;
    }
    return readContentsInPieces(c, dst, n);
}
// Reads the next segment header of the segmented element.
int readSegmentHeader(Call& c);
// Before a prefix inside a segmented element: moves over used-up segments.
int segmentContinuation(Call& c);
// At the end of a segmented element: its segments must be used up exactly
// (else -7); the segment state is cleared.
int finishSegmented(Call& c);

// Number of n (0..4) octets at b, most significant first.
inline uint32_t bigEndian(const unsigned char* b, int n) {
    switch (n) {
        case 0: return 0;
        case 1: return b[0];
        case 2: return static_cast<uint32_t>(b[0]) << 8 | b[1];
        case 3: return static_cast<uint32_t>(b[0]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[2];
        case 4:
            return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                   static_cast<uint32_t>(b[2]) << 8 | b[3];
        default: return 0;  // (callers pass 0..4)
    }
}

// Reads the prefix of `tag` (a tag record). `anyId` is the any-identifier
// flag in force outside the element.
int readAnyPrefix(Call& c, const mtok* tag, bool anyId, Prefix& p);
// The same, with the commonest case at the call: an identifier and a length
// (either order) outside a segmented element, all in the buffer, that pass
// their tests. Everything else, every failure included, is readAnyPrefix's.
inline int readPrefix(Call& c, const mtok* tag, bool anyId, Prefix& p) {
    const uint8_t cls = meta::tag::tagClass(tag);
    if ((cls == meta::CLASS_ZELTL || cls == meta::CLASS_ZELLT) && c.seg.state == kSegNone) {
        const Tag t = tagOf(tag);
        const auto w1 = static_cast<uint32_t>(t.P1), w2 = static_cast<uint32_t>(t.P2);
        if (w1 <= 4 && w2 <= 4 && c.s.end - c.s.pos >= w1 + w2) {
            const unsigned char* b = c.s.buf + c.s.pos;
            const int n1 = static_cast<int>(w1), n2 = static_cast<int>(w2);
            const uint32_t id = cls == meta::CLASS_ZELTL ? bigEndian(b, n1) : bigEndian(b + w2, n1);
            const uint32_t len = cls == meta::CLASS_ZELTL ? bigEndian(b + w1, n2) : bigEndian(b, n2);
            const auto v = static_cast<uint32_t>(t.V);
            const uint32_t want = w1 >= 4 ? v : v & ((1u << (8 * w1)) - 1u);
            if ((anyId || id == want) && len >= w1 + w2 && len - (w1 + w2) <= 0x7FFFFFFFu) {
                c.s.pos += w1 + w2;
                c.s.consumed += w1 + w2;
                p = Prefix{};
                p.hasId = true;
                p.id = id;
                p.hasLength = true;
                p.length = len - (w1 + w2);
                p.field = len;
                p.fieldWidth = n2;
                return 0;
            }
        }
    }
    return readAnyPrefix(c, tag, anyId, p);
}
// Total length of an element from its tag and contents length.
int totalLength(const mtok* tag, const Prefix& p, int64_t contents);

// Look-ahead test: 0 when the n octets k past the read position (past the
// next segment header at a segment boundary) hold `value`, 1 when not; -2 for
// an offset of 256 or more or a width outside 0..4.
int lookAhead(Call& c, int64_t value, int64_t k, int64_t n, uint32_t mask = 0xFFFFFFFFu);
// True when no octet of the current element follows: the stream has ended,
// or the enclosing segmented element is used up.
bool noMoreOctets(Call& c);
// Presence test of the element that `tag` (a tag record, or null for an
// untagged type) introduces: 0 present, 1 not, or a negative code.
int presence(Call& c, const mtok* tag);

// ---- handlers (zeldhandlers.cpp) -------------------------------------------

// Decodes the type at `offset` of `module` with an empty context; the
// structure made for it (or null) goes to *out. 0, 1 (not present) or a
// negative code.
int decodeType(Call& c, moddef* module, uint16_t offset, zelstruct** out);
// The same, in presence-test mode when `presence` (the structure pointer is
// then left alone): the record walk that the decode plans decline to.
int walkFrom(Call& c, moddef* module, uint16_t offset, bool presence, zelstruct** out);

}  // namespace zel::zeld
