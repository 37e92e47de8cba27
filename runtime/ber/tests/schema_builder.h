// Builds metatables in test code, record by record, the way the translator
// lays them out: reference fields hold byte offsets, end references are
// patched when their group is closed, local references by type name when the
// module is finished. The result is a moddef that ZELaddmodule accepts.
//
//   zeltest::Symbols syms;
//   zeltest::Module m(syms, "M", ZEL_EXPLICIT);
//   m.type("Pair", [&] {
//       m.sequence("SEQUENCE", [&] {
//           m.component([&] { m.integer("a"); });
//           m.optional([&] { m.ref("b", "Other"); });
//       });
//   });
//   syms.freeze(); moddef* def = m.finish();
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/metatable.h"
#include "zeled.h"

namespace zeltest {

using Fn = std::function<void()>;
namespace meta = zel::meta;

// Symbol table shared by the modules of one module file.
class Symbols {
 public:
    // This name takes offsets 0 to 13, closing zero included, so the next new name starts at 14.
    Symbols() { add("GLOBAL-MODULE"); }
    // Names are stored once: a repeated name returns its first offset, so equal names can be
    // compared by offset. After freeze() even a known name throws, as the check comes before the
    // lookup.
    uint16_t add(const std::string& s) {
        if (frozen_) throw std::logic_error("symbol table is frozen");
        auto it = index_.find(s);
        if (it != index_.end()) return it->second;
        uint16_t off = static_cast<uint16_t>(text_.size());
        text_ += s;
        text_ += '\0';
        index_[s] = off;
        return off;
    }
    // No more names after this; the text's address stays fixed.
    char* freeze() {
        frozen_ = true;
        return text_.data();
    }
    // Before freeze() the pointer is good just until the next add(), which may move the text.
    char* data() { return text_.data(); }
    size_t size() const { return text_.size(); }

 private:
    std::string text_;
    std::map<std::string, uint16_t> index_;
    bool frozen_ = false;
};

// Records are appended to one byte vector in the order of the calls, and nested callbacks write
// the records that lie inside an outer one. Places are kept as offsets because growing the vector
// moves its storage. With a type head at 0, a SEQUENCE follows at 4, its first component at 12 and
// that component's INTEGER at 16.
class Module {
 public:
    Module(Symbols& syms, const std::string& name, unsigned char deftag)
        : syms_(syms), name_(syms.add(name)), deftag_(deftag) {}

    // This is where the next record will start. Taken after a body has run, it is the end
    // reference for the enclosing record.
    uint16_t here() const { return static_cast<uint16_t>(mt_.size()); }
    // Lets a test alter the raw table. Changing its size after finish() would leave the module
    // definition with a stale pointer or size.
    std::vector<uint8_t>& bytes() { return mt_; }

    // Type assignment: TYPE_HEAD, then the type's records.
    uint16_t type(const std::string& name, const Fn& body) {
        uint16_t at = rec(meta::TYPE_HEAD, 4);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        heads_.push_back({name, at});
        body();
        return at;
    }

    // Tag record (IMPLICIT_TAG or EXPLICIT_TAG) around the tagged type.
    uint16_t tag(bool explicitTag, const std::string& name, uint8_t cls, int32_t num, const Fn& tagged,
                 int32_t p1 = -1, int32_t p2 = -1) {
        // Fixed fields are written before the tagged type's records, but the end reference at +20
        // has to wait until tagged() has run and the end is known.
        uint16_t at = rec(explicitTag ? meta::EXPLICIT_TAG : meta::IMPLICIT_TAG, 24);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        mt_[at + 4] = cls;
        meta::put32(mt_.data(), at + 8, num);
        meta::put32(mt_.data(), at + 12, p1);
        meta::put32(mt_.data(), at + 16, p2);
        tagged();
        meta::put16(mt_.data(), at + 20, here());
        return at;
    }
    uint16_t implicitTag(const std::string& name, uint8_t cls, int32_t num, const Fn& t) {
        return tag(false, name, cls, num, t);
    }
    uint16_t explicitTag(const std::string& name, uint8_t cls, int32_t num, const Fn& t) {
        return tag(true, name, cls, num, t);
    }

    // INTEGER / ENUMERATED / BIT STRING with named numbers, then constraints.
    uint16_t numbered(uint8_t code, const std::string& name, const std::vector<std::pair<std::string, int32_t>>& named,
                      const Fn& constraints = {}) {
        // The end reference at +4 covers the named numbers and stops before the constraints. Two
        // names give 6 + 2 * 8, so it reads at + 22; without names it is at + 6.
        uint16_t at = rec(code, 6);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        for (auto& [n, v] : named) {
            uint16_t r = rec(meta::NAMED_NUMBER, 8);
            meta::put16(mt_.data(), r + 2, syms_.add(n));
            meta::put32(mt_.data(), r + 4, v);
        }
        meta::put16(mt_.data(), at + 4, here());
        if (constraints) constraints();
        return at;
    }
    uint16_t integer(const std::string& name, const Fn& constraints = {}) {
        return numbered(meta::INTEGER, name, {}, constraints);
    }
    uint16_t enumerated(const std::string& name, const std::vector<std::pair<std::string, int32_t>>& named) {
        return numbered(meta::ENUMERATED, name, named);
    }
    uint16_t bitString(const std::string& name, const Fn& constraints = {}) {
        return numbered(meta::BIT_STRING, name, {}, constraints);
    }

    // Four-byte type records: BOOLEAN, NULL, OCTET STRING, ANY, OBJECT
    // IDENTIFIER, REAL.
    uint16_t simple(uint8_t code, const std::string& name, const Fn& constraints = {}) {
        // There is no end reference in this record, so constraints simply follow it.
        uint16_t at = rec(code, 4);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        if (constraints) constraints();
        return at;
    }
    uint16_t boolean(const std::string& n) { return simple(meta::BOOLEAN, n); }
    uint16_t null(const std::string& n) { return simple(meta::NULL_TYPE, n); }
    uint16_t octetString(const std::string& n, const Fn& c = {}) { return simple(meta::OCTET_STRING, n, c); }
    uint16_t oid(const std::string& n) { return simple(meta::OBJECT_IDENTIFIER, n); }
    uint16_t any(const std::string& n) { return simple(meta::ANY, n); }

    uint16_t charString(const std::string& name, uint8_t universal, const Fn& constraints = {}) {
        uint16_t at = rec(meta::CharacterString, 6);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        // The tag number goes in as a single byte; the round-trip test passes 19 for
        // PrintableString.
        mt_[at + 4] = universal;
        if (constraints) constraints();
        return at;
    }

    uint16_t anyDefinedBy(const std::string& name, uint16_t definingType) {
        uint16_t at = rec(meta::ANY_DEFINED_BY, 6);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        // The offset is stored as given and finish() does not resolve it, so the defining type's
        // record must already have been built.
        meta::put16(mt_.data(), at + 4, definingType);
        return at;
    }

    uint16_t sequence(const std::string& name, const Fn& components, const Fn& constraints = {}) {
        return group(meta::SEQUENCE, name, components, constraints);
    }
    uint16_t set(const std::string& name, const Fn& components) { return group(meta::SET, name, components, {}); }

    uint16_t component(const Fn& t) { return comp(meta::COMPONENT, t, {}); }
    uint16_t optional(const Fn& t) { return comp(meta::OPTIONAL_COMPONENT, t, {}); }
    // The value callback writes its record, for example with intValue(), behind the type and still
    // inside the component.
    uint16_t defaulted(const Fn& t, const Fn& value) { return comp(meta::DEFAULT_COMPONENT, t, value); }

    uint16_t sequenceOf(const std::string& name, const Fn& element, const Fn& size = {}) {
        return listOf(meta::SEQUENCE_OF, name, element, size);
    }
    uint16_t setOf(const std::string& name, const Fn& element) { return listOf(meta::SET_OF, name, element, {}); }

    uint16_t choice(const std::string& name, const Fn& alternatives) {
        uint16_t at = rec(meta::CHOICE, 6);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        alternatives();
        // The end reference is taken before CHOICE_END is appended, so it names that closing
        // record and not the one after it.
        meta::put16(mt_.data(), at + 4, here());
        rec(meta::CHOICE_END, 1);
        return at;
    }
    uint16_t alternative(const Fn& t) {
        uint16_t at = rec(meta::CHOICE_ALTERNATIVE, 4);
        t();
        // The end of one alternative is the start of the next, or of CHOICE_END after the last.
        meta::put16(mt_.data(), at + 2, here());
        return at;
    }

    // LOCAL_REFERENCE to a type of this module, patched in finish().
    uint16_t ref(const std::string& name, const std::string& typeName) {
        // The target at +4 stays zero until finish(), so a type may refer to itself or to one
        // defined later.
        uint16_t at = rec(meta::LOCAL_REFERENCE, 6);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        refs_.push_back({at, typeName});
        return at;
    }

    // EXTERNAL_REFERENCE with its import entry.
    uint16_t extRef(const std::string& name, const std::string& module, const std::string& symbol) {
        uint16_t at = rec(meta::EXTERNAL_REFERENCE, 8);
        uint16_t m = syms_.add(module), s = syms_.add(symbol);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        meta::put16(mt_.data(), at + 4, m);
        meta::put16(mt_.data(), at + 6, s);
        bool known = false;
        // Two references to the same symbol of the same module share one import entry. Comparing
        // offsets is enough because the symbol table stores a name once.
        for (auto& i : imports_) known = known || (i.modname == m && i.symname == s);
        if (!known) imports_.push_back({m, s, nullptr, 0});
        return at;
    }

    uint16_t selection(const std::string& name, uint16_t alternativeType, const Fn& chosenType) {
        uint16_t at = rec(meta::SELECTION, 8);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        meta::put16(mt_.data(), at + 4, alternativeType);
        // The chosen type's records follow directly, and the end reference at +6 closes over them.
        chosenType();
        meta::put16(mt_.data(), at + 6, here());
        return at;
    }

    // Subtype constraints.
    uint16_t constraint(const Fn& elements) {
        uint16_t at = rec(meta::CONSTRAINT, 4);
        elements();
        meta::put16(mt_.data(), at + 2, here());
        return at;
    }
    uint16_t valueRange(uint8_t flags, int32_t lo, int32_t hi) {
        uint16_t at = rec(meta::VALUE_RANGE, 12);
        // Both bounds are written whatever the flags say.
        mt_[at + 1] = flags;
        meta::put32(mt_.data(), at + 4, lo);
        meta::put32(mt_.data(), at + 8, hi);
        return at;
    }
    uint16_t sizeConstraint(const Fn& elements) {
        uint16_t at = rec(meta::SIZE_CONSTRAINT, 4);
        elements();
        meta::put16(mt_.data(), at + 2, here());
        return at;
    }
    uint16_t intValue(int32_t v) {
        uint16_t at = rec(meta::INTEGER_VALUE, 8);
        meta::put32(mt_.data(), at + 4, v);
        return at;
    }
    uint16_t booleanValue(bool v) {
        uint16_t at = rec(meta::BOOLEAN_VALUE, 2);
        mt_[at + 1] = v ? 1 : 0;
        return at;
    }

    // Offset of a type's TYPE_HEAD.
    uint16_t head(const std::string& name) const {
        // With duplicate type names the first one defined is found.
        for (auto& h : heads_)
            if (h.name == name) return h.offset;
        throw std::logic_error("no type " + name);
    }

    // Patches references and fills the module definition. Call after the
    // shared symbol table is frozen.
    moddef* finish() {
        // Resolution waits until here because the heads are then known. A name without a type in
        // this module throws, before the definition is touched.
        for (auto& r : refs_) meta::put16(mt_.data(), r.at + 4, head(r.type));
        char* symtbl = syms_.data();
        std::vector<std::pair<std::string, uint16_t>> sorted;
        for (auto& h : heads_) sorted.push_back({h.name, h.offset});
        // The type index is ordered by name in byte order, not by position: with B at 0 and A at
        // 40 it becomes 40, 0.
        std::sort(sorted.begin(), sorted.end(),
                  [](auto& a, auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
        // Clearing first lets finish() run again after more records were added, without doubling
        // the index.
        index_.clear();
        for (auto& s : sorted) index_.push_back(s.second);
        // The definition borrows its pointers from this object's vectors and from the symbol
        // table. Both must outlive it, and adding records or imports afterwards calls for another
        // finish().
        def_ = moddef{};
        def_.modname = symtbl + name_;
        def_.symtbl = symtbl;
        def_.deftag = deftag_;
        def_.metatbl = mt_.data();
        def_.tblsize = static_cast<unsigned short>(mt_.size());
        def_.numtypes = static_cast<int>(index_.size());
        def_.typeidx = index_.empty() ? nullptr : index_.data();
        def_.numimps = static_cast<int>(imports_.size());
        def_.imports = imports_.empty() ? nullptr : imports_.data();
        return &def_;
    }
    // The address is the one finish() returns, but the fields are zero until it has run.
    moddef* def() { return &def_; }

 private:
    struct Head {
        std::string name;
        uint16_t offset;
    };
    struct Ref {
        uint16_t at;
        std::string type;
    };

    // New bytes are zero, so fields that a caller leaves alone have a defined value. The size
    // check comes before the growth, so a refused record leaves the table unchanged.
    uint16_t rec(uint8_t code, size_t size) {
        uint16_t at = here();
        if (mt_.size() + size > meta::kMaxMetatableSize) throw std::length_error("metatable too large");
        mt_.resize(mt_.size() + size, 0);
        mt_[at] = code;
        return at;
    }
    // SEQUENCE and SET share this layout, closing record included. The end reference at +6 names
    // SEQUENCE_END, and constraints lie behind that record, outside the group.
    uint16_t group(uint8_t code, const std::string& name, const Fn& components, const Fn& constraints) {
        uint16_t at = rec(code, 8);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        components();
        meta::put16(mt_.data(), at + 6, here());
        rec(meta::SEQUENCE_END, 1);
        if (constraints) constraints();
        return at;
    }
    uint16_t comp(uint8_t code, const Fn& t, const Fn& value) {
        // A DEFAULT component is two bytes longer and has its end reference at +4; the other kinds
        // have it at +2. This choice and the one in the patch below must stay in step.
        uint16_t at = rec(code, code == meta::DEFAULT_COMPONENT ? 6 : 4);
        t();
        if (value) value();
        meta::put16(mt_.data(), at + (code == meta::DEFAULT_COMPONENT ? 4 : 2), here());
        return at;
    }
    uint16_t listOf(uint8_t code, const std::string& name, const Fn& element, const Fn& size) {
        uint16_t at = rec(code, 6);
        meta::put16(mt_.data(), at + 2, syms_.add(name));
        // A size constraint comes before the element here, whereas the constraints of other types
        // follow them. Both lie within the end reference.
        if (size) size();
        element();
        meta::put16(mt_.data(), at + 4, here());
        return at;
    }

    // Held by reference so that several modules can share one table; it must outlive the module.
    Symbols& syms_;
    uint16_t name_;
    unsigned char deftag_;
    std::vector<uint8_t> mt_;
    std::vector<Head> heads_;
    std::vector<Ref> refs_;
    std::vector<tbldex> index_;
    std::vector<berimp> imports_;
    moddef def_{};
};

}  // namespace zeltest
