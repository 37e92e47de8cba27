// Structure-tree trace printer (ZELprintzel) and base type names (ZELtypestr).
//
// One line per structure, indented by depth: names, tag, base type, prefix
// octets and lengths (BER or ZELD form), and for a primitive structure its
// contents decoded by base type, long texts wrapped to the line width.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ber/berlimits.h"
#include "core/internal.h"
#include "zeled.h"

namespace {

using namespace zel::meta;

// Prints a structure tree as indented text. ZELprintzel checks its arguments, allocates the hex
// buffer, writes a header for an unindented trace and hands the root to printTree, which recurses
// through the children. For each structure, structureLine writes names, tag and prefix without
// ending the line; a constructed one then gets a newline and its children, a primitive one its
// length and decoded contents from contentsLine. One Printer is passed down, and each hexOf call
// overwrites its single hex buffer, so a hex text must be written out before the next one is made.
const char* classLabel(const zelstruct* z) {
    static constexpr const char* kLabels[] = {
        "",           "UNIVERSAL ", "APPLICATION ", "PRIVATE ",   "ZELTL ", "ZELLT ", "ZELSEGISS ",
        "ZELSEGLL ",  "ZELLENGTH ", "ZELUNIQUE ",   "ZELFLEN ",   "ZELOccursUntilLKAHD ",
        "ZELOccursWhenLKAHD ",      "ZELOccursWhileLKAHD ",       "ZELUNKNLT ", "*** NONE *** ",
    };
    // The table is indexed by class number, so its order must follow the class values; the
    // assertion catches a changed count but not a changed order.
    static_assert(std::size(kLabels) == kTagClassCount);
    // The ZELD form prints this label alone between the brackets, so it has no trailing blank for
    // a number to follow.
    if (z->tagclass == CLASS_ZELUNKNLT && z->tagnum == kNotGiven) return "ZELUNKNLT";
    return z->tagclass < std::size(kLabels) ? kLabels[z->tagclass] : "*** ERROR *** ";
}

// The trace keeps each name in a field of 51 characters and a terminator.
std::string field(const char* s) {
    if (s == nullptr) return {};
    // strnlen stops after 51 characters, so a longer name is cut and nothing beyond is read.
    size_t n = strnlen(s, 51);
    return std::string(s, n);
}

// Settings and work buffer of one trace. ZELprintzel allocates `hex` and frees it after the tree
// is printed; the stream belongs to the caller and stays open.
struct Printer {
    FILE* out;
    int bufsize;
    int width;
    bool zeld;
    char* hex;       // hex text buffer of bufsize * 2 characters
    int hexsize;
};

// Hex text of up to `len` octets (at most bufsize - 1 of them).
const char* hexOf(Printer& p, const unsigned char* data, int len) {
    // Ending the buffer first makes null or empty contents yield an empty text instead of the one
    // left by the previous call.
    p.hex[0] = 0;
    if (data != nullptr && len > 0) ZELhex2str(p.hex, p.hexsize, data, len);
    return p.hex;
}

// `value` in `octets` octets (low octets, most significant first), as hex.
std::string hexNumber(int64_t value, int octets) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (octets < 0) octets = 0;
    if (octets > 4) octets = 4;
    std::string s;
    for (int k = octets - 1; k >= 0; --k) {
        // For 300 in two octets, k = 1 gives 01 and k = 0 gives 2C, hence 012C; in one octet just
        // 2C remains. The unsigned cast lets a negative value show its two's complement bits.
        unsigned v = static_cast<unsigned>((static_cast<uint64_t>(value) >> (8 * k)) & 0xFF);
        s += kDigits[v >> 4];
        s += kDigits[v & 15];
    }
    return s;
}

void blanks(FILE* out, int n) {
    for (int k = 0; k < n; ++k) std::fputc(' ', out);
}

// Writes text T between `open` and `close` with the wrapping rule: the first
// line has `room` characters, later ones `width`. Returns the room left on
// the last line after the closing mark.
int wrap(Printer& p, const char* t, size_t len, const char* open, const char* close, int room) {
    // With width 10, room 4 and 17 characters, lines of 4, 10 and 3 characters come out. After a
    // closing mark of 2 characters the result is 10 - 3 - 2 = 5.
    size_t done = 0;
    int col;  // characters of T on the current line
    if (room > 0) {
        std::fputs(open, p.out);
        size_t first = len < static_cast<size_t>(room) ? len : static_cast<size_t>(room);
        std::fwrite(t, 1, first, p.out);
        done = first;
        // A text that exactly fills the first line also breaks here, which puts the closing mark
        // on the next line.
        if (first == static_cast<size_t>(room)) {
            std::fputc('\n', p.out);
            col = 0;
            room = p.width;
        } else {
            col = static_cast<int>(first);
        }
    } else {
        std::fputc('\n', p.out);
        std::fputs(open, p.out);
        col = 0;
        room = p.width;
    }
    // A step of at least 1 keeps the loop below advancing when the width is zero or negative.
    const size_t w = p.width > 0 ? static_cast<size_t>(p.width) : 1;
    // The strict comparison leaves a last full line unbroken, so the closing mark follows it
    // directly. The returned room can then be negative, which makes a following wrap start on a
    // new line.
    while (len - done > w) {
        std::fwrite(t + done, 1, w, p.out);
        std::fputc('\n', p.out);
        done += w;
        col = 0;
        room = p.width;
    }
    std::fwrite(t + done, 1, len - done, p.out);
    col += static_cast<int>(len - done);
    std::fputs(close, p.out);
    return room - col - static_cast<int>(std::strlen(close));
}

void structureLine(Printer& p, const zelstruct* z) {
    std::string mod = field(z->modname);
    std::string typ = field(z->typname);
    const char* bt = ZELtypestr(z->basetype);
    const char* label = classLabel(z);
    if (!p.zeld) {
        // The prefix is whatever the whole length has beyond the contents length. Clamping keeps a
        // negative difference out and limits how many octets are shown.
        int prefix = z->log - z->loc;
        if (prefix < 0) prefix = 0;
        if (prefix > 74) prefix = 74;
        const char* id = z->encoding != nullptr ? hexOf(p, z->encoding, prefix) : "";
        std::fprintf(p.out, "%s.%s [%s%ld] type=%s log=%ld id.len='%s'H ", mod.c_str(), typ.c_str(), label,
                     static_cast<long>(z->tagnum), bt, static_cast<long>(z->log), id);
        return;
    }
    const bool hasId = z->tagnum != kNotGiven;
    const int prefix = z->log - z->loc;
    switch (z->tagclass) {
        case CLASS_UNIVERSAL: case CLASS_ZELTL: case CLASS_ZELLT: case CLASS_ZELLENGTH: case CLASS_ZELFLEN:
        case CLASS_ZELUNKNLT: {
            if (z->tagclass == CLASS_ZELUNKNLT && !hasId) {
                std::fprintf(p.out, "%s.%s [%s] type=%s id='%s'H len='%s'H log=%ld ", mod.c_str(), typ.c_str(),
                             label, bt, "", "", static_cast<long>(z->log));
                return;
            }
            std::string id, len;
            if (z->tagclass == CLASS_ZELTL || z->tagclass == CLASS_ZELLT || z->tagclass == CLASS_ZELUNKNLT) {
                id = hexNumber(z->tagnum, z->idlen);
                // The octets left after the identifier hold the length. With log 10, loc 7 and
                // idlen 1 the prefix is 3, so the length shows as 000A.
                len = hexNumber(z->log, prefix - (z->idlen > 0 ? z->idlen : 0));
            } else if (z->tagclass == CLASS_ZELLENGTH) {
                // For this class `tagnum` is the size of the length field: log 10 with tagnum 2
                // shows 000A.
                len = hexNumber(z->log, z->tagnum);
            }
            std::fprintf(p.out, "%s.%s [%s%ld] type=%s id='%s'H len='%s'H log=%ld ", mod.c_str(), typ.c_str(), label,
                         static_cast<long>(z->tagnum), bt, id.c_str(), len.c_str(), static_cast<long>(z->log));
            return;
        }
        case CLASS_ZELSEGISS: case CLASS_ZELSEGLL: {
            if (z->tagclass == CLASS_ZELSEGLL && !hasId) {
                std::fprintf(p.out, "%s.%s [%s%ld] type=%s id='%s'H len='%s'H log=%ld ", mod.c_str(), typ.c_str(),
                             label, static_cast<long>(z->idlen), bt, "", "", static_cast<long>(z->log));
                return;
            }
            // The identifier takes 3 octets for ZELSEGISS and the prefix less 2 otherwise, so a
            // prefix of 6 shows 4 octets.
            std::string id = hexNumber(z->tagnum, z->tagclass == CLASS_ZELSEGISS ? 3 : prefix - 2);
            std::fprintf(p.out, "%s.%s [%s%ld, %ld] type=%s id='%s'H len='%s'H log=%ld ", mod.c_str(), typ.c_str(),
                         label, static_cast<long>(z->tagnum), static_cast<long>(z->idlen), bt, id.c_str(), "",
                         static_cast<long>(z->log));
            return;
        }
        case CLASS_ZELUNIQUE: case CLASS_ZELOccursUntilLKAHD: case CLASS_ZELOccursWhenLKAHD:
        case CLASS_ZELOccursWhileLKAHD: {
            std::string val = hexNumber(z->tagnum, z->idlen);
            std::fprintf(p.out, "%s.%s [%s%ld] type=%s val='%s'H log=%ld ", mod.c_str(), typ.c_str(), label,
                         static_cast<long>(z->tagnum), bt, val.c_str(), static_cast<long>(z->log));
            return;
        }
        default:  // ASN.1 classes other than UNIVERSAL and "none": no line in a ZELD trace
            // Just this text is left out: printTree still writes the blanks before it and the
            // newline or contents after it.
            return;
    }
}

void contentsLine(Printer& p, const zelstruct* z, int indent) {
    std::fprintf(p.out, "loc=%ld\n", static_cast<long>(z->loc));
    blanks(p.out, indent + 2);
    std::fputs("contents=", p.out);
    const unsigned char* c = z->contents;
    const int len = z->loc;
    if (c == nullptr) {
        std::fputc('\n', p.out);
        return;
    }
    // The 2 extra blanks and the 9 characters of `contents=` account for 11 of the 13, leaving 2
    // spare. Width 80 at indent 4 gives room 63.
    const int room = p.width - indent - 13;
    switch (z->basetype) {
        case BT_INTEGER:
        case BT_ENUMERATED: {
            int v = 0;
            ZELINTEGERtolong(c, len, &v);
            std::fprintf(p.out, "%ld ('%s'H)\n", static_cast<long>(v), hexOf(p, c, len));
            return;
        }
        case BT_BOOLEAN:
            // Any nonzero first octet counts as TRUE, and empty contents print as FALSE.
            std::fprintf(p.out, (len > 0 && c[0] != 0) ? "TRUE ('%s'H)\n" : "FALSE ('%s'H)\n", hexOf(p, c, len));
            return;
        case BT_NULL:
            if (len == 0) std::fputs("NONE\n", p.out);
            else std::fprintf(p.out, "'%s'H ***ERROR*** - should be NONE\n", hexOf(p, c, len));
            return;
        case BT_BIT_STRING:
        case BT_OCTET_STRING: {
            const char* h = hexOf(p, c, len);
            wrap(p, h, std::strlen(h), "'", "'H\n", room);
            return;
        }
        case BT_OBJECT_IDENTIFIER: {
            int arcs[60];
            int rc = ZELOIDtolngs(c, len, arcs, 60);
            if (rc != 0) {
                std::fprintf(p.out, "*** Error rc = %d ", rc);
            } else {
                std::fputs(" {", p.out);
                // A negative entry ends the arcs; the bound covers an array filled to its last
                // place.
                for (int k = 0; k < 60 && arcs[k] >= 0; ++k) std::fprintf(p.out, " %ld", static_cast<long>(arcs[k]));
                std::fputs("} ", p.out);
            }
            std::fprintf(p.out, "('%s'H)\n", hexOf(p, c, len));
            return;
        }
        case BT_REAL:
            std::fputs("*** NOT IMPLEMENTED\n", p.out);
            return;
        case BT_STRING: {
            // The text ends at the first zero octet or at this limit, so `AB`, 0, `C` shows as AB
            // while the hex text still has all four octets.
            size_t maxText = static_cast<size_t>(p.hexsize - 1);
            size_t n = 0;
            while (n < static_cast<size_t>(len > 0 ? len : 0) && n < maxText && c[n] != 0) ++n;
            // The room left after the text is passed on, so the hex text continues on the same
            // line where it fits.
            int left = wrap(p, reinterpret_cast<const char*>(c), n, "\"", "\" ", room);
            const char* h = hexOf(p, c, len);
            wrap(p, h, std::strlen(h), "('", "'H)\n", left);
            return;
        }
        default:
            std::fprintf(p.out, "*** UNKNOWN *** ('%s'H)\n", hexOf(p, c, len));
            return;
    }
}

void printTree(Printer& p, const zelstruct* z, int indent, int depth) {
    blanks(p.out, indent);
    structureLine(p, z);
    if (z->form == 1) {
        std::fputc('\n', p.out);
        // The root has depth 1, so a structure at the nesting limit still gets its own line but
        // its children are skipped, which bounds the recursion.
        if (depth >= zel::ber::kMaxNesting) return;
        for (const zelstruct* c = z->child; c != nullptr; c = c->next) printTree(p, c, indent + 2, depth + 1);
        return;
    }
    contentsLine(p, z, indent);
}

void header(FILE* out, const zelstruct* root) {
    std::fputs(zel::kStars, out);
    std::fputs(zel::kBanner, out);
    std::fprintf(out, "\nTrace of the ZEL structure tree generated on %s\n", zel::currentTimeText().text);
    std::fprintf(out, "Type: %s of Module: %s\n", root->typname != nullptr ? root->typname : "***UNKNOWN***",
                 root->modname != nullptr ? root->modname : "***UNKNOWN***");
    std::fputs(zel::kStars, out);
    std::fputc('\n', out);
}

}  // namespace

extern "C" ZELEXPORT const char* ZELtypestr(int basetype) { return baseTypeName(basetype); }

extern "C" ZELEXPORT int ZELprintzel(zelstruct* tree, int indent, int bufsize, int width, FILE* stream,
                                     unsigned char format) {
    if (tree == nullptr || stream == nullptr) return ZEL_PRINT_NULL;
    if (bufsize < 1) bufsize = 1;
    if (indent < 0) indent = 0;
    Printer p{stream, bufsize, width, format != 0, nullptr, 0};
    // Two characters per octet, capped because doubling a large int would overflow: 64 gives 128,
    // while 1500000000 gives INT32_MAX.
    p.hexsize = bufsize > (INT32_MAX / 2) ? INT32_MAX : bufsize * 2;
    p.hex = static_cast<char*>(std::malloc(static_cast<size_t>(p.hexsize)));
    if (p.hex == nullptr) return ZEL_PRINT_NOMEM;
    // A caller that prints a subtree at some indent gets no header; a negative indent was set to 0
    // above and does get one.
    if (indent == 0) header(stream, tree);
    printTree(p, tree, indent, 1);
    std::free(p.hex);
    return 0;
}
