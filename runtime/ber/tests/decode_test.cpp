// Tree-to-contents decoding: tag tests, SEQUENCE and SET component rules,
// SEQUENCE OF, CHOICE, ANY, explicit tags, references across modules,
// segment tests, the constraint step, the user decode exit and the error
// report.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ber/berlimits.h"
#include "schema_builder.h"
#include "test_support.h"
#include "tree_util.h"

using namespace zeltest;
namespace mt = zel::meta;

namespace {

// Checks how structures decoded from BER octets are matched against types that each test builds in
// memory. A test describes its types through the module builder, calls build() to finish and
// register the module, turns octets into a tree with tree(), and passes that tree to match(),
// which runs ZELdecode from the head of the named type. Besides the return code, the tests look at
// what the match leaves behind: names and base types in the tree, the array indexed by record
// offset, and the error report. The types must be complete before build(), and trees and matches
// need it done first. The fixture frees its trees, while the test across two modules manages its
// own objects.
struct Fixture {
    Symbols syms;
    Module m;
    Env env;  // after the module: unloads it while its records still exist
    moddef* def = nullptr;
    std::vector<zelstruct*> trees;

    explicit Fixture(unsigned char deftag = ZEL_EXPLICIT) : m(syms, "Test", deftag) {}
    // The body runs before any member is destroyed, so `env` is still there to free the trees
    // with.
    ~Fixture() {
        for (zelstruct* t : trees) ZELfreezel(t, env);
    }
    // The symbols are frozen before the module is finished. ASSERT_EQ needs a function returning
    // void, and a failure leaves build() but not the test that called it.
    void build() {
        syms.freeze();
        def = m.finish();
        ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
    }
    // A structural tree from BER octets.
    zelstruct* tree(const std::vector<unsigned char>& s) {
        zelstruct* t = nullptr;
        EXPECT_EQ(decodeStream(env, s, false, &t, nullptr), 0);
        // The fixture owns the tree from here on, so a test must not free it.
        trees.push_back(t);
        return t;
    }
    // Matches `t` against type `name`; err* receive the error report.
    int match(const std::string& name, zelstruct* t, uint16_t* erroff = nullptr, zelstruct** errzel = nullptr,
              zelstruct** array = nullptr, void* ud = nullptr) {
        // ZELdecode takes the offset and the structure by address and reports through them, so
        // both are local copies; the caller's `t` still points to the root afterwards.
        unsigned short off = m.head(name);
        zelstruct* z = t;
        int rc = ZELdecode(def, &off, &z, array, env, ud);
        if (erroff != nullptr) *erroff = off;
        if (errzel != nullptr) *errzel = z;
        return rc;
    }
};

TEST(Decode, SequenceOptionalBeforeMandatory) {
    Fixture f;
    uint16_t a = 0, b = 0;
    f.m.type("S", [&] {
        f.m.sequence("SEQUENCE", [&] {
            // The builder calls return the offset of the record they add, which later indexes the
            // array of matched structures.
            f.m.optional([&] { a = f.m.integer("a"); });
            f.m.component([&] { b = f.m.boolean("b"); });
        });
    });
    f.build();
    zelstruct** arr = nullptr;
    ASSERT_EQ(ZELallocateZelTreeArray(f.def, &arr), 0);
    // The only child is a BOOLEAN, so the optional `a` is passed over and `b` takes it. The array
    // then has no structure for `a`.
    zelstruct* t = f.tree(bytes({0x30, 3, 1, 1, 0xFF}));
    ASSERT_EQ(f.match("S", t, nullptr, nullptr, arr), 0);
    EXPECT_STREQ(t->typname, "S");
    EXPECT_EQ(t->basetype, ZEL_BT_SEQUENCE);
    EXPECT_STREQ(t->child->typname, "b");
    EXPECT_STREQ(t->child->modname, "Test");
    EXPECT_EQ(t->child->basetype, ZEL_BT_BOOLEAN);
    EXPECT_EQ(arr[b], t->child);
    EXPECT_EQ(arr[a], nullptr);
    // The SEQUENCE record lies 4 past the head of its type, and the root is entered under that
    // record.
    EXPECT_EQ(arr[f.m.head("S") + 4], t);
    // Both, and a structure left over.
    EXPECT_EQ(f.match("S", f.tree(bytes({0x30, 6, 2, 1, 5, 1, 1, 0}))), 0);
    // The first BOOLEAN satisfies `b`, and the second finds no component left.
    EXPECT_EQ(f.match("S", f.tree(bytes({0x30, 6, 1, 1, 0, 1, 1, 0}))), ZEL_DECODE_MISMATCH);
    // The mandatory component missing.
    EXPECT_EQ(f.match("S", f.tree(bytes({0x30, 3, 2, 1, 5}))), ZEL_DECODE_MISMATCH);
    // Wrong outer tag: not of this type.
    EXPECT_EQ(f.match("S", f.tree(bytes({0x31, 3, 1, 1, 0}))), ZEL_DECODE_NOT_THIS_TYPE);
    ZELfreeZelTreeArray(arr);
}

TEST(Decode, SetMatchesInAnyOrder) {
    Fixture f;
    f.m.type("S", [&] {
        f.m.set("SET", [&] {
            f.m.component([&] { f.m.integer("a"); });
            f.m.component([&] { f.m.octetString("b"); });
            f.m.optional([&] { f.m.boolean("c"); });
        });
    });
    f.build();
    // The OCTET STRING comes first although `a` is declared first. The children keep their encoded
    // order and get the names of the components they matched.
    zelstruct* t = f.tree(bytes({0x31, 6, 4, 1, 0x41, 2, 1, 5}));
    ASSERT_EQ(f.match("S", t), 0);
    EXPECT_EQ(t->basetype, ZEL_BT_SET);
    EXPECT_STREQ(t->child->typname, "b");
    EXPECT_STREQ(t->child->next->typname, "a");
    // A matched child is no longer pending; one that stays pending makes the SET fail, as the next
    // case shows.
    EXPECT_EQ(t->child->pending, 0);
    // Two children of the same tag for one component: one stays pending.
    EXPECT_EQ(f.match("S", f.tree(bytes({0x31, 9, 2, 1, 5, 4, 1, 0x41, 2, 1, 6}))), ZEL_DECODE_MISMATCH);
    // A mandatory component that matches no child.
    EXPECT_EQ(f.match("S", f.tree(bytes({0x31, 3, 2, 1, 5}))), ZEL_DECODE_MISMATCH);
}

TEST(Decode, PrimitiveFormsAndLengths) {
    Fixture f;
    f.m.type("B", [&] { f.m.boolean("BOOLEAN"); });
    f.m.type("N", [&] { f.m.null("NULL"); });
    f.m.type("I", [&] { f.m.integer("INTEGER"); });
    f.build();
    // The tag fits, but a BOOLEAN needs exactly one contents octet, so this is a mismatch.
    EXPECT_EQ(f.match("B", f.tree(bytes({1, 2, 0, 0}))), ZEL_DECODE_MISMATCH);
    EXPECT_EQ(f.match("B", f.tree(bytes({1, 1, 0}))), 0);
    EXPECT_EQ(f.match("N", f.tree(bytes({5, 1, 0}))), ZEL_DECODE_MISMATCH);
    EXPECT_EQ(f.match("I", f.tree(bytes({0x22, 3, 2, 1, 5}))), ZEL_DECODE_MISMATCH);  // constructed INTEGER

    // NULL matches without a call of the user decode exit.
    struct Calls {
        // A member of a local struct cannot capture `calls`, so the vector arrives through the
        // user pointer. Each entry holds the record offset and whether a structure was passed;
        // returning 0 lets the decode go on.
        static int exit(unsigned short off, zelstruct* z, unsigned char*, int, void* ud) {
            static_cast<std::vector<std::pair<int, bool>>*>(ud)->push_back({off, z != nullptr});
            return 0;
        }
    };
    std::vector<std::pair<int, bool>> calls;
    ZELsetUsrDec(Calls::exit, f.env);
    EXPECT_EQ(f.match("N", f.tree(bytes({5, 0})), nullptr, nullptr, nullptr, &calls), 0);
    ASSERT_EQ(calls.size(), 1u);  // only the type head's announcement
    EXPECT_EQ(calls[0], std::make_pair(static_cast<int>(f.m.head("N")), false));
    // Without this the announcement from the NULL match would be counted again below.
    calls.clear();
    EXPECT_EQ(f.match("I", f.tree(bytes({2, 1, 5})), nullptr, nullptr, nullptr, &calls), 0);
    ASSERT_EQ(calls.size(), 2u);
    // The second call belongs to the INTEGER record, 4 past the head, and unlike the announcement
    // it carries a structure.
    EXPECT_EQ(calls[1], std::make_pair(static_cast<int>(f.m.head("I") + 4), true));
}

TEST(Decode, UserExitFailureAndRestore) {
    Fixture f;
    f.m.type("I", [&] { f.m.integer("INTEGER"); });
    f.build();
    struct Exits {
        // The announcement of the type head has no structure and gets 0, so the refusal comes from
        // the INTEGER value itself.
        static int refuseValues(unsigned short, zelstruct* z, unsigned char*, int, void*) { return z ? 3 : 0; }
    };
    ZELsetUsrDec(Exits::refuseValues, f.env);
    EXPECT_EQ(f.match("I", f.tree(bytes({2, 1, 5}))), ZEL_DECODE_EXIT);
    // A failing decode leaves the exit installed in the environment.
    EXPECT_EQ(f.env->decexit, Exits::refuseValues);
}

TEST(Decode, ConstraintStep) {
    Fixture f;
    // The lower bound itself is excluded, so 1 fails while 2 and 5 pass.
    f.m.type("Open", [&] { f.m.integer("INTEGER", [&] { f.m.constraint([&] { f.m.valueRange(mt::kLowerExcluded, 1, 5); }); }); });
    f.m.type("Any", [&] {
        f.m.integer("INTEGER", [&] {
            // With both bounds marked absent the two zeros are not tested against, and even a
            // five-octet value passes.
            f.m.constraint([&] { f.m.valueRange(mt::kNoLowerBound | mt::kNoUpperBound, 0, 0); });
        });
    });
    f.m.type("Union", [&] {
        f.m.integer("INTEGER", [&] {
            f.m.constraint([&] {
                f.m.valueRange(0, 1, 5);
                f.m.valueRange(0, 10, 20);
            });
        });
    });
    f.m.type("Size3", [&] {
        f.m.octetString("OCTET STRING", [&] { f.m.constraint([&] { f.m.sizeConstraint([&] { f.m.intValue(3); }); }); });
    });
    f.m.type("Size2to4", [&] {
        f.m.octetString("OCTET STRING", [&] {
            // Unlike the value ranges of `Union`, the entries of a size constraint are all tried:
            // length 7 passes by the single value, length 2 by the range, and 5 fits neither.
            f.m.constraint([&] { f.m.sizeConstraint([&] {
                f.m.intValue(7);
                f.m.valueRange(0, 2, 4);
            }); });
        });
    });
    f.build();
    // `s` is the whole encoding: {2, 1, 6} is the INTEGER 6, and in the size cases the second
    // number is the length under test.
    struct Case {
        const char* type;
        std::vector<unsigned char> s;
        int rc;
    } cases[] = {
        {"Open", {2, 1, 1}, ZEL_DECODE_CONSTRAINT},
        {"Open", {2, 1, 2}, 0},
        {"Open", {2, 1, 5}, 0},
        {"Open", {2, 1, 6}, ZEL_DECODE_CONSTRAINT},
        {"Open", {2, 5, 0, 0x80, 0, 0, 0}, ZEL_DECODE_CONSTRAINT},   // beyond 32 bits: outside a finite bound
        {"Any", {2, 4, 0x80, 0, 0, 0}, 0},
        {"Any", {2, 5, 0x7F, 0, 0, 0, 0}, 0},
        {"Union", {2, 1, 15}, ZEL_DECODE_CONSTRAINT},                // only the first range is tested
        {"Union", {2, 1, 3}, 0},
        {"Size3", {4, 3, 1, 2, 3}, 0},
        {"Size3", {4, 4, 1, 2, 3, 4}, ZEL_DECODE_CONSTRAINT},
        {"Size2to4", {4, 2, 1, 2}, 0},
        {"Size2to4", {4, 7, 1, 2, 3, 4, 5, 6, 7}, 0},
        {"Size2to4", {4, 5, 1, 2, 3, 4, 5}, ZEL_DECODE_CONSTRAINT},
    };
    for (auto& c : cases) EXPECT_EQ(f.match(c.type, f.tree(c.s)), c.rc) << c.type << " " << c.s.size();
}

TEST(Decode, ConstructedStringSegments) {
    Fixture f;
    f.m.type("O", [&] { f.m.octetString("OCTET STRING"); });
    f.build();
    // 0x24 is the OCTET STRING tag 4 with the constructed bit 0x20; its 8 octets are two segments
    // of 4 octets each.
    zelstruct* t = f.tree(bytes({0x24, 8, 4, 2, 0x41, 0x42, 4, 2, 0x43, 0x44}));
    ASSERT_EQ(f.match("O", t), 0);
    EXPECT_EQ(t->basetype, ZEL_BT_OCTET_STRING);
    EXPECT_EQ(t->child->basetype, ZEL_BT_OCTET_STRING);
    EXPECT_EQ(t->child->next->basetype, ZEL_BT_OCTET_STRING);
    // Segments nest; a segment of another tag fails.
    EXPECT_EQ(f.match("O", f.tree(bytes({0x24, 6, 0x24, 4, 4, 2, 0x41, 0x42}))), 0);
    EXPECT_EQ(f.match("O", f.tree(bytes({0x24, 8, 4, 2, 0x41, 0x42, 3, 2, 0, 0x44}))), ZEL_DECODE_MISMATCH);
}

TEST(Decode, ExplicitTagWrapsExactlyOneStructure) {
    Fixture f;
    uint16_t tag = 0;
    f.m.type("E", [&] { tag = f.m.explicitTag("EXPLICIT", 0, 1, [&] { f.m.integer("INTEGER"); }); });
    f.build();
    zelstruct** arr = nullptr;
    ASSERT_EQ(ZELallocateZelTreeArray(f.def, &arr), 0);
    zelstruct* t = f.tree(bytes({0xA1, 3, 2, 1, 5}));
    ASSERT_EQ(f.match("E", t, nullptr, nullptr, arr), 0);
    // The outer structure takes the base type of the one it wraps, although it has no contents of
    // its own.
    EXPECT_EQ(t->basetype, ZEL_BT_INTEGER);
    EXPECT_EQ(arr[tag], t);
    // The INTEGER record lies 24 past the record of the tag, so wrapper and wrapped structure have
    // separate entries.
    EXPECT_EQ(arr[tag + 24], t->child);
    ZELfreeZelTreeArray(arr);
    // Each way to break the tag has its own result here: no child is misplaced, a second child is
    // a mismatch, and another tag number means not this type.
    EXPECT_EQ(f.match("E", f.tree(bytes({0xA1, 0}))), ZEL_DECODE_MISPLACED);
    EXPECT_EQ(f.match("E", f.tree(bytes({0xA1, 6, 2, 1, 5, 2, 1, 6}))), ZEL_DECODE_MISMATCH);
    EXPECT_EQ(f.match("E", f.tree(bytes({0x81, 1, 5}))), ZEL_DECODE_MISMATCH);  // primitive
    EXPECT_EQ(f.match("E", f.tree(bytes({0xA2, 3, 2, 1, 5}))), ZEL_DECODE_NOT_THIS_TYPE);
}

TEST(Decode, ChoiceAndAny) {
    for (unsigned char deftag : {ZEL_EXPLICIT, ZEL_IMPLICIT}) {
        // Each round needs a new fixture because the default tagging is fixed when the module is
        // created.
        Fixture f(deftag);
        f.m.type("C", [&] {
            f.m.choice("CHOICE", [&] {
                f.m.alternative([&] { f.m.integer("num"); });
                f.m.alternative([&] { f.m.octetString("text"); });
            });
        });
        f.m.type("TaggedChoice", [&] { f.m.implicitTag("IMPLICIT", 0, 0, [&] { f.m.ref("C", "C"); }); });
        f.m.type("A", [&] { f.m.any("ANY"); });
        f.m.type("TaggedAny", [&] { f.m.implicitTag("IMPLICIT", 0, 0, [&] { f.m.any("ANY"); }); });
        f.build();
        zelstruct* t = f.tree(bytes({4, 1, 0x41}));
        ASSERT_EQ(f.match("C", t), 0);
        // A CHOICE adds no level to the tree, so the structure itself takes the name of the chosen
        // alternative.
        EXPECT_STREQ(t->typname, "text");
        EXPECT_EQ(f.match("C", f.tree(bytes({1, 1, 0}))), ZEL_DECODE_NOT_THIS_TYPE);
        zelstruct* a = f.tree(bytes({0x30, 0}));
        ASSERT_EQ(f.match("A", a), 0);
        EXPECT_STREQ(a->typname, "A");
        EXPECT_EQ(a->basetype, 0);  // an ANY keeps the base type it had
        // An implicit tag around a CHOICE or an ANY fails under either default; the module's
        // default tagging decides which code comes back.
        const int want = deftag == ZEL_EXPLICIT ? -1 : -2;
        EXPECT_EQ(f.match("TaggedChoice", f.tree(bytes({0x80, 1, 0}))), want);
        EXPECT_EQ(f.match("TaggedAny", f.tree(bytes({0x80, 1, 0}))), want);
    }
}

TEST(Decode, SequenceOfAndSetOf) {
    Fixture f;
    f.m.type("L", [&] { f.m.sequenceOf("SEQUENCE OF", [&] { f.m.integer("INTEGER"); }, [&] {
        f.m.sizeConstraint([&] { f.m.intValue(1); });  // skipped without a test
    }); });
    f.m.type("S", [&] { f.m.setOf("SET OF", [&] { f.m.boolean("BOOLEAN"); }); });
    f.build();
    // Two elements match although the size constraint names 1, and so does the empty list below.
    zelstruct* t = f.tree(bytes({0x30, 6, 2, 1, 1, 2, 1, 2}));
    ASSERT_EQ(f.match("L", t), 0);
    EXPECT_EQ(t->basetype, ZEL_BT_SEQUENCE_OF);
    EXPECT_EQ(t->child->next->basetype, ZEL_BT_INTEGER);
    EXPECT_EQ(f.match("L", f.tree(bytes({0x30, 0}))), 0);
    // A wrong element gives the same code as the wrong outer tag in the last case, so the code
    // alone does not tell them apart.
    EXPECT_EQ(f.match("L", f.tree(bytes({0x30, 6, 2, 1, 1, 1, 1, 0}))), ZEL_DECODE_NOT_THIS_TYPE);
    EXPECT_EQ(f.match("S", f.tree(bytes({0x31, 3, 1, 1, 0}))), 0);
    EXPECT_EQ(f.match("S", f.tree(bytes({0x30, 3, 1, 1, 0}))), ZEL_DECODE_NOT_THIS_TYPE);
}

TEST(Decode, ErrorReportNamesTheLastRecordAndStructure) {
    Fixture f;
    uint16_t bad = 0;
    f.m.type("S", [&] {
        f.m.sequence("SEQUENCE", [&] {
            f.m.component([&] { f.m.integer("a"); });
            f.m.component([&] { f.m.sequence("inner", [&] { f.m.component([&] { bad = f.m.boolean("flag"); }); }); });
        });
    });
    f.build();
    // The inner SEQUENCE holds a BOOLEAN with two contents octets. Everything before it matches,
    // so the failure lies at the third level.
    zelstruct* t = f.tree(bytes({0x30, 9, 2, 1, 5, 0x30, 4, 1, 2, 0, 0}));
    uint16_t erroff = 0;
    zelstruct* errzel = nullptr;
    EXPECT_EQ(f.match("S", t, &erroff, &errzel), ZEL_DECODE_MISMATCH);
    // The report names the innermost record and structure reached, not the type `S` or the root
    // that the call started from.
    EXPECT_EQ(erroff, bad);
    EXPECT_EQ(errzel, t->child->next->child);
}

TEST(Decode, ReferencesAcrossModules) {
    Symbols syms;
    Module a(syms, "A", ZEL_EXPLICIT), b(syms, "B", ZEL_EXPLICIT);
    // Declared after both modules so that it is destroyed before them, as in the fixture.
    Env env;
    a.type("UsesB", [&] {
        a.sequence("SEQUENCE", [&] {
            a.component([&] { a.extRef("item", "B", "Item"); });
            a.component([&] { a.ref("local", "Local"); });
        });
    });
    a.type("Local", [&] { a.boolean("BOOLEAN"); });
    b.type("Item", [&] { b.integer("INTEGER"); });
    syms.freeze();
    moddef* da = a.finish();
    moddef* db = b.finish();
    ASSERT_EQ(ZELaddmodule(da, &env->modules), 0);
    zelstruct* t = nullptr;
    ASSERT_EQ(decodeStream(env, bytes({0x30, 6, 2, 1, 5, 1, 1, 0}), false, &t, nullptr), 0);
    unsigned short off = a.head("UsesB");
    zelstruct* z = t;
    // Module B is not registered yet, so the reference to `Item` cannot be followed.
    EXPECT_EQ(ZELdecode(da, &off, &z, nullptr, env, nullptr), ZEL_DECODE_UNRESOLVED);
    ASSERT_EQ(ZELaddmodule(db, &env->modules), 0);
    ASSERT_EQ(ZELresolveallimports(&env->modules), 0);
    // The failed call may have changed both variables for its error report, so they are set again
    // before the retry.
    off = a.head("UsesB");
    z = t;
    ASSERT_EQ(ZELdecode(da, &off, &z, nullptr, env, nullptr), 0);
    // The structure keeps the component's name `item`, while its base type comes from the
    // referenced type.
    EXPECT_STREQ(t->child->typname, "item");
    EXPECT_EQ(t->child->basetype, ZEL_BT_INTEGER);
    EXPECT_STREQ(t->child->next->typname, "local");
    EXPECT_EQ(t->child->next->basetype, ZEL_BT_BOOLEAN);
    ZELfreezel(t, env);
}

TEST(Decode, RecursiveTypeWithoutProgressStops) {
    Fixture f;
    f.m.type("Loop", [&] {
        f.m.choice("CHOICE", [&] {
            // This alternative leads back to `Loop` with the same structure and uses up no octets,
            // so only the depth limit ends it. That error ends the whole match: `stop` would fit
            // the INTEGER but does not rescue it.
            f.m.alternative([&] { f.m.ref("again", "Loop"); });
            f.m.alternative([&] { f.m.integer("stop"); });
        });
    });
    f.build();
    EXPECT_EQ(f.match("Loop", f.tree(bytes({2, 1, 5}))), zel::ber::kDecodeTooDeep);
}

// A range record where a type belongs, met by a structure that an earlier
// match gave the INTEGER base type without giving it contents (an explicit
// tag takes its child's base type): no value to test, so -2, and the INTEGER
// contents are never read.
TEST(Decode, RangeRecordAsATypeOnAStructureWithoutContents) {
    Fixture f;
    f.m.type("Wrapped", [&] { f.m.explicitTag("Wrapped", mt::CLASS_CONTEXT_SPECIFIC, 0, [&] { f.m.integer("INTEGER"); }); });
    f.m.type("Range", [&] { f.m.valueRange(0, 1, 5); });
    f.build();
    zelstruct* t = f.tree(bytes({0xA0, 3, 2, 1, 7}));
    // The same tree goes through both matches on purpose: this one leaves the INTEGER base type on
    // the outer structure, which the second then meets without contents.
    ASSERT_EQ(f.match("Wrapped", t), 0);
    ASSERT_EQ(t->basetype, ZEL_BT_INTEGER);
    ASSERT_EQ(t->contents, nullptr);
    EXPECT_EQ(f.match("Range", t), ZEL_DECODE_MISPLACED);
}

}  // namespace
