// Value notation, JSON and structure dumps of decoded trees; see print.h.
#include "print.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace zeldump {

namespace {

// Tag classes of the structures (zeldump uses the public headers alone,
// which do not name them).
enum TagClass : int { kContextSpecific = 0, kUniversalClass = 1, kApplication = 2, kPrivate = 3 };

// The UNIVERSAL tag numbers that decide how contents are shown.
enum UniversalTag : int {
    kBoolean = 1,
    kInteger = 2,
    kNull = 5,
    kObjectIdentifier = 6,
    kEnumerated = 10,
    kUtf8String = 12,
    kNumericString = 18,  // 18 to 27: the restricted and time string types
    kGeneralString = 27,
    kUniversalString = 28,
    // Also the last entry of the table in universal_name(), whose size is checked against it.
    kBmpString = 30,
};

// What a structure holds, from its base type or, for one that no type
// matched (an open type's contents), from its UNIVERSAL tag.
enum class Kind { integer, boolean, null, bits, octets, oid, text, real, record, list, choice, open };

// Picks the form in which value() and json() write a structure. The choice test comes first, then
// the base type from the matched type, and the tag is asked only when the base type settles
// nothing. Kinds found by base type are not checked for length, so callers must cope with empty
// contents.
Kind kind_of(zel::Node n) {
    if (n.is_choice()) return Kind::choice;
    switch (n.basetype()) {
        case ZEL_BT_INTEGER: case ZEL_BT_ENUMERATED: return Kind::integer;
        case ZEL_BT_BOOLEAN: return Kind::boolean;
        case ZEL_BT_NULL: return Kind::null;
        case ZEL_BT_BIT_STRING: return Kind::bits;
        case ZEL_BT_OCTET_STRING: return Kind::octets;
        case ZEL_BT_OBJECT_IDENTIFIER: return Kind::oid;
        case ZEL_BT_STRING: return Kind::text;
        case ZEL_BT_REAL: return Kind::real;
        case ZEL_BT_SEQUENCE: case ZEL_BT_SET: return Kind::record;
        case ZEL_BT_SEQUENCE_OF: case ZEL_BT_SET_OF: return Kind::list;
        default: break;
    }
    // Without a base type only a primitive UNIVERSAL element can be read by its tag. Other classes
    // say nothing about the contents, and constructed ones are written as a complete encoding.
    if (n.tag_class() != kUniversalClass || n.constructed()) return Kind::open;
    const int tag = n.tag_number();
    switch (tag) {
        // Contents that do not fit the tag's type are shown as open, so no octets are hidden: a
        // BOOLEAN of two octets appears in full hex instead of as TRUE.
        case kBoolean: return n.contents().size() == 1 ? Kind::boolean : Kind::open;
        case kInteger: case kEnumerated: return n.contents().empty() ? Kind::open : Kind::integer;
        case kNull: return n.contents().empty() ? Kind::null : Kind::open;
        case kObjectIdentifier: return Kind::oid;
        case kUtf8String: case kUniversalString: case kBmpString: return Kind::text;
        default: return tag >= kNumericString && tag <= kGeneralString ? Kind::text : Kind::open;
    }
}

// Two upper-case digits for each octet, high half first: the octet 3F gives "3F".
std::string hex(std::span<const std::byte> b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(b.size() * 2);
    for (std::byte x : b) {
        s += digits[static_cast<unsigned>(x) >> 4];
        s += digits[static_cast<unsigned>(x) & 15];
    }
    return s;
}

// Two's complement contents in decimal, of any length.
std::string decimal(std::span<const std::byte> c) {
    // Works on a copy with one octet per entry, most significant first. The entries are wider than
    // an octet so that a carry can show. FF 7F is negative, becomes 00 80 when inverted and 00 81
    // after adding one, which is 129, so the result is "-129".
    std::vector<unsigned> mag;
    for (std::byte b : c) mag.push_back(static_cast<unsigned>(b));
    const bool negative = !mag.empty() && (mag[0] & 0x80) != 0;
    if (negative) {  // magnitude = ~x + 1
        for (unsigned& m : mag) m = ~m & 0xFF;
        // Adds one from the last octet upwards and stops at the first that does not overflow. For
        // 80 00 the inverted 7F FF becomes 80 00 again, the magnitude 32768. The carry cannot run
        // off the front, since the first octet is at most 7F after inverting.
        for (size_t k = mag.size(); k-- > 0;) {
            if (++mag[k] <= 0xFF) break;
            mag[k] = 0;
        }
    }
    std::string digits;
    // Long division of the whole number by ten; each round leaves the quotient in mag and yields
    // one digit, lowest first. 129 gives 9, then 2, then 1. The test comes after the digit is
    // stored, so zero still gives "0", and so do empty contents.
    for (;;) {
        bool zero = true;
        unsigned rem = 0;
        for (unsigned& m : mag) {
            unsigned cur = rem * 256 + m;
            m = cur / 10;
            rem = cur % 10;
            if (m != 0) zero = false;
        }
        digits.push_back(static_cast<char>('0' + rem));
        if (zero) break;
    }
    if (negative) digits.push_back('-');
    // Digits and sign were appended from the low end, so "921-" turns into "-129" here.
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// UTF-8 of a character string, converted from BMPString and
// UniversalString; empty optional when it is no valid text.
std::optional<std::string> text_of(zel::Node n, std::span<const std::byte> c) {
    std::string s;
    // Appends one code point as UTF-8 in one to four octets: 20AC takes the third branch and gives
    // E2 82 AC. The caller has already ruled out surrogates and values above 10FFFF.
    auto put = [&](uint32_t cp) {
        if (cp < 0x80) s += static_cast<char>(cp);
        else if (cp < 0x800) s += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 63))};
        else if (cp < 0x10000) s += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 63)), static_cast<char>(0x80 | (cp & 63))};
        else s += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 63)), static_cast<char>(0x80 | (cp >> 6 & 63)), static_cast<char>(0x80 | (cp & 63))};
    };
    // Tag numbers mean string types only in the UNIVERSAL class. For another class the width is
    // not known from the tag, so the contents go through the UTF-8 check below.
    const int tag = n.tag_class() == kUniversalClass ? n.tag_number() : 0;
    if (tag == kBmpString || tag == kUniversalString) {
        const size_t w = tag == kBmpString ? 2 : 4;
        // Contents must be whole characters of two or four octets; this also keeps c[k + j] in the
        // loop within bounds.
        if (c.size() % w != 0) return std::nullopt;
        for (size_t k = 0; k < c.size(); k += w) {
            uint32_t cp = 0;
            for (size_t j = 0; j < w; ++j) cp = cp << 8 | static_cast<unsigned>(c[k + j]);
            // Each unit stands alone: surrogates are refused and not joined into pairs, and the
            // caller then falls back to hex.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
            put(cp);
        }
        return s;
    }
    // Valid UTF-8 without control characters other than tab and newlines.
    for (size_t k = 0; k < c.size();) {
        const unsigned b = static_cast<unsigned>(c[k]);
        // The leading bits give the length of the sequence: 110 two octets, 1110 three, 11110
        // four. Anything else, such as a continuation octet in first place, gives 0 and ends the
        // check.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // The length is compared with what is left before the continuation octets are read, so a
        // sequence cut off at the end is not read past.
        if (len == 0 || k + len > c.size()) return std::nullopt;
        if (len == 1 && b < 0x20 && b != '\t' && b != '\n' && b != '\r') return std::nullopt;
        if (b == 0x7F) return std::nullopt;
        for (size_t j = 1; j < len; ++j)
            if ((static_cast<unsigned>(c[k + j]) & 0xC0) != 0x80) return std::nullopt;
        k += len;
    }
    s.assign(reinterpret_cast<const char*>(c.data()), c.size());
    return s;
}

// The complete encoding of a structure (an open type's value), written
// through an environment of its own whose write exit collects the octets.
std::string element_hex(zel::Node n) {
    struct Writer {
        zelenv* env = nullptr;
        Writer() {
            if (ZELinitEnvironment(&env) != 0) return;
            // A lambda without captures, as the library takes a plain function pointer; the vector
            // to fill therefore arrives as the user data pointer that each ZELencber call passes
            // along. Returning len reports all octets as written.
            ZELsetUsrWrite([](unsigned char* buf, unsigned len, void* ud) {
                auto* o = static_cast<std::vector<std::byte>*>(ud);
                const auto* b = reinterpret_cast<const std::byte*>(buf);
                o->insert(o->end(), b, b + len);
                return static_cast<int>(len);
            }, env);
        }
        ~Writer() { ZELfreeEnvironment(env); }
    };
    // Created at the first call and shared by all later ones; the output vector is new each time,
    // so results do not mix. It is freed when the program ends.
    static Writer w;
    std::vector<std::byte> out;
    zelstruct* at = n.raw();
    unsigned count = 0;
    // A failed setup or encoding gives an empty string, which value() then prints as ''H and
    // json() as "".
    if (w.env == nullptr || ZELencber(&at, 4096, nullptr, &count, 0, w.env, &out) != 0) return "";
    return hex(out);
}

// ASN.1 has no backslash escapes; a quote inside a string is doubled, so a"b becomes "a""b".
std::string quoted_asn1(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Escapes what JSON does not allow raw inside a string: the quote, the backslash and characters
// below 20 hex. Other octets, UTF-8 sequences among them, pass unchanged.
std::string quoted_json(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        switch (c) {
            case '"': q += "\\\""; break;
            case '\\': q += "\\\\"; break;
            case '\n': q += "\\n"; break;
            case '\r': q += "\\r"; break;
            case '\t': q += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    q += buf;
                } else {
                    q += c;
                }
        }
    }
    return q + "\"";
}

// Dotted for JSON and the structure dump, braces with spaces for value notation, such as { 1 2 840
// }. An identifier that does not decode gives an empty string instead of an exception, so that
// value() and json() can fall back to hex.
std::string oid_text(zel::Node n, bool dotted) {
    try {
        zel::Oid o = n.as_oid();
        if (dotted) return o.str();
        std::string s = "{";
        for (uint64_t a : o.arcs) {
            s += ' ';
            s += std::to_string(a);
        }
        return s + " }";
    } catch (const zel::Error&) {
        return "";
    }
}

// ---------------------------------------------------------------------------
// Value notation
// ---------------------------------------------------------------------------

void value(FILE* out, zel::Node n, int depth);

// Writes the components of a record (named) or of a list, one per line, calling value() for each,
// which calls back here for nested ones. The opening brace is written in front of the first
// component in place of a comma, so a structure without any is noticed only at the end and becomes
// "{ }".
void members(FILE* out, zel::Node n, int depth, bool named) {
    bool any = false;
    for (zel::Node c : n.children()) {
        std::fprintf(out, "%s\n%*s", any ? "," : "{", 2 * (depth + 1), "");
        if (named && !c.name().empty()) std::fprintf(out, "%.*s ", static_cast<int>(c.name().size()), c.name().data());
        value(out, c, depth + 1);
        any = true;
    }
    if (any) std::fprintf(out, "\n%*s}", 2 * depth, "");
    else std::fputs("{ }", out);
}

void value(FILE* out, zel::Node n, int depth) {
    // From here on n is the unwrapped node, so kind, contents and children all come from the same
    // one.
    n = n.unwrap();
    const Kind kind = kind_of(n);
    std::vector<std::byte> c = kind == Kind::choice ? std::vector<std::byte>() : n.bytes();
    // A case that returns has written its value; one that breaks leaves it to the last line, which
    // writes the contents in hex. That is the way for octet strings and reals, and for identifiers
    // or text that do not decode.
    switch (kind) {
        case Kind::integer: std::fputs(c.empty() ? "'0'H" : decimal(c).c_str(), out); return;
        case Kind::boolean: std::fputs(!c.empty() && c[0] != std::byte{0} ? "TRUE" : "FALSE", out); return;
        case Kind::null: std::fputs("NULL", out); return;
        case Kind::oid:
            if (std::string t = oid_text(n, false); !t.empty()) {
                std::fputs(t.c_str(), out);
                return;
            }
            break;
        case Kind::bits:
            // The first contents octet of a BIT STRING counts the unused bits at the end. Hex can
            // show whole octets only, so any count other than zero takes this path: 03 A8 is
            // 10101000 without its last three bits, '10101'B.
            if (!c.empty() && static_cast<unsigned>(c[0]) != 0) {
                // Unused bits: write the bits themselves.
                const unsigned unused = static_cast<unsigned>(c[0]) & 7;
                std::string b;
                for (size_t k = 1; k < c.size(); ++k)
                    for (int bit = 7; bit >= 0; --bit) b += (static_cast<unsigned>(c[k]) >> bit & 1) != 0 ? '1' : '0';
                // The comparison keeps the subtraction from wrapping below zero when the count
                // octet stands alone without data.
                b.resize(b.size() >= unused ? b.size() - unused : 0);
                std::fprintf(out, "'%s'B", b.c_str());
                return;
            }
            std::fprintf(out, "'%s'H", c.empty() ? "" : hex(std::span(c).subspan(1)).c_str());
            return;
        case Kind::text:
            if (auto t = text_of(n, c)) {
                std::fputs(quoted_asn1(*t).c_str(), out);
                return;
            }
            break;
        case Kind::record: members(out, n, depth, true); return;
        case Kind::list: members(out, n, depth, false); return;
        case Kind::choice: {  // the alternative's name, then its value
            // A choice is expected to have its chosen alternative as first child; there is no test
            // for an empty one. The depth stays the same, as the value follows the name on the
            // same line.
            zel::Node alt = *n.children().begin();
            std::fprintf(out, "%.*s ", static_cast<int>(alt.name().size()), alt.name().data());
            value(out, alt, depth);
            return;
        }
        case Kind::octets: case Kind::real: break;
        case Kind::open: {
            // An open type's contents, written as its complete encoding.
            std::fprintf(out, "'%s'H", element_hex(n).c_str());
            return;
        }
    }
    std::fprintf(out, "'%s'H", hex(c).c_str());
}

// ---------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------

void json(std::string& s, zel::Node n) {
    n = n.unwrap();
    const Kind kind = kind_of(n);
    std::vector<std::byte> c = kind == Kind::choice ? std::vector<std::byte>() : n.bytes();
    switch (kind) {
        // Empty contents are caught first, because decimal() would give "0" for them. Numbers are
        // written with all their digits, also beyond 64 bits, so a reader that uses floating point
        // may round them.
        case Kind::integer: s += c.empty() ? "null" : decimal(c); return;
        case Kind::boolean: s += !c.empty() && c[0] != std::byte{0} ? "true" : "false"; return;
        case Kind::null: s += "null"; return;
        case Kind::oid:
            if (std::string t = oid_text(n, true); !t.empty()) {
                s += quoted_json(t);
                return;
            }
            break;
        case Kind::text:
            if (auto t = text_of(n, c)) {
                s += quoted_json(*t);
                return;
            }
            break;
        case Kind::record: {
            s += "{";
            // Counts the names met in this object, as a repeated key would hide a value from many
            // JSON readers. Three components named a become "a", "a#2" and "a#3"; those without a
            // name share the key "?".
            std::map<std::string, int> seen;
            bool first = true;
            for (zel::Node ch : n.children()) {
                std::string key(ch.name());
                if (key.empty()) key = "?";
                if (int k = ++seen[key]; k > 1) key += "#" + std::to_string(k);
                s += (first ? "" : ",") + quoted_json(key) + ":";
                json(s, ch);
                first = false;
            }
            s += "}";
            return;
        }
        case Kind::list: {
            s += "[";
            bool first = true;
            for (zel::Node ch : n.children()) {
                if (!first) s += ",";
                json(s, ch);
                first = false;
            }
            s += "]";
            return;
        }
        case Kind::choice: {
            zel::Node alt = *n.children().begin();
            s += "{" + quoted_json(std::string(alt.name())) + ":";
            json(s, alt);
            s += "}";
            return;
        }
        case Kind::open: s += quoted_json(element_hex(n)); return;
        // Written in hex by the last line. A bit string keeps its leading count octet here, unlike
        // in value notation: 03 A8 gives "03A8".
        case Kind::bits: case Kind::octets: case Kind::real: break;
    }
    s += quoted_json(hex(c));
}

// ---------------------------------------------------------------------------
// Structure
// ---------------------------------------------------------------------------

const char* universal_name(int n) {
    static const char* const names[] = {
        "EOC", "BOOLEAN", "INTEGER", "BIT STRING", "OCTET STRING", "NULL", "OBJECT IDENTIFIER",
        "ObjectDescriptor", "EXTERNAL", "REAL", "ENUMERATED", "EMBEDDED PDV", "UTF8String", "RELATIVE-OID",
        "[UNIVERSAL 14]", "[UNIVERSAL 15]", "SEQUENCE", "SET", "NumericString", "PrintableString", "TeletexString",
        "VideotexString", "IA5String", "UTCTime", "GeneralizedTime", "GraphicString", "VisibleString",
        "GeneralString", "UniversalString", "[UNIVERSAL 29]", "BMPString"};
    static_assert(std::size(names) == kBmpString + 1, "one name per tag number up to BMPString");
    return n >= 0 && n < static_cast<int>(std::size(names)) ? names[n] : nullptr;
}

void structure(FILE* out, zel::Node n, uint64_t offset, int depth) {
    // What the total length has beyond the contents is the identifier and length octets; the clamp
    // keeps the number from going negative.
    const int header = std::max(0, n.total_length() - n.contents_length());
    std::string tag;
    if (n.tag_class() == kUniversalClass && universal_name(n.tag_number()) != nullptr) {
        tag = universal_name(n.tag_number());
    } else {
        static const char* const classes[] = {"", "UNIVERSAL ", "APPLICATION ", "PRIVATE "};
        static_assert(std::size(classes) == kPrivate + 1, "one prefix per BER tag class");
        // The class number is the index of the prefix, and a context-specific tag has none: [0],
        // but [APPLICATION 3].
        tag = "[" + std::string(n.tag_class() <= kPrivate ? classes[n.tag_class()] : "") + std::to_string(n.tag_number()) + "]";
    }
    // An indefinite length shows as the contents' length with "inf".
    int64_t sum = 0;
    for (const zelstruct* c = n.raw()->child; c != nullptr; c = c->next) sum += std::max(0, c->log);
    // The contents' length of an indefinite element includes the two end-of-contents octets, which
    // are no child: with one child of three octets it is 5, which equals 3 + 2, and the line gets
    // an "i".
    const bool indefinite = n.constructed() && n.contents_length() == sum + 2 && n.raw()->child != nullptr;
    std::fprintf(out, "%8llu %2d %6d%s: %*s%s", static_cast<unsigned long long>(offset), header, n.contents_length(),
                 indefinite ? "i" : " ", 2 * depth, "", tag.c_str());
    if (n.constructed()) {
        std::fputs(" {\n", out);
        // Children follow their parent's header and then each other. For a parent at 100 with a
        // header of 2 and a first child of 5 octets in all, the children stand at 102 and 107.
        uint64_t at = offset + static_cast<uint64_t>(header);
        for (zelstruct* c = n.raw()->child; c != nullptr; c = c->next) {
            structure(out, zel::Node(c), at, depth + 1);
            at += static_cast<uint64_t>(std::max(0, c->log));
        }
        // Only a definite length can be overrun. With a length of 5 and children of 8 octets
        // together the note says 3.
        if (!indefinite && sum > n.contents_length())
            std::fprintf(out, "%*s-- the elements inside overrun the length by %lld octets\n", 21 + 2 * (depth + 1), "",
                         static_cast<long long>(sum - n.contents_length()));
        // The columns before the tag take 21 characters (8, 2 and 6 for the numbers, two spaces,
        // the mark and ": "), so the brace lines up under the tag. A change to that format needs a
        // change here.
        std::fprintf(out, "%*s}\n", 21 + 2 * depth, "");
        return;
    }
    std::span<const std::byte> c = n.raw()->contents != nullptr && n.contents_length() > 0
                                       ? std::span<const std::byte>(reinterpret_cast<const std::byte*>(n.raw()->contents), static_cast<size_t>(n.contents_length()))
                                       : std::span<const std::byte>();
    // Limits the hex to 96 digits on a line, with "..." when octets are left out.
    constexpr size_t kShown = 48;
    if (!c.empty()) std::fprintf(out, " %s%s", hex(c.first(std::min(c.size(), kShown))).c_str(), c.size() > kShown ? "..." : "");
    // Tests the entire contents, not only the octets shown in hex, since the text is printed in
    // full. Empty contents do not count as printable.
    bool printable = !c.empty();
    for (std::byte b : c)
        if (static_cast<unsigned>(b) < 0x20 || static_cast<unsigned>(b) > 0x7E) printable = false;
    if (printable && n.tag_number() != kInteger && n.tag_number() != kObjectIdentifier)
        std::fprintf(out, " \"%.*s\"", static_cast<int>(c.size()), reinterpret_cast<const char*>(c.data()));
    else if (n.tag_class() == kUniversalClass && n.tag_number() == kObjectIdentifier)
        std::fprintf(out, " %s", oid_text(n, true).c_str());
    std::fputc('\n', out);
}

}  // namespace

// value() leaves its last line open, because it also writes nested values; the line is ended here.
void print_value(FILE* out, zel::Node root) {
    value(out, root, 0);
    std::fputc('\n', out);
}

// Built up completely before anything is written, so an exception on the way leaves no half line
// of JSON in the output.
void print_json(FILE* out, zel::Node root) {
    std::string s;
    json(s, root);
    s += '\n';
    std::fputs(s.c_str(), out);
}

// Starts at depth 0 with the stream offset of the element, from which the offsets of the nested
// ones are counted up.
void print_structure(FILE* out, zel::Node root, uint64_t base) { structure(out, root, base, 0); }

}  // namespace zeldump
