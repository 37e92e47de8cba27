// zeled.hpp - C++20 interface over the ZELEDLIB runtime.
//
// Header-only: every function is inline and calls only the library's exported
// C functions, so the shared library's export list is untouched and a program
// needs nothing beyond ZELEDLIB to link.
//
//   zel::Environment env;                          // owns the environment and
//   env.load("x509.dat");                          // every module loaded into it
//   zel::Type cert = env.type("CertificateModule.Certificate");
//   zel::Tree tree = zel::decode(der, cert);       // BER, copy mode
//   int64_t v = tree.find("tbsCertificate.version").as_int64();
//   std::vector<std::byte> again = zel::encode(tree);
//
//   zel::Values values;                            // values by component path
//   values.set("items[0].id", 1).set("items[1].id", 2).set("items[1].tags[0]", "x");
//   zel::Tree built = zel::build(type, values);    // through the encode exit
//   zel::ContentsArray items(module);              // or the library's contents
//   items.set(offset, octets); zel::build(type, items);   // array, by offset
//
// Ownership. Environment releases its modules and itself; Tree releases its
// structures (onto its environment's free node list) and the stream buffer an
// in-place tree points into; ContentsArray releases the array, its ContList
// arrays and the value octets it keeps. Node is a view that lives as long as
// its Tree. Stream reads elements one after the other through the read exit.
// The raw C handles stay reachable (Environment::raw, Tree::raw, Node::raw)
// for what this layer does not cover, the exits included.
//
// Errors are exceptions of type zel::Error: the library's result code, its
// text, the C function that gave it, and where it happened (module, type,
// component path, stream offset) as far as known. Failures of this layer
// itself (a path that names nothing, a value of the wrong kind) carry the
// codes of zel::ApiCode, which lie outside the library's range.
//
// Paths name components from the root: "tbsCertificate.serialNumber";
// "[k]" selects the k-th element (from 0) of a SEQUENCE OF or SET OF, or the
// k-th child of any structure: "tbsCertificate.issuer.rdnSequence[0][0].type".
// A CHOICE component is named, then its alternative: "validity.notBefore.
// utcTime" (a value read at "validity.notBefore" is the alternative's). The
// library's trees hold no structure for a CHOICE; the first Tree::root() of
// a typed tree learns those names by walking the type beside the tree.
//
// Threads: an Environment and everything made from it serve one thread at a
// time, as the library's environment does.
#pragma once

#include <zeled.h>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zel {

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// Codes of failures found by this layer rather than by the library.
enum class ApiCode : int {
    not_found = -1001,     // no component at the path, no such module or type
    wrong_type = -1002,    // the value is read or set as a kind its type is not
    out_of_range = -1003,  // an INTEGER that does not fit, an OID arc too large
    bad_value = -1004,     // contents that are no valid value of their type
    unused_value = -1005,  // a value to encode whose path named no component
    bad_path = -1006,      // a path that does not parse
    io = -1007,            // a file that cannot be read
};

namespace detail {

struct CodeText {
    int code;
    const char* text;
};

inline const char* find_text(std::span<const CodeText> table, int code) {
    for (const CodeText& e : table)
        if (e.code == code) return e.text;
    return nullptr;
}

inline constexpr CodeText kLoad[] = {
    {ZEL_LOAD_DUPLICATE, "a module of the same name is already loaded"},
    {ZEL_LOAD_OPEN, "the module file cannot be opened"},
    {ZEL_LOAD_VERSION, "the first line of the module file is not the version line"},
    {ZEL_LOAD_NOMEM, "memory exhausted"},
    {ZEL_LOAD_TRUNCATED, "the module file ends inside an item"},
    {ZEL_LOAD_OVERSIZE, "a metatable size is out of range"},
    {ZEL_LOAD_SYMTAB, "the symbol table does not end with a NUL octet"},
    {ZEL_LOAD_NAME, "a name lies outside the symbol table"},
    {ZEL_LOAD_RECORD, "a metatable record is unknown or runs past the end"},
    {ZEL_LOAD_REFERENCE, "a reference does not point at a record"},
    {ZEL_LOAD_INDEX, "an index or export entry does not designate a head record"},
    {ZEL_LOAD_BADMODULE, "the module definition is incomplete"},
};
inline constexpr CodeText kEncode[] = {
    {ZEL_ENCODE_ABSENT, "the value is absent: nothing to encode"},
    {ZEL_ENCODE_TAGGED_OPEN, "an implicit tag on a CHOICE or ANY (explicit default tagging)"},
    {ZEL_ENCODE_MISPLACED, "a record that may not stand here, or a type without a form for this encoding"},
    {ZEL_ENCODE_UNRESOLVED, "an imported type whose import is unresolved"},
    {ZEL_ENCODE_FIXED_LENGTH, "a ZELFLEN length differs from the contents length"},
    {ZEL_ENCODE_MODE, "unknown encoding mode"},
    {ZEL_ENCODE_LENGTH_UNKNOWN, "the contents length is unknown where the ZELD prefix needs it"},
    {ZEL_ENCODE_LENGTH_WIDTH, "a ZELLENGTH value above 4"},
    {ZEL_ENCODE_FIELD_NARROW, "the length field is too narrow for the contents length"},
    {ZEL_ENCODE_UNIQUE_WIDTH, "a ZELUNIQUE identifier longer than 4 octets"},
    {ZEL_ENCODE_SEGMENT_SIZE, "a segment length that needs more than 2 octets"},
    {ZEL_ENCODE_COUNT, "a negative SEQUENCE OF or SET OF count"},
    {ZEL_ENCODE_MANDATORY, "a mandatory component is absent"},
    {ZEL_ENCODE_NOMEM, "memory exhausted"},
    {ZEL_ENCODE_EXIT, "the encode exit failed"},
    {ZEL_ENCODE_TOO_DEEP, "the type nests too deeply"},
};
inline constexpr CodeText kDecode[] = {
    {ZEL_DECODE_NOT_THIS_TYPE, "the element is not of this type"},
    {ZEL_DECODE_MISMATCH, "wrong form or length, a missing mandatory component, or elements left over"},
    {ZEL_DECODE_MISPLACED, "an explicit tag wraps nothing, or a record without decoding behaviour"},
    {ZEL_DECODE_UNRESOLVED, "an imported type whose import is unresolved"},
    {ZEL_DECODE_EXIT, "the decode exit failed"},
    {ZEL_DECODE_CONSTRAINT, "a value breaks its subtype constraint"},
    {ZEL_DECODE_TOO_DEEP, "the type nests too deeply"},
};
inline constexpr CodeText kEncber[] = {
    {ZEL_ENCBER_NOMEM, "memory exhausted"},
    {ZEL_ENCBER_WRITE, "the write exit wrote fewer octets than it was given"},
    {ZEL_ENCBER_CONTENT_EXIT, "a content user exit failed"},
    {ZEL_ENCBER_CONTENTS, "contents missing or ended too early"},
    {ZEL_ENCBER_LENGTH, "a negative contents length, or a structure of unknown form"},
    {ZEL_ENCBER_LENGTH_UNKNOWN, "a length that the indefinite form cannot carry"},
    {ZEL_ENCBER_SMALL_BUFFER, "buffer size below 150"},
    {ZEL_ENCBER_BAD_CLASS, "a ZELD tag class has no BER form"},
    {ZEL_ENCBER_TOO_DEEP, "the tree nests too deeply"},
};
inline constexpr CodeText kDecber[] = {
    {ZEL_DECBER_SHORT, "the stream ends inside the element, or a primitive element has indefinite length"},
    {ZEL_DECBER_NOMEM, "memory exhausted"},
    {ZEL_DECBER_READ, "the stream ended: the read exit gave no more octets"},
    {ZEL_DECBER_SMALL_BUFFER, "buffer size below 150"},
    {ZEL_DECBER_TOO_DEEP, "the element nests too deeply"},
    {ZEL_DECBER_MALFORMED, "a tag number or length out of range, or an element that overruns its parent"},
};
inline constexpr CodeText kEnczeld[] = {
    {ZEL_ENCZELD_PREFIX, "a prefix longer than 8 octets, or a structure of unknown form"},
    {ZEL_ENCZELD_SMALL_BUFFER, "buffer size below 9"},
    {ZEL_ENCZELD_WRITE, "the write exit wrote fewer octets than it was given"},
    {ZEL_ENCZELD_BAD_CLASS, "a tag class without a ZELD layout"},
    {ZEL_ENCZELD_FIXED_LENGTH, "a ZELFLEN element whose length differs from its fixed length"},
    {ZEL_ENCZELD_NOMEM, "memory exhausted"},
    {ZEL_ENCZELD_FIELD_NARROW, "a length that does not fit its field"},
    {ZEL_ENCZELD_LENGTH_WIDTH, "a ZELLENGTH width outside 1 to 4"},
    {ZEL_ENCZELD_LENGTH, "a negative length of an unsegmented ZELSEGISS element"},
    {ZEL_ENCZELD_SEGMENT_SIZE, "a ZELSEGISS segment size below 8"},
    {ZEL_ENCZELD_CONTENTS, "contents missing or shorter than their length"},
    {ZEL_ENCZELD_CONTENT_EXIT, "a content user exit failed"},
    {ZEL_ENCZELD_NESTED_SEGMENTS, "a segmented element inside an element with a length field"},
    {ZEL_ENCZELD_TOO_DEEP, "the tree nests too deeply"},
};
inline constexpr CodeText kDeczeld[] = {
    {ZEL_DECZELD_TAGGED_CHOICE, "a CHOICE with an implicit tag (explicit default tagging)"},
    {ZEL_DECZELD_MISPLACED, "a record or tag class the decoder does not handle"},
    {ZEL_DECZELD_UNRESOLVED, "an imported type whose import is unresolved"},
    {ZEL_DECZELD_END, "the stream ends inside the element"},
    {ZEL_DECZELD_IDENTIFIER, "wrong identifier"},
    {ZEL_DECZELD_UNIQUE, "wrong identifier of a ZELUNIQUE element"},
    {ZEL_DECZELD_LENGTH, "a length that does not match"},
    {ZEL_DECZELD_NOMEM, "memory exhausted"},
    {ZEL_DECZELD_SEGLL, "wrong identifier of a ZELSEGLL element"},
    {ZEL_DECZELD_SEGMENT_ORDER, "a ZELSEGISS segment out of sequence"},
    {ZEL_DECZELD_SEGMENT_ID, "wrong identifier in a ZELSEGISS segment"},
    {ZEL_DECZELD_PAST_SEGMENTS, "contents continue past the last segment"},
    {ZEL_DECZELD_MANDATORY, "a mandatory component is missing"},
    {ZEL_DECZELD_SMALL_BUFFER, "buffer size below 300"},
    {ZEL_DECZELD_EXIT, "the decode exit failed"},
    {ZEL_DECZELD_CONSTRAINT, "a value breaks its subtype constraint"},
    {ZEL_DECZELD_TOO_DEEP, "the type nests too deeply"},
};
inline constexpr CodeText kApi[] = {
    {static_cast<int>(ApiCode::not_found), "no such component, module or type"},
    {static_cast<int>(ApiCode::wrong_type), "the value is not of this kind"},
    {static_cast<int>(ApiCode::out_of_range), "the value does not fit"},
    {static_cast<int>(ApiCode::bad_value), "the contents are no valid value of the type"},
    {static_cast<int>(ApiCode::unused_value), "a value whose path names no component of the type"},
    {static_cast<int>(ApiCode::bad_path), "the path does not parse"},
    {static_cast<int>(ApiCode::io), "the file cannot be read"},
};

}  // namespace detail

// The words for result `code` of the library function `function` (or of this
// layer, for ApiCode values). Unknown pairs give "result code N".
inline std::string result_text(std::string_view function, int code) {
    using namespace detail;
    if (code == 0) return "success";  // (every function's)
    const char* t = nullptr;
    // This layer's codes lie below every code of the library.
    if (code <= static_cast<int>(ApiCode::not_found)) t = find_text(kApi, code);
    else if (function == "ZELreaddatfile" || function == "ZELaddmodule") t = find_text(kLoad, code);
    else if (function == "ZELencode") t = find_text(kEncode, code);
    else if (function == "ZELdecode") t = find_text(kDecode, code);
    else if (function == "ZELencber") t = find_text(kEncber, code);
    else if (function == "ZELdecber") t = find_text(kDecber, code);
    else if (function == "ZELenczeld") t = find_text(kEnczeld, code);
    else if (function == "ZELdeczeld") t = find_text(kDeczeld, code);
    else if (function == "ZELresolveallimports" && code == ZEL_RESOLVE_UNRESOLVED) t = "imports stay unresolved";
    else if (function == "ZELfindtype" && code == ZEL_FIND_ABSENT) t = "no type of that name";
    else if (function == "ZELunloadmodule" && code == ZEL_UNLOAD_NOT_LISTED) t = "the module is not in the list";
    else if ((function == "ZELinitEnvironment" && code == ZEL_ENV_NOMEM) ||
             (code == ZEL_TREE_NOMEM && (function == "ZELnewzel" || function.starts_with("ZELallocate"))))
        t = "memory exhausted";
    return t != nullptr ? t : "result code " + std::to_string(code);
}

// Where a failure happened, as far as known.
struct Where {
    std::string module;             // module of the type
    std::string type;               // type being decoded or encoded
    std::string path;               // component path within the value
    std::optional<uint64_t> offset; // octet offset in the stream
};

class Error : public std::runtime_error {
 public:
    Error(int code, std::string function, Where where = {}, std::string detail = {})
        : std::runtime_error(format(code, function, where, detail)),
          code_(code), function_(std::move(function)), where_(std::move(where)), detail_(std::move(detail)) {}
    Error(ApiCode code, std::string function, Where where = {}, std::string detail = {})
        : Error(static_cast<int>(code), std::move(function), std::move(where), std::move(detail)) {}

    int code() const noexcept { return code_; }
    const std::string& function() const noexcept { return function_; }
    std::string text() const { return result_text(function_, code_); }
    const Where& where() const noexcept { return where_; }
    const std::string& detail() const noexcept { return detail_; }

 private:
    // "ZELdecode: -1: wrong form ... (type M.T, path a.b, offset 12): detail"
    static std::string format(int code, const std::string& function, const Where& w, const std::string& detail) {
        std::string s = function + ": " + std::to_string(code) + ": " + result_text(function, code);
        std::string at;
        auto add = [&](const std::string& part) { at += (at.empty() ? "" : ", ") + part; };
        if (!w.type.empty()) add("type " + (w.module.empty() ? w.type : w.module + "." + w.type));
        if (!w.path.empty()) add("path " + w.path);
        if (w.offset) add("offset " + std::to_string(*w.offset));
        if (!at.empty()) s += " (" + at + ")";
        if (!detail.empty()) s += ": " + detail;
        return s;
    }

    int code_;
    std::string function_;
    Where where_;
    std::string detail_;
};

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

// A BIT STRING: the octets and the number of unused bits in the last one.
struct BitString {
    std::vector<std::byte> bytes;
    unsigned unused = 0;
    bool operator==(const BitString&) const = default;
};

// An OBJECT IDENTIFIER as its arcs.
struct Oid {
    std::vector<uint64_t> arcs;
    bool operator==(const Oid&) const = default;
    std::string str() const {
        std::string s;
        for (uint64_t a : arcs) {
            if (!s.empty()) s += '.';
            s += std::to_string(a);
        }
        return s;
    }
};

enum class Mode {
    ber,           // BER stream, tree with its own copies of the contents
    ber_in_place,  // BER stream, contents point into the stream buffer the tree keeps
    zeld,          // ZELD stream (needs the type while reading)
};

class Tree;
class Environment;

namespace detail {

inline const unsigned char* uc(const std::byte* p) { return reinterpret_cast<const unsigned char*>(p); }

// Minimal two's complement contents of v (1 to 8 octets).
inline std::vector<unsigned char> integer_contents(int64_t v) {
    std::vector<unsigned char> out;
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(static_cast<uint64_t>(v) >> shift));
    size_t drop = 0;
    while (drop + 1 < out.size() &&
           ((out[drop] == 0x00 && (out[drop + 1] & 0x80) == 0) || (out[drop] == 0xFF && (out[drop + 1] & 0x80) != 0)))
        ++drop;
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(drop));
    return out;
}

// OBJECT IDENTIFIER contents of `arcs`; false when there are fewer than two
// or the first two do not combine (first above 2, second above 39 under 0 or 1).
inline bool oid_contents(const std::vector<uint64_t>& arcs, std::vector<unsigned char>& out) {
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] > 39)) return false;
    if (arcs[1] > UINT64_MAX - 80) return false;
    auto put = [&](uint64_t sub) {
        unsigned char groups[10];
        int n = 0;
        do {
            groups[n++] = static_cast<unsigned char>(sub & 0x7F);
            sub >>= 7;
        } while (sub != 0);
        while (n-- > 0) out.push_back(static_cast<unsigned char>(groups[n] | (n > 0 ? 0x80 : 0)));
    };
    put(arcs[0] * 40 + arcs[1]);
    for (size_t k = 2; k < arcs.size(); ++k) put(arcs[k]);
    return true;
}

// Read exit over memory.
struct MemorySource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};
inline int read_memory(unsigned char* buf, unsigned int max, void* ud) {
    auto* s = static_cast<MemorySource*>(ud);
    size_t n = std::min<size_t>(max, s->size - s->pos);
    if (n > 0) std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}
// Write exit into a vector.
inline int write_vector(unsigned char* buf, unsigned int len, void* ud) {
    auto* out = static_cast<std::vector<std::byte>*>(ud);
    const auto* b = reinterpret_cast<const std::byte*>(buf);
    out->insert(out->end(), b, b + len);
    return static_cast<int>(len);
}

// Sets one of the environment's exits for the lifetime of the guard.
template <class Fn, Fn (*Set)(Fn, zelenv*), Fn zelenv::*Field>
class ExitGuard {
 public:
    ExitGuard(zelenv* env, Fn fn) : env_(env), saved_(env->*Field) { Set(fn, env); }
    ~ExitGuard() { Set(saved_, env_); }
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;

 private:
    zelenv* env_;
    Fn saved_;
};
using ReadGuard = ExitGuard<zelreadexit, ZELsetUsrRead, &zelenv::readexit>;
using WriteGuard = ExitGuard<zelwriteexit, ZELsetUsrWrite, &zelenv::writeexit>;
using EncodeGuard = ExitGuard<zelencexit, ZELsetUsrEnc, &zelenv::encexit>;
using DecodeGuard = ExitGuard<zeldecexit, ZELsetUsrDec, &zelenv::decexit>;

inline std::string text_or_empty(const char* s) { return s != nullptr ? s : ""; }

// For each structure that stands for one or more CHOICE components (the
// decoders name it after the chosen alternative), the components' names,
// outermost first.
using ChoiceNames = std::unordered_map<const zelstruct*, std::vector<std::string>>;

}  // namespace detail

// ---------------------------------------------------------------------------
// Node: a view of one structure of a tree
// ---------------------------------------------------------------------------

class Node {
 public:
    Node() = default;
    explicit Node(zelstruct* z, const detail::ChoiceNames* names = nullptr, size_t level = 0)
        : z_(z), names_(names), level_(level) {}

    explicit operator bool() const noexcept { return z_ != nullptr; }
    zelstruct* raw() const noexcept { return z_; }

    // Component or type name, empty when the structure was not matched to a
    // type. A CHOICE component shows its own name; its one child is the
    // chosen alternative (the same structure, under the alternative's name).
    std::string_view name() const {
        const std::vector<std::string>& c = choices();
        if (level_ < c.size()) return c[level_];
        return z_->typname != nullptr ? z_->typname : "";
    }
    bool is_choice() const { return level_ < choices().size(); }
    std::string_view module_name() const { return z_->modname != nullptr ? z_->modname : ""; }
    int basetype() const { return is_choice() ? ZEL_BT_CHOICE : z_->basetype; }
    std::string_view basetype_name() const { return ZELtypestr(basetype()); }
    int tag_class() const noexcept { return z_->tagclass; }
    int tag_number() const noexcept { return z_->tagnum; }
    bool constructed() const noexcept { return z_->form == 1; }
    // Contents length and total length (prefix included), -1 when unknown.
    int contents_length() const noexcept { return z_->loc; }
    int total_length() const noexcept { return z_->log; }
    Node parent() const {
        if (level_ > 0) return Node(z_, names_, level_ - 1);
        zelstruct* p = z_->parent;
        while (p != nullptr && p->parent != nullptr && wraps(p->parent, p)) p = p->parent;
        return p == nullptr ? Node() : Node(p, names_, choices_of(names_, p).size());
    }

    class iterator {
     public:
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        iterator() = default;
        iterator(zelstruct* z, const detail::ChoiceNames* names, size_t level, bool single)
            : z_(z), names_(names), level_(level), single_(single) {}
        Node operator*() const { return Node(z_, names_, level_); }
        iterator& operator++() {
            z_ = single_ ? nullptr : z_->next;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const { return z_ == o.z_; }

     private:
        zelstruct* z_ = nullptr;
        const detail::ChoiceNames* names_ = nullptr;
        size_t level_ = 0;
        bool single_ = false;
    };
    struct Children {
        iterator first;
        iterator begin() const { return first; }
        iterator end() const { return iterator(); }
    };
    // Children of the value: an explicit tag's wrapper is looked through; a
    // CHOICE component has its alternative as its one child.
    Children children() const {
        if (is_choice()) return Children{iterator(z_, names_, level_ + 1, true)};
        return Children{iterator(unwrapped()->child, names_, 0, false)};
    }

    // The value inside explicit tags: a wrapper is a constructed structure
    // whose only child carries its name and base type.
    Node unwrap() const { return is_choice() ? *this : Node(unwrapped(), names_, level_); }

    // The child named `name`, or an empty Node. A child that stands for a
    // CHOICE component is also found by its alternative's name.
    Node child(std::string_view name) const {
        for (Node c : children())
            if (c.name() == name) return c;
        for (Node c : children())
            if (c.raw()->typname != nullptr && name == c.raw()->typname)
                return Node(c.z_, names_, choices_of(names_, c.z_).size());
        return Node();
    }
    // The k-th child (from 0), or an empty Node.
    Node child(size_t k) const {
        for (Node c : children())
            if (k-- == 0) return c;
        return Node();
    }

    // The structure at `path` below this one, or an empty Node; throws for a
    // path that does not parse.
    Node try_find(std::string_view path) const {
        Node at = *this;
        size_t i = 0;
        while (at && i < path.size()) {
            if (path[i] == '.') {
                if (i == 0 || i + 1 == path.size()) throw Error(ApiCode::bad_path, "zel::Node::find", {{}, {}, std::string(path), {}});
                ++i;
            }
            if (path[i] == '[') {
                size_t close = path.find(']', i);
                if (close == std::string_view::npos || close == i + 1) throw Error(ApiCode::bad_path, "zel::Node::find", {{}, {}, std::string(path), {}});
                size_t k = 0;
                for (size_t j = i + 1; j < close; ++j) {
                    if (path[j] < '0' || path[j] > '9') throw Error(ApiCode::bad_path, "zel::Node::find", {{}, {}, std::string(path), {}});
                    k = k * 10 + static_cast<size_t>(path[j] - '0');
                }
                at = at.child(k);
                i = close + 1;
            } else {
                size_t end = path.find_first_of(".[", i);
                if (end == std::string_view::npos) end = path.size();
                if (end == i) throw Error(ApiCode::bad_path, "zel::Node::find", {{}, {}, std::string(path), {}});
                at = at.child(path.substr(i, end - i));
                i = end;
            }
        }
        return at;
    }
    // The structure at `path`; throws Error(not_found) when there is none.
    Node find(std::string_view path) const {
        Node n = try_find(path);
        if (!n) throw Error(ApiCode::not_found, "zel::Node::find", {std::string(module_name()), std::string(name()), std::string(path), {}});
        return n;
    }

    // Path of names from the root to this structure; "[k]" for a structure
    // without a name and for the elements of a SEQUENCE OF or SET OF.
    std::string path() const {
        std::vector<std::string> steps;
        for (Node n = *this; n.z_ != nullptr; n = n.parent()) {
            const zelstruct* z = n.z_;
            const zelstruct* p = z->parent;
            while (p != nullptr && p->parent != nullptr && wraps(p->parent, p)) p = p->parent;
            if (p == nullptr && n.level_ == 0) break;  // the root
            // A list gets its base type when its match ends; one still being
            // matched (a failure inside it) is a named constructed structure
            // without a base type, which no other type leaves behind.
            const bool list = p != nullptr && (p->basetype == ZEL_BT_SEQUENCE_OF || p->basetype == ZEL_BT_SET_OF ||
                                               (p->basetype == ZEL_BT_UNKNOWN && p->form == 1 && p->typname != nullptr &&
                                                z->typname != nullptr));
            if (n.level_ == 0 && (list || (z->typname == nullptr && n.choices().empty()))) {
                size_t k = 0;
                for (const zelstruct* s = p->child; s != nullptr && s != z; s = s->next) ++k;
                // Appended piece by piece: gcc 12 misreads "literal" + string
                // under -O3 as an overlapping copy (-Wrestrict).
                std::string step(1, '[');
                step += std::to_string(k);
                step += ']';
                steps.push_back(std::move(step));
            } else {
                std::string step(1, '.');
                step += n.name();
                steps.push_back(std::move(step));
            }
        }
        std::string out;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) out += *it;
        if (!out.empty() && out[0] == '.') out.erase(0, 1);
        return out;
    }

    // Offset of the element's first octet from the start of the root's
    // element, worked out from the lengths (BER trees).
    uint64_t stream_offset() const {
        if (z_->parent == nullptr) return 0;
        const zelstruct* p = z_->parent;
        uint64_t off = Node(const_cast<zelstruct*>(p)).stream_offset() + static_cast<uint64_t>(std::max(0, p->log - p->loc));
        for (const zelstruct* s = p->child; s != nullptr && s != z_; s = s->next) off += static_cast<uint64_t>(std::max(0, s->log));
        return off;
    }

    // Contents octets of a primitive structure (empty for a value kept in
    // pieces: use bytes()).
    std::span<const std::byte> contents() const {
        const zelstruct* z = unwrapped();
        if (z->contents == nullptr || z->loc <= 0) return {};
        return {reinterpret_cast<const std::byte*>(z->contents), static_cast<size_t>(z->loc)};
    }
    // The value's octets: the contents, the pieces a ZELD decoder kept, or
    // the segments of a constructed string, joined.
    std::vector<std::byte> bytes() const {
        std::vector<std::byte> out;
        append_bytes(unwrapped(), out);
        return out;
    }

    // INTEGER or ENUMERATED as a 64-bit number.
    int64_t as_int64() const {
        expect({ZEL_BT_INTEGER, ZEL_BT_ENUMERATED}, "zel::Node::as_int64");
        std::span<const std::byte> c = primitive("zel::Node::as_int64");
        if (c.empty()) fail(ApiCode::bad_value, "zel::Node::as_int64", "INTEGER without contents");
        size_t skip = 0;
        auto at = [&](size_t k) { return static_cast<unsigned>(c[k]); };
        while (skip + 1 < c.size() &&
               ((at(skip) == 0x00 && (at(skip + 1) & 0x80) == 0) || (at(skip) == 0xFF && (at(skip + 1) & 0x80) != 0)))
            ++skip;
        if (c.size() - skip > 8) fail(ApiCode::out_of_range, "zel::Node::as_int64", std::to_string(c.size()) + "-octet INTEGER");
        uint64_t v = (at(skip) & 0x80) != 0 ? UINT64_MAX : 0;
        for (size_t k = skip; k < c.size(); ++k) v = (v << 8) | at(k);
        return static_cast<int64_t>(v);
    }
    bool as_bool() const {
        expect({ZEL_BT_BOOLEAN}, "zel::Node::as_bool");
        std::span<const std::byte> c = primitive("zel::Node::as_bool");
        if (c.size() != 1) fail(ApiCode::bad_value, "zel::Node::as_bool", "BOOLEAN of " + std::to_string(c.size()) + " octets");
        return c[0] != std::byte{0};
    }
    // Character string or OCTET STRING contents as text (primitive only).
    std::string_view as_string() const {
        expect({ZEL_BT_STRING, ZEL_BT_OCTET_STRING}, "zel::Node::as_string");
        std::span<const std::byte> c = primitive("zel::Node::as_string");
        return {reinterpret_cast<const char*>(c.data()), c.size()};
    }
    Oid as_oid() const {
        expect({ZEL_BT_OBJECT_IDENTIFIER}, "zel::Node::as_oid");
        std::span<const std::byte> c = primitive("zel::Node::as_oid");
        Oid oid;
        uint64_t sub = 0;
        size_t groups = 0;
        for (size_t k = 0; k < c.size(); ++k) {
            const unsigned o = static_cast<unsigned>(c[k]);
            if (sub > (UINT64_MAX >> 7)) fail(ApiCode::out_of_range, "zel::Node::as_oid", "arc beyond 64 bits");
            sub = (sub << 7) | (o & 0x7F);
            ++groups;
            if ((o & 0x80) != 0) continue;
            if (oid.arcs.empty()) {
                const uint64_t first = sub < 80 ? sub / 40 : 2;
                oid.arcs.push_back(first);
                oid.arcs.push_back(sub - 40 * first);
            } else {
                oid.arcs.push_back(sub);
            }
            sub = 0;
            groups = 0;
        }
        if (groups != 0 || oid.arcs.empty()) fail(ApiCode::bad_value, "zel::Node::as_oid", "OBJECT IDENTIFIER ends inside an arc");
        return oid;
    }
    BitString as_bit_string() const {
        expect({ZEL_BT_BIT_STRING}, "zel::Node::as_bit_string");
        std::span<const std::byte> c = primitive("zel::Node::as_bit_string");
        if (c.empty() || static_cast<unsigned>(c[0]) > 7 || (c.size() == 1 && c[0] != std::byte{0}))
            fail(ApiCode::bad_value, "zel::Node::as_bit_string", "bad unused-bits octet");
        return BitString{{c.begin() + 1, c.end()}, static_cast<unsigned>(c[0])};
    }

 private:
    static const std::vector<std::string>& choices_of(const detail::ChoiceNames* names, const zelstruct* z) {
        static const std::vector<std::string> none;
        if (names == nullptr) return none;
        auto it = names->find(z);
        return it == names->end() ? none : it->second;
    }
    const std::vector<std::string>& choices() const { return choices_of(names_, z_); }
    static bool wraps(const zelstruct* outer, const zelstruct* inner) {
        return outer->form == 1 && outer->child == inner && inner->next == nullptr && outer->basetype == inner->basetype &&
               outer->typname != nullptr && inner->typname != nullptr && std::strcmp(outer->typname, inner->typname) == 0;
    }
    zelstruct* unwrapped() const {
        zelstruct* z = z_;
        while (z->child != nullptr && wraps(z, z->child)) z = z->child;
        return z;
    }
    static void append_bytes(const zelstruct* z, std::vector<std::byte>& out) {
        if (z->form == 1) {
            for (const zelstruct* c = z->child; c != nullptr; c = c->next) append_bytes(c, out);
            return;
        }
        if (z->contents != nullptr && z->loc > 0) {
            const auto* b = reinterpret_cast<const std::byte*>(z->contents);
            out.insert(out.end(), b, b + z->loc);
        }
        for (const zelsegment* s = z->segments; s != nullptr; s = s->segnext) {
            const auto* b = reinterpret_cast<const std::byte*>(s->segdata);
            if (b != nullptr && s->seglen > 0) out.insert(out.end(), b, b + s->seglen);
        }
    }
    [[noreturn]] void fail(ApiCode code, const char* function, std::string detail) const {
        throw Error(code, function, {std::string(module_name()), {}, path(), {}}, std::move(detail));
    }
    // Structures not matched to a type (base type 0) may be read as any kind.
    void expect(std::initializer_list<int> types, const char* function) const {
        if (z_->basetype == ZEL_BT_UNKNOWN) return;
        for (int t : types)
            if (z_->basetype == t) return;
        fail(ApiCode::wrong_type, function, std::string("the element is ") + ZELtypestr(z_->basetype));
    }
    std::span<const std::byte> primitive(const char* function) const {
        const zelstruct* z = unwrapped();
        if (z->form != 0 || z->segments != nullptr) fail(ApiCode::wrong_type, function, "the value is kept in pieces: use bytes()");
        return contents();
    }

    zelstruct* z_ = nullptr;
    const detail::ChoiceNames* names_ = nullptr;
    size_t level_ = 0;
};

// ---------------------------------------------------------------------------
// Environment, modules and types
// ---------------------------------------------------------------------------

// A loaded module (a view; its Environment owns it).
class Module {
 public:
    Module() = default;
    Module(Environment* env, moddef* def) : env_(env), def_(def) {}
    moddef* raw() const noexcept { return def_; }
    std::string_view name() const { return def_->modname; }
    Environment& environment() const { return *env_; }
    inline class Type type(std::string_view name) const;
    explicit operator bool() const noexcept { return def_ != nullptr; }

 private:
    Environment* env_ = nullptr;
    moddef* def_ = nullptr;
};

// A type of a loaded module: module definition and head-record offset.
class Type {
 public:
    Type() = default;
    Type(Environment* env, moddef* module, unsigned short offset, std::string name)
        : env_(env), module_(module), offset_(offset), name_(std::move(name)) {}
    Environment& environment() const { return *env_; }
    moddef* module() const noexcept { return module_; }
    unsigned short offset() const noexcept { return offset_; }
    const std::string& name() const noexcept { return name_; }
    std::string_view module_name() const { return module_->modname; }
    Where where(std::string path = {}, std::optional<uint64_t> offset = {}) const {
        return Where{std::string(module_name()), name_, std::move(path), offset};
    }

 private:
    Environment* env_ = nullptr;
    moddef* module_ = nullptr;
    unsigned short offset_ = 0;
    std::string name_;
};

class Environment {
 public:
    Environment() {
        if (int rc = ZELinitEnvironment(&env_); rc != 0) throw Error(rc, "ZELinitEnvironment");
    }
    // Unloads every module of the list (most recent first), then releases
    // the environment with the structures of its free node list.
    ~Environment() {
        while (env_->modules != nullptr) ZELunloadmodule(env_->modules, &env_->modules);
        ZELfreeEnvironment(env_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    zelenv* raw() const noexcept { return env_; }

    // Loads every module of a module file and resolves the imports of all
    // modules; returns the modules the file added. Imports that stay
    // unresolved are not an error here (a later file may supply them).
    std::vector<Module> load(const std::string& path) {
        moddef* before = env_->modules;
        if (int rc = ZELreaddatfile(path.c_str(), &env_->modules); rc != 0) throw Error(rc, "ZELreaddatfile", {}, path);
        ZELresolveallimports(&env_->modules);
        std::vector<Module> added;
        for (moddef* m = env_->modules; m != nullptr && m != before; m = m->next) added.emplace_back(this, m);
        return added;
    }
    // Adds a module definition the application holds itself (compiled-in
    // data); unloading it releases nothing of it.
    Module add(moddef& def) {
        if (int rc = ZELaddmodule(&def, &env_->modules); rc != 0) throw Error(rc, "ZELaddmodule", {}, def.modname != nullptr ? def.modname : "");
        ZELresolveallimports(&env_->modules);
        return Module(this, &def);
    }
    // Throws when an import of any module is unresolved.
    void require_resolved() {
        if (int rc = ZELresolveallimports(&env_->modules); rc != 0) throw Error(rc, "ZELresolveallimports");
    }
    void unload(Module m) {
        if (int rc = ZELunloadmodule(m.raw(), &env_->modules); rc != 0) throw Error(rc, "ZELunloadmodule");
        ZELresolveallimports(&env_->modules);
    }

    std::vector<Module> modules() {
        std::vector<Module> out;
        for (moddef* m = env_->modules; m != nullptr; m = m->next) out.emplace_back(this, m);
        return out;
    }
    Module module(std::string_view name) {
        moddef* m = ZELfindmodule(std::string(name).c_str(), &env_->modules);
        if (m == nullptr) throw Error(ApiCode::not_found, "ZELfindmodule", {std::string(name), {}, {}, {}});
        return Module(this, m);
    }
    // "Module.Type", or a bare type name looked up in every module.
    Type type(std::string_view qualified) {
        // Module references hold letters, digits and hyphens: the last dot
        // ends the module name.
        size_t dot = qualified.rfind('.');
        if (dot != std::string_view::npos) return module(qualified.substr(0, dot)).type(qualified.substr(dot + 1));
        for (Module m : modules()) {
            unsigned short off = 0;
            if (ZELfindtype(m.raw(), std::string(qualified).c_str(), &off) == 0) return Type(this, m.raw(), off, std::string(qualified));
        }
        throw Error(ApiCode::not_found, "ZELfindtype", {{}, std::string(qualified), {}, {}});
    }

 private:
    zelenv* env_ = nullptr;
};

inline Type Module::type(std::string_view name) const {
    unsigned short off = 0;
    const std::string n(name);
    if (int rc = ZELfindtype(def_, n.c_str(), &off); rc != 0) throw Error(rc, "ZELfindtype", {std::string(this->name()), n, {}, {}});
    return Type(env_, def_, off, n);
}

// ---------------------------------------------------------------------------
// Open elements of a ZELencode walk, as its encode exit sees them
// ---------------------------------------------------------------------------

namespace detail {

// The encode exit is called for every element in the order of the type,
// with the element's name and its position record, but not when an element
// ends. An element is done once its structure hangs in its parent's (the
// encoder links it when its handler returns). A CHOICE makes no structure:
// its alternatives come at its position until one of them is encoded. A
// CHOICE none of whose alternatives is encoded cannot be told from an
// OPTIONAL element that follows it at the same position; the builder opens
// a CHOICE only when it has values for it.
struct OpenElements {
    enum class Frame { named, list, wrapper, choice };
    struct Open {
        Frame kind = Frame::named;
        zelstruct* zel = nullptr;  // made for the element; null for a CHOICE
        const zelencpos* pos = nullptr;
        std::string path;                 // builder: the element's path
        const zelstruct* match = nullptr; // naming walk: the decoded structure
        const zelstruct* next = nullptr;  // naming walk: its first unused child
        std::vector<const zelstruct*> taken; // naming walk: children used out of order (SET)
        size_t owner = SIZE_MAX;          // naming walk (CHOICE): the frame whose children it takes from
        std::vector<std::string> choices; // naming walk: CHOICE names in force
        bool selected = false;            // CHOICE: an alternative was encoded
        bool ordered = false;             // naming walk: alternatives in a list
    };
    std::vector<Open> open;

    static Open frame(Frame kind, zelstruct* zel, const zelencpos* pos) {
        Open o;
        o.kind = kind;
        o.zel = zel;
        o.pos = pos;
        return o;
    }
    // Closes what is done; returns the element the call at `pos` is in. The
    // alternatives of a CHOICE are all tried as optional elements, so a
    // mandatory element at the CHOICE's position follows it.
    Open* enter(const zelenccontext& ctx, const zelencpos* pos) {
        while (!open.empty()) {
            const Open& o = open.back();
            if (o.kind == Frame::choice ? (o.pos == pos && !o.selected && ctx.optional != 0) : o.zel->parent == nullptr)
                break;
            open.pop_back();
        }
        return open.empty() ? nullptr : &open.back();
    }
    static Frame kind_of(int basetype) {
        return basetype == ZEL_BT_SEQUENCE_OF || basetype == ZEL_BT_SET_OF ? Frame::list
               : basetype == ZEL_BT_SEQUENCE || basetype == ZEL_BT_SET  ? Frame::named
                                                                        : Frame::wrapper;
    }
};

// Walks a type beside a tree decoded from it (ZELencode with an exit that
// makes a placeholder for every element the tree holds), to learn the names
// of the CHOICE components, which the decoded tree lacks.
struct NamingWalk : OpenElements {
    const zelstruct* root = nullptr;
    bool root_used = false;
    zelenv* env = nullptr;
    ChoiceNames* out = nullptr;
    // The element last found absent, and the structure it would be in: when
    // the walk stops at a missing mandatory component, that component.
    const zelstruct* absent_in = nullptr;
    std::string absent_name;

    static bool same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

    // The decoded structure for the element the exit is called for, among
    // the children of frame `owner` (SIZE_MAX: the value itself): in a list
    // (and for the alternatives of a CHOICE in a list) the next child, else
    // the first unused child of the element's name. Children are mostly
    // used in order, so the first unused one is kept at hand.
    const zelstruct* candidate(size_t owner, const char* name, bool ordered, bool in_choice) {
        if (owner == SIZE_MAX) return !root_used && (!in_choice || same(root->typname, name)) ? root : nullptr;
        const Open& o = open[owner];
        if (ordered) return o.next != nullptr && (!in_choice || same(o.next->typname, name)) ? o.next : nullptr;
        for (const zelstruct* c = o.next; c != nullptr; c = c->next)
            if (same(c->typname, name) && std::find(o.taken.begin(), o.taken.end(), c) == o.taken.end()) return c;
        return nullptr;
    }
    void use(size_t owner, const zelstruct* c) {
        if (owner == SIZE_MAX) {
            root_used = true;
            return;
        }
        Open& o = open[owner];
        if (c != o.next) {
            o.taken.push_back(c);
            return;
        }
        o.next = c->next;
        for (auto it = std::find(o.taken.begin(), o.taken.end(), o.next); it != o.taken.end();
             it = std::find(o.taken.begin(), o.taken.end(), o.next)) {
            o.taken.erase(it);
            o.next = o.next->next;
        }
    }

    int element(const zelenccontext& ctx, zelencpos* pos, unsigned char cls, int num, unsigned char form,
                unsigned char* cont) {
        if (cls == 15 && num == -1) return 0;  // a type is announced
        Open* parent = enter(ctx, pos);
        const bool in_choice = parent != nullptr && parent->kind == Frame::choice;
        const bool ordered = parent != nullptr && (parent->kind == Frame::list || (in_choice && parent->ordered));
        const size_t owner = parent == nullptr ? SIZE_MAX : in_choice ? parent->owner : open.size() - 1;
        if (cls == 15 && pos->basetype == ZEL_BT_CHOICE) {
            Open o = frame(Frame::choice, nullptr, pos);
            o.owner = owner;
            o.ordered = ordered;
            if (in_choice) o.choices = parent->choices;
            // A list element and the value itself have no component name.
            if (parent != nullptr && parent->kind != Frame::list && ctx.name != nullptr) o.choices.push_back(ctx.name);
            open.push_back(std::move(o));
            return 0;
        }
        const zelstruct* c = candidate(owner, ctx.name, ordered, in_choice);
        if (c == nullptr) {
            // An alternative stands for its CHOICE component; list elements
            // simply end.
            absent_in = owner == SIZE_MAX ? nullptr : open[owner].match;
            absent_name = in_choice ? (parent->choices.empty() ? std::string() : parent->choices.back())
                                    : text_or_empty(ctx.name);
            if (ordered) absent_in = nullptr;
            return ZEL_ENCODE_ABSENT;
        }
        use(owner, c);
        if (in_choice) {
            parent->selected = true;
            if (!parent->choices.empty()) (*out)[c] = parent->choices;
        }
        zelstruct* z = nullptr;
        if (ZELnewzel(&z, nullptr, nullptr, nullptr, cls, num, form, nullptr, 0, 1, nullptr, env) != 0) return -1;
        pos->zel = z;
        if (cls == 15) {
            *cont = 0;  // an open type: nothing below it is walked
            return 0;
        }
        if (form == 1) {
            Open o = frame(kind_of(pos->basetype) == Frame::list ? Frame::list : Frame::named, z, pos);
            o.match = c;
            o.next = c->child;
            open.push_back(std::move(o));
        }
        return 0;
    }

    static int exit(zelenccontext ctx, zelencpos* pos, unsigned char cls, int num, unsigned char form, unsigned char* cont) {
        auto* w = static_cast<NamingWalk*>(ctx.uservalue);
        try {
            return w->element(ctx, pos, cls, num, form, cont);
        } catch (...) {
            return -1;
        }
    }
};

// The CHOICE names of a tree decoded as the type at `offset` of `module`.
struct Naming {
    ChoiceNames names;
    std::string missing;  // path of the mandatory component the walk missed, if any
};
inline Naming name_choices(zelstruct* root, moddef* module, unsigned short offset, zelenv* env);

}  // namespace detail

// ---------------------------------------------------------------------------
// Tree: an owned ZEL structure tree
// ---------------------------------------------------------------------------

class Tree {
 public:
    Tree() = default;
    Tree(zelenv* env, zelstruct* root, Mode mode, unsigned char* buffer = nullptr, size_t consumed = 0)
        : env_(env), root_(root), buffer_(buffer), consumed_(consumed), mode_(mode) {}
    ~Tree() { reset(); }
    Tree(Tree&& o) noexcept
        : env_(o.env_), root_(std::exchange(o.root_, nullptr)), buffer_(std::exchange(o.buffer_, nullptr)),
          consumed_(o.consumed_), mode_(o.mode_), module_(o.module_), type_offset_(o.type_offset_),
          names_(std::move(o.names_)) {}
    Tree& operator=(Tree&& o) noexcept {
        if (this != &o) {
            reset();
            env_ = o.env_;
            root_ = std::exchange(o.root_, nullptr);
            buffer_ = std::exchange(o.buffer_, nullptr);
            consumed_ = o.consumed_;
            mode_ = o.mode_;
            module_ = o.module_;
            type_offset_ = o.type_offset_;
            names_ = std::move(o.names_);
        }
        return *this;
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    explicit operator bool() const noexcept { return root_ != nullptr; }
    // The root; the first call on a typed tree learns the names of its
    // CHOICE components: a walk of the type that costs a few times what
    // decoding the tree did (decode() itself does not pay for it).
    Node root() const {
        if (names_ == nullptr && module_ != nullptr && root_ != nullptr)
            names_ = std::make_unique<detail::ChoiceNames>(detail::name_choices(root_, module_, type_offset_, env_).names);
        return Node(root_, names_.get());
    }
    // Records the type the tree was decoded or built as.
    void set_type(moddef* module, unsigned short offset) noexcept {
        module_ = module;
        type_offset_ = offset;
        names_.reset();
    }
    Node find(std::string_view path) const { return root().find(path); }
    Node try_find(std::string_view path) const { return root().try_find(path); }
    zelstruct* raw() const noexcept { return root_; }
    zelenv* environment() const noexcept { return env_; }
    // Octets of the stream that the element took.
    size_t consumed() const noexcept { return consumed_; }
    Mode mode() const noexcept { return mode_; }

    // Hands the structures and the buffer over to the caller.
    zelstruct* release() noexcept {
        std::free(std::exchange(buffer_, nullptr));
        return std::exchange(root_, nullptr);
    }

    // The library's trace of the tree.
    void print(FILE* out, int width = 79) const {
        if (root_ != nullptr) ZELprintzel(root_, 0, 400, width, out, mode_ == Mode::zeld ? 1 : 0);
    }

 private:
    void reset() noexcept {
        names_.reset();
        if (root_ != nullptr) ZELfreezel(root_, env_);
        root_ = nullptr;
        std::free(std::exchange(buffer_, nullptr));
    }

    zelenv* env_ = nullptr;
    zelstruct* root_ = nullptr;
    unsigned char* buffer_ = nullptr;  // stream buffer (from the BER decoder)
    size_t consumed_ = 0;
    Mode mode_ = Mode::ber;
    moddef* module_ = nullptr;
    unsigned short type_offset_ = 0;
    mutable std::unique_ptr<detail::ChoiceNames> names_;
};

inline detail::Naming detail::name_choices(zelstruct* root, moddef* module, unsigned short offset, zelenv* env) {
    Naming n;
    NamingWalk walk;
    walk.root = root;
    walk.env = env;
    walk.out = &n.names;
    zelstruct* shadow = nullptr;
    int rc;
    {
        EncodeGuard guard(env, NamingWalk::exit);
        rc = ZELencode(module, &offset, nullptr, &shadow, 2, env, &walk);
    }
    ZELfreezel(shadow, env);
    // A walk that stops early (a tree that did not match to its end) has
    // still named what it passed, and says what it missed.
    if (rc == ZEL_ENCODE_MANDATORY && walk.absent_in != nullptr && !walk.absent_name.empty()) {
        const zelstruct* in = walk.absent_in;
        std::string base = Node(const_cast<zelstruct*>(in), &n.names, 0).path();
        // The inner element of an explicit tag has the wrapper's name.
        const bool wrapper = in->typname != nullptr && walk.absent_name == in->typname;
        n.missing = wrapper ? base : base.empty() ? walk.absent_name : base + "." + walk.absent_name;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

namespace detail {

// Path of the structure a failed match stopped at, with the CHOICE names
// of the part that matched when the type is known.
// A component that the matched part misses (the one being read when the
// stream ended, or one whose element did not match) is named as such.
inline std::string failure_path(zelstruct* z, zelstruct* root = nullptr, const Type* type = nullptr, zelenv* env = nullptr) {
    if (root == nullptr || type == nullptr) return z != nullptr ? Node(z).path() : std::string();
    Naming n = name_choices(root, type->module(), type->offset(), env);
    if (!n.missing.empty()) return n.missing;
    return z != nullptr ? Node(z, &n.names, 0).path() : std::string();
}

// BER stream to structural tree, through the environment's read exit as set.
// `type` and `path` only name the place in an error (either may be null).
inline Tree read_ber(zelenv* env, unsigned bufsize, bool in_place, void* userdata, const Type* type,
                     const std::string* path = nullptr) {
    unsigned char flag = in_place ? 1 : 0;
    unsigned char* io = &flag;
    zelstruct* root = nullptr;
    unsigned int count = 0;
    int rc = ZELdecber(&root, std::max(150u, bufsize), &count, &io, env, userdata);
    if (io == &flag) io = nullptr;
    if (!in_place) {  // a copy-mode tree owns its contents: the buffer can go
        std::free(io);
        io = nullptr;
    }
    Tree tree(env, root, in_place ? Mode::ber_in_place : Mode::ber, io, count);
    if (rc != 0) {
        Where w = type != nullptr ? type->where() : Where{};
        if (path != nullptr) w.path = *path;
        // The part that was read is matched as far as it goes, so that the
        // path names the components (no decode exit sees these values).
        if (type != nullptr && root != nullptr) {
            DecodeGuard quiet(env, nullptr);
            unsigned short off = type->offset();
            zelstruct* at = root;
            (void)ZELdecode(type->module(), &off, &at, nullptr, env, nullptr);
        }
        // The deepest structure made last is where the stream gave out.
        zelstruct* last = root;
        while (last != nullptr && last->child != nullptr) {
            last = last->child;
            while (last->next != nullptr) last = last->next;
        }
        if (path == nullptr) w.path = failure_path(last, root, type, env);
        w.offset = count;
        throw Error(rc, "ZELdecber", w);
    }
    return tree;
}

inline void match_ber(Tree& tree, const Type& type) {
    unsigned short off = type.offset();
    zelstruct* at = tree.raw();
    int rc = ZELdecode(type.module(), &off, &at, nullptr, tree.environment(), nullptr);
    tree.set_type(type.module(), type.offset());
    if (rc != 0) {
        std::optional<uint64_t> offset;
        if (at != nullptr) offset = Node(at).stream_offset();
        throw Error(rc, "ZELdecode", type.where(failure_path(at, tree.raw(), &type, tree.environment()), offset),
                    "at metatable offset " + std::to_string(off));
    }
}

inline Tree read_zeld(zelenv* env, const Type& type, unsigned bufsize, void* userdata) {
    zelstruct* root = nullptr;
    unsigned int count = 0;
    unsigned short off = type.offset();
    zelerrorvalue ev{nullptr, 0};
    int rc = ZELdeczeld(&root, std::max(300u, bufsize), &count, type.module(), &off, nullptr, &ev, env, nullptr, userdata);
    Tree tree(env, root, Mode::zeld, nullptr, count);
    tree.set_type(type.module(), type.offset());
    if (rc != 0) {
        zelstruct* last = root;
        while (last != nullptr && last->child != nullptr) {
            last = last->child;
            while (last->next != nullptr) last = last->next;
        }
        std::string detail = "at metatable offset " + std::to_string(off);
        if (ev.value != nullptr && ev.length > 0) {
            static const char digits[] = "0123456789ABCDEF";
            detail += ", value read '";
            for (int k = 0; k < ev.length; ++k) {
                detail += digits[ev.value[k] >> 4];
                detail += digits[ev.value[k] & 15];
            }
            detail += "'H";
        }
        throw Error(rc, "ZELdeczeld", type.where(failure_path(last, root, &type, env), count), detail);
    }
    return tree;
}

}  // namespace detail

// Decodes one element at the start of `stream` as `type`.
inline Tree decode(std::span<const std::byte> stream, const Type& type, Mode mode = Mode::ber) {
    zelenv* env = type.environment().raw();
    detail::MemorySource src{detail::uc(stream.data()), stream.size(), 0};
    detail::ReadGuard guard(env, detail::read_memory);
    const unsigned size = static_cast<unsigned>(std::min<size_t>(stream.size(), UINT32_MAX - 1));
    if (mode == Mode::zeld) return detail::read_zeld(env, type, size, &src);
    Tree tree = detail::read_ber(env, size, mode == Mode::ber_in_place, &src, &type);
    detail::match_ber(tree, type);
    return tree;
}

// Decodes one BER element without a type: tags, lengths and contents only.
inline Tree decode_structure(Environment& env, std::span<const std::byte> stream, Mode mode = Mode::ber) {
    detail::MemorySource src{detail::uc(stream.data()), stream.size(), 0};
    detail::ReadGuard guard(env.raw(), detail::read_memory);
    const unsigned size = static_cast<unsigned>(std::min<size_t>(stream.size(), UINT32_MAX - 1));
    return detail::read_ber(env.raw(), size, mode == Mode::ber_in_place, &src, nullptr);
}

// Elements read one after the other from a source of octets (a file, a pipe)
// with memory bounded by the largest element: the octets the decoder read
// beyond an element are kept for the next one.
class Stream {
 public:
    // pull(buffer, max) stores up to max octets and returns their number, 0 at the end.
    using Pull = std::function<size_t(std::byte*, size_t)>;
    explicit Stream(Pull pull, size_t block = 64 * 1024) : pull_(std::move(pull)), block_(block) {}

    // True when no octet is left.
    bool at_end() {
        if (pos_ < window_.size()) return false;
        fill(1);
        return pos_ >= window_.size();
    }
    // Offset of the next element from the start of the stream.
    uint64_t offset() const noexcept { return base_ + pos_; }

    // The next element as `type` (or, with no type, as structure only). An
    // element read in place keeps a buffer of its own size.
    Tree next(const Type& type, Mode mode = Mode::ber) { return read(&type, type.environment().raw(), mode); }
    Tree next_structure(Environment& env, Mode mode = Mode::ber) { return read(nullptr, env.raw(), mode); }

 private:
    static int exit(unsigned char* buf, unsigned int max, void* ud) {
        auto* s = static_cast<Stream*>(ud);
        // Short reads only at the end: the ZELD decoder takes one for it.
        while (s->window_.size() - s->pos_ < max && !s->eof_) s->fill(max - (s->window_.size() - s->pos_));
        size_t n = std::min<size_t>(max, s->window_.size() - s->pos_);
        if (n > 0) std::memcpy(buf, s->window_.data() + s->pos_, n);
        s->pos_ += n;
        return static_cast<int>(n);
    }
    void fill(size_t want) {
        if (eof_) return;
        size_t have = window_.size();
        window_.resize(have + std::max(want, block_));
        size_t got = pull_(window_.data() + have, window_.size() - have);
        window_.resize(have + got);
        if (got == 0) eof_ = true;
    }
    Tree read(const Type* type, zelenv* env, Mode mode) {
        // The element starts at pos_; everything before it is done with.
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(pos_));
        base_ += pos_;
        pos_ = 0;
        detail::ReadGuard guard(env, exit);
        unsigned bufsize = static_cast<unsigned>(block_);
        Tree tree;
        try {
            if (type != nullptr && mode == Mode::zeld) {
                tree = detail::read_zeld(env, *type, bufsize, this);
            } else {
                // A BER element of definite length that the input holds in
                // full is read with a buffer of its size, in place when asked.
                bool in_place = false;
                if (size_t total = ber_size(); total != 0) {
                    while (window_.size() < total && !eof_) fill(total - window_.size());
                    if (window_.size() >= total) {
                        in_place = mode == Mode::ber_in_place;
                        bufsize = static_cast<unsigned>(in_place ? total : std::min(total, block_));
                    }
                }
                tree = detail::read_ber(env, bufsize, in_place, this, type);
                if (type != nullptr) detail::match_ber(tree, *type);
            }
        } catch (Error& e) {
            Where w = e.where();
            if (w.offset) *w.offset += base_;
            pos_ = 0;
            throw Error(e.code(), e.function(), w, e.detail());
        }
        pos_ = tree.consumed();
        return tree;
    }

    // Octets of the BER element at the start of the window as its identifier
    // and length octets say; 0 for the indefinite form or a length beyond
    // 32 bits. Reads no more than the identifier and length octets.
    size_t ber_size() {
        size_t k = 0;
        auto octet = [&](size_t at) -> int {
            while (window_.size() <= at && !eof_) fill(at + 1 - window_.size());
            return at < window_.size() ? static_cast<int>(window_[at]) : -1;
        };
        int b = octet(k++);
        if (b < 0) return 0;
        if ((b & 31) == 31) {
            do {
                if (k > 6 || (b = octet(k++)) < 0) return 0;
            } while ((b & 0x80) != 0);
        }
        int first = octet(k++);
        if (first < 0 || first == 0x80) return 0;
        uint64_t length = static_cast<uint64_t>(first);
        if (first > 0x80) {
            const int n = first - 0x80;
            if (n > 4) return 0;
            length = 0;
            for (int j = 0; j < n; ++j) {
                if ((b = octet(k++)) < 0) return 0;
                length = length << 8 | static_cast<uint64_t>(b);
            }
        }
        const uint64_t total = k + length;
        return total > UINT32_MAX - 1 ? 0 : static_cast<size_t>(total);
    }

    Pull pull_;
    size_t block_;
    std::vector<std::byte> window_;
    size_t pos_ = 0;
    uint64_t base_ = 0;
    bool eof_ = false;
};

// ---------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------

// The tree's stream: BER (definite lengths) or ZELD, after the tree's mode.
inline std::vector<std::byte> encode(const Tree& tree, bool segmented = false) {
    std::vector<std::byte> out;
    zelenv* env = tree.environment();
    detail::WriteGuard guard(env, detail::write_vector);
    zelstruct* at = tree.raw();
    unsigned int count = 0;
    if (tree.mode() == Mode::zeld) {
        if (int rc = ZELenczeld(&at, 4096, &count, segmented ? 1 : 0, env, &out); rc != 0)
            throw Error(rc, "ZELenczeld", {std::string(Node(at).module_name()), {}, Node(at).path(), {}});
    } else {
        if (int rc = ZELencber(&at, 4096, nullptr, &count, 0, env, &out); rc != 0)
            throw Error(rc, "ZELencber", {std::string(Node(at).module_name()), {}, Node(at).path(), {}});
    }
    return out;
}

// A contents array of a module: one entry per metatable offset, as the
// library's contents encoder reads it. The value octets given through set()
// and set_element() are kept by the array (the tree refers to them, owned =
// 0), so a tree built from it must go before the array does.
class ContentsArray {
 public:
    explicit ContentsArray(Module module) : module_(module.raw()) {
        if (int rc = ZELallocateContentsArray(module_, &items_); rc != 0) throw Error(rc, "ZELallocateContentsArray");
    }
    ~ContentsArray() { ZELfreeContentsArray(module_, items_); }  // with the ContList arrays of its entries
    ContentsArray(const ContentsArray&) = delete;
    ContentsArray& operator=(const ContentsArray&) = delete;

    contentsitem* raw() const noexcept { return items_; }
    moddef* module() const noexcept { return module_; }
    contentsitem& operator[](unsigned short offset) {
        if (offset >= module_->tblsize) throw Error(ApiCode::out_of_range, "zel::ContentsArray", {}, "offset " + std::to_string(offset));
        return items_[offset];
    }

    // The value of the item at `offset` (an empty span marks a constructed
    // item or a NULL present).
    ContentsArray& set(unsigned short offset, std::span<const std::byte> octets) {
        contentsitem& e = (*this)[offset];
        e.content = keep(octets);
        e.contlength = static_cast<int>(octets.size());
        e.owned = 0;
        return *this;
    }
    // The number of elements of a SEQUENCE OF or SET OF item.
    ContentsArray& set_count(unsigned short offset, int count) {
        (*this)[offset].contlength = count;
        return *this;
    }
    // The value of occurrence `k` of an item inside a SEQUENCE OF or SET OF;
    // `count` sizes the item's ContList array when it has none yet.
    ContentsArray& set_element(unsigned short offset, int k, int count, std::span<const std::byte> octets) {
        contentsitem& e = (*this)[offset];
        if (e.contlist == nullptr) {
            if (int rc = ZELallocateContListArray(count, &e.contlist); rc != 0) throw Error(rc, "ZELallocateContListArray");
            lists_.push_back({offset, count});
        }
        int room = 0;
        for (const auto& [off, n] : lists_)
            if (off == offset) room = n;
        if (k < 0 || k >= room) throw Error(ApiCode::out_of_range, "zel::ContentsArray", {}, "occurrence " + std::to_string(k));
        e.contlist[k].content = keep(octets);
        e.contlist[k].contlength = static_cast<int>(octets.size());
        e.contlist[k].owned = 0;
        return *this;
    }

 private:
    // A present marker needs a non-null pointer even for no octets.
    unsigned char* keep(std::span<const std::byte> octets) {
        blocks_.emplace_back(octets.size() + 1);
        if (!octets.empty()) std::memcpy(blocks_.back().data(), octets.data(), octets.size());
        return blocks_.back().data();
    }

    moddef* module_;
    contentsitem* items_ = nullptr;
    std::vector<std::vector<unsigned char>> blocks_;  // value octets; moved, never copied
    std::vector<std::pair<unsigned short, int>> lists_;
};

// Builds the tree of `type` from a contents array (BER or ZELD lengths).
inline Tree build(const Type& type, ContentsArray& contents, Mode mode = Mode::ber) {
    zelenv* env = type.environment().raw();
    zelstruct* root = nullptr;
    unsigned short off = type.offset();
    int rc = ZELencode(type.module(), &off, contents.raw(), &root, mode == Mode::zeld ? 1 : 0, env, nullptr);
    Tree tree(env, root, mode == Mode::zeld ? Mode::zeld : Mode::ber);
    tree.set_type(type.module(), type.offset());
    if (rc != 0) throw Error(rc, "ZELencode", type.where(), "at metatable offset " + std::to_string(off));
    return tree;
}

// Values to encode, by component path.
class Values {
 public:
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Values& set(std::string path, T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (v > static_cast<T>(INT64_MAX)) throw Error(ApiCode::out_of_range, "zel::Values::set", {{}, {}, path, {}});
        }
        return put(std::move(path), Kind::integer, detail::integer_contents(static_cast<int64_t>(v)));
    }
    Values& set(std::string path, bool v) { return put(std::move(path), Kind::boolean, {static_cast<unsigned char>(v ? 0xFF : 0)}); }
    Values& set(std::string path, std::string_view text) {
        return put(std::move(path), Kind::text, {text.begin(), text.end()});
    }
    Values& set(std::string path, const char* text) { return set(std::move(path), std::string_view(text)); }
    Values& set(std::string path, const std::string& text) { return set(std::move(path), std::string_view(text)); }
    // Contents octets as they are (any primitive type).
    Values& set(std::string path, std::span<const std::byte> octets) {
        const unsigned char* b = detail::uc(octets.data());
        return put(std::move(path), Kind::octets, {b, b + octets.size()});
    }
    Values& set(std::string path, const Oid& oid) {
        std::vector<unsigned char> c;
        if (!detail::oid_contents(oid.arcs, c)) throw Error(ApiCode::bad_value, "zel::Values::set", {{}, {}, path, {}}, "OBJECT IDENTIFIER " + oid.str());
        return put(std::move(path), Kind::oid, std::move(c));
    }
    Values& set(std::string path, const BitString& bits) {
        if (bits.unused > 7 || (bits.bytes.empty() && bits.unused != 0)) throw Error(ApiCode::bad_value, "zel::Values::set", {{}, {}, path, {}}, "unused bits");
        std::vector<unsigned char> c{static_cast<unsigned char>(bits.unused)};
        for (std::byte b : bits.bytes) c.push_back(static_cast<unsigned char>(b));
        return put(std::move(path), Kind::bits, std::move(c));
    }
    // A NULL, or a SEQUENCE, SET or list that is present with nothing set in it.
    Values& present(std::string path) { return put(std::move(path), Kind::present, {}); }
    // A complete BER element for an ANY.
    Values& set_encoded(std::string path, std::span<const std::byte> element) {
        const unsigned char* b = detail::uc(element.data());
        return put(std::move(path), Kind::encoded, {b, b + element.size()});
    }

 private:
    friend struct BuildState;
    friend Tree build(const Type&, const Values&, Mode);
    enum class Kind { integer, boolean, text, octets, oid, bits, present, encoded };
    struct Entry {
        Kind kind;
        std::vector<unsigned char> octets;
        size_t index;
    };
    Values& put(std::string path, Kind kind, std::vector<unsigned char> octets) {
        auto [it, fresh] = entries_.try_emplace(std::move(path), Entry{kind, {}, entries_.size()});
        it->second.kind = kind;
        it->second.octets = std::move(octets);
        (void)fresh;
        return *this;
    }
    std::map<std::string, Entry, std::less<>> entries_;
};

// The encode exit's view of one ZELencode walk driven by Values.
struct BuildState : detail::OpenElements {
    const Values* values = nullptr;
    zelenv* env = nullptr;
    std::vector<char> used;
    std::string last_absent;
    std::string last_path;
    std::exception_ptr error;

    using Entry = Values::Entry;
    using Kind = Values::Kind;

    const Entry* at(const std::string& path) {
        auto it = values->entries_.find(path);
        if (it == values->entries_.end()) return nullptr;
        used[it->second.index] = 1;
        return &it->second;
    }
    // A value at `path` or below it.
    bool any_under(const std::string& path) const {
        if (path.empty()) return !values->entries_.empty();
        for (auto it = values->entries_.lower_bound(path); it != values->entries_.end(); ++it) {
            const std::string& k = it->first;
            if (k.compare(0, path.size(), path) != 0) break;
            if (k.size() == path.size() || k[path.size()] == '.' || k[path.size()] == '[') return true;
        }
        return false;
    }

    static bool kind_fits(Kind k, int basetype) {
        switch (k) {
            case Kind::octets: return true;
            case Kind::integer: return basetype == ZEL_BT_INTEGER || basetype == ZEL_BT_ENUMERATED;
            case Kind::boolean: return basetype == ZEL_BT_BOOLEAN;
            case Kind::text: return basetype == ZEL_BT_STRING || basetype == ZEL_BT_OCTET_STRING;
            case Kind::oid: return basetype == ZEL_BT_OBJECT_IDENTIFIER;
            case Kind::bits: return basetype == ZEL_BT_BIT_STRING;
            case Kind::present: return basetype == ZEL_BT_NULL;
            case Kind::encoded: return basetype == ZEL_BT_ANY;
        }
        return false;
    }

    int element(const zelenccontext& ctx, zelencpos* pos, unsigned char cls, int num, unsigned char form,
                unsigned char* cont) {
        if (cls == 15 && num == -1) return 0;  // a type is announced
        Open* parent = enter(ctx, pos);
        const std::string name = detail::text_or_empty(ctx.name);
        std::string path;
        if (parent == nullptr) path = "";
        else if (parent->kind == Frame::wrapper) path = parent->path;
        else if (parent->kind == Frame::list) path = parent->path + "[" + std::to_string(pos->occurrence) + "]";
        else path = parent->path.empty() ? name : parent->path + "." + name;
        last_path = path;

        auto absent = [&] {
            last_absent = path;
            return ZEL_ENCODE_ABSENT;
        };
        auto chosen = [&] {
            if (parent != nullptr && parent->kind == Frame::choice) parent->selected = true;
        };
        const int bt = pos->basetype;
        if (cls == 15) {
            if (bt == ZEL_BT_CHOICE) {
                if (!any_under(path)) return absent();
                at(path);
                chosen();
                Open o = frame(Frame::choice, nullptr, pos);
                o.path = path;
                open.push_back(std::move(o));
                return 0;
            }
            const Entry* e = at(path);  // ANY: a complete element
            if (e == nullptr) return absent();
            if (e->kind != Kind::encoded && e->kind != Kind::octets)
                throw Error(ApiCode::wrong_type, "zel::build", {{}, {}, path, {}}, "an ANY takes a complete element");
            detail::MemorySource src{e->octets.data(), e->octets.size(), 0};
            detail::ReadGuard guard(env, detail::read_memory);
            Tree t = detail::read_ber(env, static_cast<unsigned>(e->octets.size()), false, &src, nullptr, &path);
            if (t.consumed() != e->octets.size())
                throw Error(ApiCode::bad_value, "zel::build", {{}, {}, path, {}}, "octets after the element");
            pos->zel = t.release();
            *cont = 0;
            chosen();
            return 0;
        }
        if (form == 1) {
            if (!any_under(path)) return absent();
            const Frame kind = kind_of(bt);
            // An explicit tag's value is the one of the type inside it.
            if (kind != Frame::wrapper) {
                if (const Entry* e = at(path); e != nullptr && e->kind != Kind::present)
                    throw Error(ApiCode::wrong_type, "zel::build", {{}, {}, path, {}}, "a constructed element takes no value");
            }
            zelstruct* z = nullptr;
            if (int rc = ZELnewzel(&z, ctx.modname, ctx.name, ctx.pendingtag, cls, num, 1, nullptr, 0, 1, nullptr, env); rc != 0)
                throw Error(rc, "ZELnewzel");
            pos->zel = z;
            chosen();
            Open o = frame(kind, z, pos);
            o.path = path;
            open.push_back(std::move(o));
            return 0;
        }
        const Entry* e = at(path);
        if (e == nullptr) return absent();
        if (!kind_fits(e->kind, bt))
            throw Error(ApiCode::wrong_type, "zel::build", {{}, {}, path, {}}, std::string("the component is ") + ZELtypestr(bt));
        // The tree owns a copy of the contents; an empty value points at a
        // constant octet, since an absent contents block means NULL.
        // A NULL has no contents at all.
        if (bt == ZEL_BT_NULL && !e->octets.empty())
            throw Error(ApiCode::bad_value, "zel::build", {{}, {}, path, {}}, "a NULL has no contents");
        static unsigned char empty = 0;
        unsigned char* c = bt == ZEL_BT_NULL ? nullptr : &empty;
        unsigned char owned = 0;
        if (!e->octets.empty()) {
            c = static_cast<unsigned char*>(mallocate(e->octets.size()));
            if (c == nullptr) throw Error(ZEL_ENCODE_NOMEM, "ZELencode");
            std::memcpy(c, e->octets.data(), e->octets.size());
            owned = 1;
        }
        zelstruct* z = nullptr;
        if (int rc = ZELnewzel(&z, ctx.modname, ctx.name, ctx.pendingtag, cls, num, 0, c,
                               static_cast<int>(e->octets.size()), owned, nullptr, env);
            rc != 0) {
            if (owned != 0) std::free(c);
            throw Error(rc, "ZELnewzel");
        }
        pos->zel = z;
        chosen();
        return 0;
    }

    static int exit(zelenccontext ctx, zelencpos* pos, unsigned char cls, int num, unsigned char form, unsigned char* cont) {
        auto* s = static_cast<BuildState*>(ctx.uservalue);
        if (s->error) return -1;
        try {
            return s->element(ctx, pos, cls, num, form, cont);
        } catch (...) {
            s->error = std::current_exception();
            return -1;
        }
    }
};

// Builds the tree of `type` from `values` (BER or ZELD lengths, after mode).
inline Tree build(const Type& type, const Values& values, Mode mode = Mode::ber) {
    zelenv* env = type.environment().raw();
    BuildState state;
    state.values = &values;
    state.env = env;
    state.used.assign(values.entries_.size(), 0);
    zelstruct* root = nullptr;
    unsigned short off = type.offset();
    int rc;
    {
        detail::EncodeGuard guard(env, BuildState::exit);
        rc = ZELencode(type.module(), &off, nullptr, &root, mode == Mode::zeld ? 1 : 0, env, &state);
    }
    Tree tree(env, root, mode == Mode::zeld ? Mode::zeld : Mode::ber);
    tree.set_type(type.module(), type.offset());
    if (state.error) std::rethrow_exception(state.error);
    if (rc != 0) {
        throw Error(rc, "ZELencode", type.where(rc == -13 ? state.last_absent : state.last_path),
                    "at metatable offset " + std::to_string(off));
    }
    for (const auto& [path, entry] : values.entries_)
        if (state.used[entry.index] == 0) throw Error(ApiCode::unused_value, "zel::build", type.where(path));
    return tree;
}

}  // namespace zel
