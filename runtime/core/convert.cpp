// Conversions between application values and contents octets: INTEGER and
// 32-bit integers, OBJECT IDENTIFIER and arc arrays, octets and hex text.
#include <cstdint>

#include "core/internal.h"

namespace {

// Value of one hex digit; characters other than 0-9, A-F (and a-f) count as 0.
unsigned hexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return 0;
}

// Number of base-128 groups of a subidentifier.
int groupCount(uint64_t v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

}  // namespace

extern "C" {

ZELEXPORT int ZELINTEGERtolong(const unsigned char* data, int length, int* out) {
    if (length > 4) return ZEL_CONVERT_TOO_LONG;
    if (out == nullptr) return 0;
    if (length <= 0 || data == nullptr) {
        *out = 0;
        return 0;
    }
    uint32_t v = (data[0] & 0x80) ? 0xFFFFFFFFu : 0u;
    for (int i = 0; i < length; ++i) v = (v << 8) | data[i];
    *out = static_cast<int32_t>(v);
    return 0;
}

ZELEXPORT int ZELlongtoINTEGER(int value, unsigned char* out, int* lengthout) {
    unsigned char b[4];
    uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (24 - 8 * i));
    // Drop leading octets that only repeat the sign, keeping one when the next
    // octet's top bit would change the sign.
    unsigned char fill = value < 0 ? 0xFF : 0x00;
    int start = 0;
    while (start < 3 && b[start] == fill && ((b[start + 1] & 0x80) == (fill & 0x80))) ++start;
    int n = 4 - start;
    if (out != nullptr)
        for (int i = 0; i < n; ++i) out[i] = b[start + i];
    if (lengthout != nullptr) *lengthout = n;
    return 0;
}

ZELEXPORT int ZELlngs2OID(const int* arcs, unsigned char* out, int outsize, int* lengthout, int combine) {
    int count = 0;
    if (lengthout != nullptr) *lengthout = 0;
    if (arcs == nullptr || arcs[0] < 0) return ZEL_CONVERT_NO_ROOM;
    if (combine && arcs[1] < 0) return ZEL_CONVERT_NO_ROOM;
    int i = 0;
    for (;;) {
        uint64_t sub;
        if (i == 0 && combine) {
            sub = 40u * static_cast<uint64_t>(arcs[0]) + static_cast<uint64_t>(arcs[1]);
            i = 2;
        } else {
            if (arcs[i] < 0) break;
            sub = static_cast<uint64_t>(arcs[i]);
            ++i;
        }
        int groups = groupCount(sub);
        count += groups;
        if (lengthout != nullptr) *lengthout = count;
        if (count > outsize || out == nullptr) return ZEL_CONVERT_NO_ROOM;
        unsigned char* p = out + (count - groups);
        for (int g = groups - 1; g >= 0; --g) {
            unsigned char octet = static_cast<unsigned char>((sub >> (7 * g)) & 0x7F);
            if (g != 0) octet |= 0x80;
            *p++ = octet;
        }
    }
    return 0;
}

ZELEXPORT int ZELOIDtolngs(const unsigned char* data, int length, int* out, int count) {
    if (out == nullptr || count <= 0) return 0;
    int produced = 0;
    int pos = 0;
    bool first = true;
    int rc = 0;
    while (data != nullptr && pos < length) {
        if (produced >= count - 2) {
            rc = ZEL_OID_NO_ROOM;  // arcs are left that the array cannot take
            break;
        }
        // Accumulated in 64 bits; once past what an arc can hold, the rest
        // of the subidentifier's octets only need to be consumed.
        uint64_t sub = 0;
        while (pos < length) {
            unsigned char octet = data[pos++];
            if (sub <= UINT32_MAX) sub = (sub << 7) | (octet & 0x7F);
            if ((octet & 0x80) == 0) break;
        }
        // An arc is a non-negative 32-bit signed number: a negative one
        // would read as the end of the array.
        uint64_t a = 0, b = sub;
        if (first) {
            a = sub < 80 ? sub / 40 : 2;
            b = sub - 40 * a;
        }
        if (b > INT32_MAX) {
            rc = ZEL_OID_ARC_TOO_BIG;
            break;
        }
        if (first) out[produced++] = static_cast<int>(a);
        out[produced++] = static_cast<int>(b);
        first = false;
    }
    out[produced] = -1;
    return rc;
}

ZELEXPORT int ZELhex2str(char* out, int outsize, const unsigned char* data, int length) {
    static const char digits[] = "0123456789ABCDEF";
    if (out == nullptr || data == nullptr || outsize <= 0) return 0;
    int octets = (outsize - 1) / 2;
    if (length < octets) octets = length < 0 ? 0 : length;
    for (int i = 0; i < octets; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 0x0F];
    }
    out[2 * octets] = '\0';
    return 0;
}

ZELEXPORT int ZELstr2hex(unsigned char* out, int outsize, const char* text, int length) {
    if (out == nullptr || text == nullptr || length <= 0) return 0;
    int octets = (length + 1) / 2;
    if (octets > outsize) octets = outsize;
    for (int i = 0; i < octets; ++i) {
        unsigned hi = hexValue(text[2 * i]);
        unsigned lo = 2 * i + 1 < length ? hexValue(text[2 * i + 1]) : 0;
        out[i] = static_cast<unsigned char>((hi << 4) | lo);
    }
    return 0;
}

}  // extern "C"
