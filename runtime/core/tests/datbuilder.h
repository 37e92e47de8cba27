// Builds module files byte by byte for the loader tests, and the two
// fixture modules ModA and ModB used across the runtime tests.
//
// ModB (file "b"):                    ModA (file "a"), imports from ModB/ModC:
//   0  TYPE_HEAD Bint                   0  TYPE_HEAD A1
//   4  INTEGER  end 10                  4  IMPLICIT_TAG [APPLICATION 5] end 36
//   10 TYPE_HEAD Hidden (not exported)  28 EXTERNAL_REFERENCE ModB.Bint
//   14 BOOLEAN                          36 TYPE_HEAD A2
//   18 VALUE_HEAD bval first 32 end 40  40 EXTERNAL_REFERENCE ModB.Hidden
//   26 INTEGER end 32                   48 TYPE_HEAD A3
//   32 INTEGER_VALUE 7                  52 EXTERNAL_REFERENCE ModB.lower
//   40 TABLE_HEAD Tab end 46            60 TYPE_HEAD A4
//   46 TYPE_HEAD lower                  64 LOCAL_REFERENCE A1 -> 0
//   50 NULL                             70 VALUE_HEAD av first 86 end 94
//   size 54; exports Bint               78 EXTERNAL_REFERENCE ModB.bval
//                                       86 INTEGER_VALUE 3
//                                       94 TYPE_HEAD A5
//                                       98 EXTERNAL_REFERENCE ModC.Missing
//                                       106 TYPE_HEAD A6
//                                       110 SELECTION x -> 118 end 122
//                                       118 OCTET_STRING
//                                       122 TYPE_HEAD A7
//                                       126 INTEGER_VALUE 1 (not a type)
//                                       size 134; no exports
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/metatable.h"
#include "zeled.h"

namespace zeltest {

using Bytes = std::vector<uint8_t>;

// Low byte first, and bits above the sixteenth are dropped: 60000 (0xEA60) becomes 0x60, 0xEA.
inline void le16(Bytes& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void le32(Bytes& b, int32_t v) {
    // The unsigned form keeps the bit pattern of negative numbers, so -1 is written as four 0xFF
    // bytes.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Symbol table of one module file: names interned in order of first use.
class Symbols {
public:
    // "GLOBAL-MODULE" takes offset 0, so a zero name field still refers to a real string and the
    // first name added later starts at 14.
    Symbols() { (void)name("GLOBAL-MODULE"); }
    // Returns the offset of the name, appending it with its NUL only if it is new. After
    // "GLOBAL-MODULE", modB gets "ModB" at 14, "Bint" at 19 and "INTEGER" at 24. The order of
    // calls thus fixes the table, which must stay below 65536 bytes for the offsets to fit.
    uint16_t name(const std::string& s) {
        auto it = offsets_.find(s);
        if (it != offsets_.end()) return it->second;
        auto off = static_cast<uint16_t>(bytes_.size());
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
        offsets_.emplace(s, off);
        return off;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::map<std::string, uint16_t> offsets_;
};

// Record writers (little-endian, packed).
struct Meta {
    Bytes b;
    // The offset the next record will get. Take it before writing a head to obtain that head's
    // index entry.
    unsigned at() const { return static_cast<unsigned>(b.size()); }
    void code(unsigned c) { b.push_back(static_cast<uint8_t>(c)); }
    void typeHead(uint16_t n) { code(2); b.push_back(0); le16(b, n); }
    void simple(unsigned c, uint16_t n) { code(c); b.push_back(0); le16(b, n); }  // BOOLEAN, NULL, ...
    // Six bytes with the end reference at +4: ModB's INTEGER at 4 holds its end, 10, at offset 8.
    void withEnd(unsigned c, uint16_t n, unsigned end) { code(c); b.push_back(0); le16(b, n); le16(b, end); }
    // Writes 24 bytes: the class at +4, the number at +8, two fields of -1 at +12 and +16, and the
    // end reference at +20. In ModA the record at 4 is therefore followed by one at 28.
    void tag(unsigned c, uint16_t n, unsigned cls, int32_t num, unsigned end) {
        code(c); b.push_back(0); le16(b, n); b.push_back(static_cast<uint8_t>(cls)); b.push_back(0); b.push_back(0);
        b.push_back(0); le32(b, num); le32(b, -1); le32(b, -1); le16(b, end); b.push_back(0); b.push_back(0);
    }
    // Eight bytes: the module name is at +4 and the symbol name at +6, both as symbol table
    // offsets rather than metatable offsets.
    void extRef(uint16_t n, uint16_t mod, uint16_t sym) { code(24); b.push_back(0); le16(b, n); le16(b, mod); le16(b, sym); }
    // Has the same six-byte shape as withEnd, but the last field is the offset of the target and
    // not an end.
    void localRef(uint16_t n, unsigned to) { withEnd(23, n, to); }
    // Eight bytes with `first` at +4 and `end` at +6. ModB's bval at 18 thus keeps its value
    // reference at 22.
    void threeRef(unsigned c, uint16_t n, unsigned first, unsigned end) {
        code(c); b.push_back(0); le16(b, n); le16(b, first); le16(b, end);
    }
    void intValue(int32_t v) { code(32); b.push_back(0); b.push_back(0); b.push_back(0); le32(b, v); }
};

// The names in here are offsets into one Symbols object, and the module must be written with that
// same object. `index` holds metatable offsets, `imports` pairs of module and symbol name,
// `exports` pairs of name and metatable offset.
struct Module {
    uint16_t name = 0;
    uint8_t tagging = 0;
    Meta meta;
    std::vector<uint16_t> index;
    std::vector<std::pair<uint16_t, uint16_t>> imports;
    std::vector<std::pair<uint16_t, uint16_t>> exports;
};

// The module file of a symbol table and modules; endMarker false leaves the
// file ending behind the last module record.
inline Bytes moduleFile(const Symbols& syms, const std::vector<Module>& mods, bool endMarker = true) {
    Bytes f;
    std::string v = ZEL_VERSION_STRING "\n";
    f.insert(f.end(), v.begin(), v.end());
    // The length is read here, so all names must have been interned before this function's body
    // runs.
    le16(f, static_cast<unsigned>(syms.bytes().size()));
    f.insert(f.end(), syms.bytes().begin(), syms.bytes().end());
    for (const Module& m : mods) {
        // A size field opens each module record. 0xFFFF in this place means the end of the file's
        // modules, so it cannot be used as a size.
        le16(f, m.meta.at());
        f.insert(f.end(), m.meta.b.begin(), m.meta.b.end());
        le16(f, static_cast<unsigned>(m.index.size()));
        for (uint16_t e : m.index) le16(f, e);
        le16(f, static_cast<unsigned>(m.imports.size()));
        for (auto [mod, sym] : m.imports) {
            le16(f, mod);
            le16(f, sym);
            // An import entry takes twelve bytes in the file: two names and eight zero bytes.
            for (int i = 0; i < 8; ++i) f.push_back(0);
        }
        le16(f, static_cast<unsigned>(m.exports.size()));
        for (auto [n, off] : m.exports) {
            le16(f, n);
            le16(f, off);
        }
        le16(f, m.name);
        // This single byte closes the record, so the next size field can fall on an odd position,
        // as it does at 179 in fileB().
        f.push_back(m.tagging);
    }
    if (endMarker) le16(f, 0xFFFF);
    return f;
}

// The offsets at the right are used as end references, index entries and expected test results.
// Changing the length of a record moves everything behind it, and these numbers have to follow.
inline Module modB(Symbols& s) {
    Module m;
    m.name = s.name("ModB");
    Meta& t = m.meta;
    t.typeHead(s.name("Bint"));                       // 0
    t.withEnd(3, s.name("INTEGER"), 10);              // 4
    t.typeHead(s.name("Hidden"));                     // 10
    t.simple(7, s.name("BOOLEAN"));                   // 14
    // The value head spans the type at 26 and the value at 32, and 40 is where the next definition
    // begins.
    t.threeRef(39, s.name("bval"), 32, 40);           // 18
    t.withEnd(3, s.name("INTEGER"), 32);              // 26
    t.intValue(7);                                    // 32
    t.withEnd(30, s.name("Tab"), 46);                 // 40
    t.typeHead(s.name("lower"));                      // 46
    t.simple(8, s.name("NULL"));                      // 50
    // Entries are in byte order of their names, so upper case comes first and Tab at 40 precedes
    // bval at 18.
    m.index = {0, 10, 40, 18, 46};                    // Bint Hidden Tab bval lower
    // Hidden is left out on purpose of the exports, so an import of it has to be found through the
    // index.
    m.exports = {{s.name("Bint"), 0}};
    return m;
}

inline Module modA(Symbols& s) {
    Module m;
    m.name = s.name("ModA");
    // From here on `modB` is a name offset and hides the function of that name.
    uint16_t modB = s.name("ModB");
    Meta& t = m.meta;
    t.typeHead(s.name("A1"));                                       // 0
    t.tag(0, s.name("IMPLICIT"), 2, 5, 36);                         // 4
    t.extRef(s.name("Bint"), modB, s.name("Bint"));                 // 28
    t.typeHead(s.name("A2"));                                       // 36
    t.extRef(s.name("Hidden"), modB, s.name("Hidden"));             // 40
    t.typeHead(s.name("A3"));                                       // 48
    t.extRef(s.name("lower"), modB, s.name("lower"));               // 52
    t.typeHead(s.name("A4"));                                       // 60
    // The target 0 is a genuine offset here, because A1's type head is there.
    t.localRef(s.name("A1"), 0);                                    // 64
    t.threeRef(39, s.name("av"), 86, 94);                           // 70
    t.extRef(s.name("ModB.bval"), modB, s.name("bval"));            // 78
    t.intValue(3);                                                  // 86
    t.typeHead(s.name("A5"));                                       // 94
    t.extRef(s.name("Missing"), s.name("ModC"), s.name("Missing")); // 98
    t.typeHead(s.name("A6"));                                       // 106
    t.threeRef(40, s.name("x"), 118, 122);                          // 110
    t.simple(10, s.name("OCTET STRING"));                           // 118
    t.typeHead(s.name("A7"));                                       // 122
    t.intValue(1);                                                  // 126
    // `av` starts with a lower-case letter, so its offset 70 comes last although it lies in the
    // middle of the metatable.
    m.index = {0, 36, 48, 60, 94, 106, 122, 70};
    // The tests address these entries by position, from Bint at 0 to ModC's Missing at 4, so their
    // order matters.
    m.imports = {{modB, s.name("Bint")}, {modB, s.name("Hidden")}, {modB, s.name("lower")},
                 {modB, s.name("bval")}, {s.name("ModC"), s.name("Missing")}};
    return m;
}

inline Bytes fileA() {
    Symbols s;
    // The module is built in its own statement, so its names are in `s` before the file is
    // written.
    std::vector<Module> mods{modA(s)};
    return moduleFile(s, mods);
}
inline Bytes fileB() {
    Symbols s;
    std::vector<Module> mods{modB(s)};
    return moduleFile(s, mods);
}

// Positions inside fileB() (version line 31, L at 31, symbol table at 33).
struct LayoutB {
    size_t symLen, symStart, sizeAt, metaAt, mAt, indexAt, kAt, eAt, exportsAt, nameAt, tagAt, end;
};
inline LayoutB layoutB() {
    Symbols s;
    Module m = modB(s);
    LayoutB l{};
    // The names of ModB come to 67 bytes. The positions that follow are then sizeAt 100, metaAt
    // 102, mAt 156, indexAt 158, kAt 168, eAt 170, exportsAt 172, nameAt 176, tagAt 178 and end
    // 179.
    l.symLen = s.bytes().size();
    l.symStart = 33;
    l.sizeAt = l.symStart + l.symLen;
    l.metaAt = l.sizeAt + 2;
    l.mAt = l.metaAt + m.meta.at();
    l.indexAt = l.mAt + 2;
    l.kAt = l.indexAt + 2 * m.index.size();
    // Skips only the import count, which is right because ModB has no imports.
    l.eAt = l.kAt + 2;
    l.exportsAt = l.eAt + 2;
    // One export entry of four bytes is assumed, so a second export in modB would need a change
    // here.
    l.nameAt = l.exportsAt + 4;
    l.tagAt = l.nameAt + 2;
    l.end = l.tagAt + 1;
    return l;
}

// Overwrites two bytes without growing the file, so both `at` and `at + 1` must lie inside it.
inline void put16At(Bytes& f, size_t at, unsigned v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail only on closing.
    return std::fclose(f) == 0 && ok;
}

}  // namespace zeltest
