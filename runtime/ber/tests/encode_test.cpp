// Contents-to-tree encoding: the handlers, their lengths in the three modes,
// the contents array and ContList rules, the encode exit protocol and the
// result codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ber/berlimits.h"
#include "schema_builder.h"
#include "test_support.h"
#include "tree_util.h"

using namespace zeltest;
namespace mt = zel::meta;

namespace {

// Contents shared by the tests. Fixture::set() stores only the pointer, so the octets have static
// storage and outlast the contents array entries that refer to them.
unsigned char kTwo[] = {0x01, 0x02};
unsigned char kOne[] = {0x07};

// A module under construction plus an environment; build() freezes it.
struct Fixture {
    // Declared before m because m's constructor is given it, and members are initialised in
    // declaration order.
    Symbols syms;
    Module m;
    Env env;  // after the module: unloads it while its records still exist
    moddef* def = nullptr;
    contentsitem* contents = nullptr;
    // Trees that encode() got back, plus those that tests push by hand after calling ZELencode
    // directly. A tree must be in here once only, since the destructor releases each entry.
    std::vector<zelstruct*> trees;

    explicit Fixture(unsigned char deftag = ZEL_EXPLICIT, const char* name = "Test") : m(syms, name, deftag) {}
    // The body runs before the members are destroyed, so def and env are still valid for both
    // releases. contents stays null when build() was not run or stopped early.
    ~Fixture() {
        for (zelstruct* t : trees) ZELfreezel(t, env);
        if (contents != nullptr) ZELfreeContentsArray(def, contents);
    }
    // The symbols are frozen before the module is finished, and the contents array is allocated
    // from the finished def. A failed ASSERT returns from build() only, so the calling test goes
    // on and may meet a null contents.
    void build() {
        syms.freeze();
        def = m.finish();
        ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
        ASSERT_EQ(ZELallocateContentsArray(def, &contents), 0);
    }
    // The index is the record offset that the Module builder returned for an element. Tests mark
    // an element absent again by setting content to null, not by changing the length.
    void set(uint16_t off, unsigned char* p, int len) {
        contents[off].content = p;
        contents[off].contlength = len;
    }
    // Encodes type `name`; the tree is released at the end.
    int encode(const std::string& name, zelstruct** tree, unsigned char mode = 0, bool withContents = true,
               unsigned short* erroff = nullptr) {
        // An in/out argument: it enters as the type's head and comes back, after a failure, as the
        // offset of the record where encoding stopped. A fresh copy is therefore made for each
        // call.
        unsigned short off = m.head(name);
        int rc = ZELencode(def, &off, withContents ? contents : nullptr, tree, mode, env, nullptr);
        // The test is on the tree and not on rc, so whatever a failed encode leaves in *tree is
        // released as well.
        if (*tree != nullptr) trees.push_back(*tree);
        if (erroff != nullptr) *erroff = off;
        return rc;
    }
};

// T ::= SEQUENCE { inner SEQUENCE { x INTEGER }, a INTEGER OPTIONAL, b BOOLEAN, c OCTET STRING
// OPTIONAL }. Content is set for x, b and c, which leaves a as the one absent component.
TEST(Encode, SequenceComponentsMandatoryOptionalAndNested) {
    Fixture f;
    uint16_t inner = 0, a = 0, b = 0, c = 0, cComp = 0;
    f.m.type("T", [&] {
        f.m.sequence("SEQUENCE", [&] {
            f.m.component([&] {
                f.m.sequence("inner", [&] { f.m.component([&] { inner = f.m.integer("x"); }); });
            });
            f.m.optional([&] { a = f.m.integer("a"); });
            // Two offsets are kept: b is the BOOLEAN's own record, where content is set, and cComp
            // is the COMPONENT record around it, which the error report names.
            cComp = f.m.component([&] { b = f.m.boolean("b"); });
            f.m.optional([&] { c = f.m.octetString("c"); });
        });
    });
    f.build();
    f.set(inner, kTwo, 2);
    f.set(b, kOne, 1);
    f.set(c, kTwo, 2);
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("T", &t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->typname, "T");
    EXPECT_STREQ(t->modname, "Test");
    EXPECT_EQ(t->basetype, ZEL_BT_SEQUENCE);
    // inner SEQUENCE, b, c; the absent optional a is left out.
    zelstruct* s = t->child;
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->typname, "inner");
    EXPECT_EQ(s->child->tagnum, 2);
    EXPECT_EQ(s->child->log, 4);  // INTEGER of 2 content octets
    ASSERT_NE(s->next, nullptr);
    EXPECT_STREQ(s->next->typname, "b");
    EXPECT_EQ(s->next->parent, t);
    ASSERT_NE(s->next->next, nullptr);
    EXPECT_STREQ(s->next->next->typname, "c");
    // inner takes 2 + 4 = 6 octets, b takes 2 + 1 = 3 and c takes 2 + 2 = 4, so the contents are
    // 13 octets; the identifier and one length octet make 15.
    EXPECT_EQ(t->loc, 6 + 3 + 4);
    EXPECT_EQ(t->log, 2 + 13);
    EXPECT_EQ(encodeTree(f.env, t, false),
              bytes({0x30, 13, 0x30, 4, 2, 2, 1, 2, 1, 1, 7, 4, 2, 1, 2}));

    // A mandatory component missing: -13 at its COMPONENT record.
    f.contents[b].content = nullptr;
    zelstruct* t2 = nullptr;
    unsigned short erroff = 0;
    // x and c still have their content from before, so the missing b alone causes the failure.
    EXPECT_EQ(f.encode("T", &t2, 0, true, &erroff), ZEL_ENCODE_MANDATORY);
    EXPECT_EQ(erroff, cComp);
}

TEST(Encode, SequenceOfUsesContListPerOccurrence) {
    Fixture f;
    uint16_t list = 0, item = 0;
    f.m.type("L", [&] { list = f.m.sequenceOf("SEQUENCE OF", [&] { item = f.m.integer("INTEGER"); }); });
    f.build();
    static unsigned char v[3][1] = {{1}, {2}, {3}};
    contlistitem* cl = nullptr;
    ASSERT_EQ(ZELallocateContListArray(3, &cl), 0);
    for (int k = 0; k < 3; ++k) {
        cl[k].content = v[k];
        cl[k].contlength = 1;
    }
    // The two halves of a SEQUENCE OF sit at different records: the occurrences hang on the
    // element's record, and their count is the contlength of the SEQUENCE OF record itself.
    f.contents[item].contlist = cl;
    f.contents[list].contlength = 3;
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("L", &t), 0);
    EXPECT_EQ(t->basetype, ZEL_BT_SEQUENCE_OF);
    int n = 0;
    // The values 1, 2, 3 were stored in list order, so comparing with n + 1 checks the order of
    // the occurrences as well as their contents.
    for (zelstruct* c = t->child; c != nullptr; c = c->next, ++n) EXPECT_EQ(c->contents[0], n + 1);
    EXPECT_EQ(n, 3);
    // Each INTEGER has one identifier, one length and one content octet: 3 * 3 = 9.
    EXPECT_EQ(t->loc, 9);

    // Count 0: an empty constructed structure in BER mode.
    f.contents[list].contlength = 0;
    zelstruct* e = nullptr;
    ASSERT_EQ(f.encode("L", &e), 0);
    EXPECT_EQ(e->child, nullptr);
    // Only the identifier octet and a length octet of zero remain.
    EXPECT_EQ(e->log, 2);
    // In ZELD mode, untagged (UNIVERSAL) and mandatory, it is absent.
    zelstruct* z = nullptr;
    EXPECT_EQ(f.encode("L", &z, 1), ZEL_ENCODE_ABSENT);
    EXPECT_EQ(z, nullptr);
    // A negative count.
    f.contents[list].contlength = -1;
    zelstruct* bad = nullptr;
    EXPECT_EQ(f.encode("L", &bad), ZEL_ENCODE_COUNT);
}

TEST(Encode, ChoiceTakesTheFirstPresentAlternative) {
    Fixture f;
    uint16_t x = 0, y = 0;
    f.m.type("C", [&] {
        f.m.choice("CHOICE", [&] {
            f.m.alternative([&] { x = f.m.integer("x"); });
            f.m.alternative([&] { y = f.m.octetString("y"); });
        });
    });
    f.build();
    f.set(y, kTwo, 2);
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("C", &t), 0);
    EXPECT_EQ(t->tagnum, 4);
    EXPECT_STREQ(t->typname, "y");
    // y keeps its content, so both alternatives are now present. x is taken because it comes first
    // in the CHOICE, although it was filled in later.
    f.set(x, kOne, 1);
    zelstruct* t2 = nullptr;
    ASSERT_EQ(f.encode("C", &t2), 0);
    EXPECT_STREQ(t2->typname, "x");
    f.contents[x].content = nullptr;
    f.contents[y].content = nullptr;
    zelstruct* t3 = nullptr;
    // With no alternative present the CHOICE reports absence and gives no structure.
    EXPECT_EQ(f.encode("C", &t3), ZEL_ENCODE_ABSENT);
    EXPECT_EQ(t3, nullptr);
}

// In these structures tag class 0 is context-specific and 1 is UNIVERSAL; form 0 is primitive and
// 1 is constructed.
TEST(Encode, ImplicitAndExplicitTags) {
    Fixture f;
    uint16_t i = 0, e = 0, expl = 0;
    f.m.type("I", [&] { f.m.implicitTag("IMPLICIT", 0, 5, [&] { i = f.m.integer("INTEGER"); }); });
    f.m.type("E", [&] { expl = f.m.explicitTag("EXPLICIT", 0, 5, [&] { e = f.m.integer("INTEGER"); }); });
    f.m.type("Outer", [&] {
        f.m.implicitTag("IMPLICIT", 2, 1, [&] { f.m.implicitTag("IMPLICIT", 0, 9, [&] { f.m.null("NULL"); }); });
    });
    f.build();
    f.set(i, kTwo, 2);
    f.set(e, kTwo, 2);
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("I", &t), 0);
    EXPECT_EQ(t->tagclass, 0);
    EXPECT_EQ(t->tagnum, 5);
    EXPECT_EQ(t->form, 0);
    // The implicit tag replaces the class and number of the INTEGER but the base type still tells
    // what the contents are.
    EXPECT_EQ(t->basetype, ZEL_BT_INTEGER);
    zelstruct* x = nullptr;
    ASSERT_EQ(f.encode("E", &x), 0);
    EXPECT_EQ(x->tagclass, 0);
    EXPECT_EQ(x->tagnum, 5);
    EXPECT_EQ(x->form, 1);
    ASSERT_NE(x->child, nullptr);
    EXPECT_EQ(x->child->tagclass, 1);
    EXPECT_EQ(x->child->tagnum, 2);
    EXPECT_EQ(x->child->next, nullptr);
    // The structure made for the explicit tag carries the base type of the element it wraps, not
    // one of its own.
    EXPECT_EQ(x->basetype, ZEL_BT_INTEGER);
    // The wrapped INTEGER is complete with its own header, 2 + 2 = 4 octets, and the outer header
    // adds 2 more.
    EXPECT_EQ(x->loc, 4);
    EXPECT_EQ(x->log, 6);
    // The outermost implicit tag wins.
    f.contents[f.m.head("Outer") + 4 + 24 + 24].content = kOne;
    zelstruct* o = nullptr;
    ASSERT_EQ(f.encode("Outer", &o), 0);
    EXPECT_EQ(o->tagclass, 2);
    EXPECT_EQ(o->tagnum, 1);
    EXPECT_EQ(o->loc, 0);
    EXPECT_EQ(o->basetype, ZEL_BT_NULL);
}

// The two lengths sit on either side of a BER boundary: 127 is the longest content with a
// one-octet length, and 128 needs the long form.
TEST(Encode, BerLengths) {
    Fixture f;
    uint16_t a = 0, b = 0;
    f.m.type("Long", [&] { f.m.implicitTag("IMPLICIT", 0, 31, [&] { a = f.m.octetString("OCTET STRING"); }); });
    f.m.type("Plain", [&] { b = f.m.octetString("OCTET STRING"); });
    f.build();
    static unsigned char big[128];
    f.set(a, big, 128);
    f.set(b, big, 127);
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("Long", &t), 0);
    // Tag number 31 does not fit the single identifier octet and takes a second one, and length
    // 128 is written as 0x81 0x80: 2 + 2 + 128 = 132.
    EXPECT_EQ(t->log, 2 + 2 + 128);
    zelstruct* p = nullptr;
    ASSERT_EQ(f.encode("Plain", &p), 0);
    EXPECT_EQ(p->log, 1 + 1 + 127);
    // Mode 2: no lengths.
    zelstruct* n = nullptr;
    ASSERT_EQ(f.encode("Plain", &n, 2), 0);
    // Without lengths the total is marked -1, while loc still gives the number of content octets.
    EXPECT_EQ(n->log, -1);
    EXPECT_EQ(n->loc, 127);
    // A mode above 2 writes neither output.
    unsigned short off = f.m.head("Plain");
    // A non-null address that is only compared and not followed. It lets the test tell an
    // untouched output from one that was set to null or to a tree.
    zelstruct* sentinel = reinterpret_cast<zelstruct*>(&off);
    zelstruct* out = sentinel;
    // Called directly because Fixture::encode() would queue the non-null sentinel as a tree and
    // release it in the destructor.
    EXPECT_EQ(ZELencode(f.def, &off, f.contents, &out, 3, f.env, nullptr), ZEL_ENCODE_MODE);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(off, f.m.head("Plain"));
}

TEST(Encode, ZeldLengths) {
    Fixture f;
    uint16_t lt = 0, plain = 0, flen = 0, len = 0;
    f.m.type("LT", [&] { f.m.tag(false, "IMPLICIT", 5, 7, [&] { lt = f.m.octetString("OCTET STRING"); }, 2, 2); });
    f.m.type("Plain", [&] { plain = f.m.octetString("OCTET STRING"); });
    // In this type and in Len the tag number is a size, not an identifier: class 10 gives the
    // number of content octets required, class 8 the width of a length field.
    f.m.type("Fixed", [&] { f.m.tag(false, "IMPLICIT", 10, 3, [&] { flen = f.m.octetString("OCTET STRING"); }); });
    f.m.type("Len", [&] { f.m.tag(false, "IMPLICIT", 8, 5, [&] { len = f.m.octetString("OCTET STRING"); }); });
    f.m.type("Bool", [&] { f.m.boolean("BOOLEAN"); });
    f.build();
    static unsigned char ten[10];
    f.set(lt, ten, 10);
    f.set(plain, ten, 10);
    f.set(flen, ten, 10);
    f.set(len, ten, 10);
    f.set(f.m.head("Bool") + 4, kOne, 1);
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("LT", &t, 1), 0);
    // The tag was given widths of 2 and 2, so the header takes 4 octets in front of the 10 content
    // octets.
    EXPECT_EQ(t->log, 14);
    EXPECT_EQ(t->idlen, 2);
    zelstruct* p = nullptr;
    EXPECT_EQ(f.encode("Plain", &p, 1), ZEL_ENCODE_MISPLACED);  // an untagged OCTET STRING has no ZELD form
    zelstruct* x = nullptr;
    EXPECT_EQ(f.encode("Fixed", &x, 1), ZEL_ENCODE_FIXED_LENGTH);  // ZELFLEN 3 for 10 octets
    zelstruct* l = nullptr;
    EXPECT_EQ(f.encode("Len", &l, 1), ZEL_ENCODE_LENGTH_WIDTH);    // a ZELLENGTH field of 5 octets
    zelstruct* b = nullptr;
    ASSERT_EQ(f.encode("Bool", &b, 1), 0);
    // The untagged BOOLEAN does have a form in this mode: its one content octet with no identifier
    // or length in front.
    EXPECT_EQ(b->log, 1);
}

TEST(Encode, AnyEncodesTheNamedTypeInItsPlace) {
    Fixture f;
    uint16_t any = 0, value = 0;
    f.m.type("Holder", [&] { f.m.sequence("SEQUENCE", [&] { f.m.component([&] { any = f.m.any("open"); }); }); });
    f.m.type("Inner", [&] { value = f.m.integer("INTEGER"); });
    f.build();
    // At an ANY record contlength is not a length: it holds the offset of the type head to encode
    // in that place.
    f.contents[any].contlength = f.m.head("Inner");
    f.set(value, kTwo, 2);
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("Holder", &t), 0);
    ASSERT_NE(t->child, nullptr);
    EXPECT_EQ(t->child->tagnum, 2);
    EXPECT_EQ(t->child->basetype, ZEL_BT_INTEGER);
    // The name comes from the type that was filled in, not from the component name "open", and no
    // structure is added around it.
    EXPECT_STREQ(t->child->typname, "Inner");
    EXPECT_EQ(t->loc, 4);
}

TEST(Encode, NullElement) {
    Fixture f;
    uint16_t n = 0;
    f.m.type("N", [&] { n = f.m.null("NULL"); });
    f.build();
    f.set(n, kOne, 1);  // only signals presence
    zelstruct* t = nullptr;
    ASSERT_EQ(f.encode("N", &t), 0);
    EXPECT_EQ(t->tagclass, 1);
    EXPECT_EQ(t->tagnum, 5);
    // The length of 1 given with the presence marker is not used: a NULL has no contents.
    EXPECT_EQ(t->loc, 0);
    EXPECT_EQ(t->contents, nullptr);
    EXPECT_EQ(t->log, 2);
    EXPECT_EQ(encodeTree(f.env, t, false), bytes({5, 0}));
}

TEST(Encode, ImplicitTagOnChoiceOrAny) {
    for (unsigned char deftag : {ZEL_EXPLICIT, ZEL_IMPLICIT}) {
        // The default tagging is fixed when the module is constructed, so each pass needs a new
        // fixture. The same two types must then give a different code for each default.
        Fixture f(deftag);
        f.m.type("C", [&] {
            f.m.implicitTag("IMPLICIT", 0, 1, [&] {
                f.m.choice("CHOICE", [&] { f.m.alternative([&] { f.m.integer("x"); }); });
            });
        });
        f.m.type("A", [&] { f.m.implicitTag("IMPLICIT", 0, 1, [&] { f.m.any("ANY"); }); });
        f.build();
        const int want = deftag == ZEL_EXPLICIT ? -1 : -2;
        zelstruct* t = nullptr;
        EXPECT_EQ(f.encode("C", &t), want);
        EXPECT_EQ(f.encode("A", &t), want);
    }
}

// Fixture holds a single module, so this test builds two over one symbol table and releases its
// trees and contents array itself.
TEST(Encode, ExternalReferenceThroughImports) {
    Symbols syms;
    Module a(syms, "A", ZEL_EXPLICIT), b(syms, "B", ZEL_EXPLICIT);
    Env env;
    a.type("UsesB", [&] { a.sequence("SEQUENCE", [&] { a.component([&] { a.extRef("item", "B", "Item"); }); }); });
    uint16_t item = 0;
    b.type("Item", [&] { item = b.integer("INTEGER"); });
    syms.freeze();
    moddef* da = a.finish();
    moddef* db = b.finish();
    // Only A is loaded at this point, so its reference to B.Item has no target for the first
    // encode.
    ASSERT_EQ(ZELaddmodule(da, &env->modules), 0);
    contentsitem* contents = nullptr;
    ASSERT_EQ(ZELallocateContentsArray(da, &contents), 0);
    unsigned short off = a.head("UsesB");
    zelstruct* t = nullptr;
    EXPECT_EQ(ZELencode(da, &off, contents, &t, 0, env, nullptr), ZEL_ENCODE_UNRESOLVED);  // not resolved yet
    ZELfreezel(t, env);
    ASSERT_EQ(ZELaddmodule(db, &env->modules), 0);
    // Loading B is not enough: the import is bound in this step, which needs both modules in the
    // list.
    ASSERT_EQ(ZELresolveallimports(&env->modules), 0);
    // The entry at the imported record's offset (an offset of B) serves,
    // since it lies inside A's array too.
    ASSERT_LT(item, da->tblsize);
    contents[item].content = kTwo;
    contents[item].contlength = 2;
    // The failed call may have moved off to the record it stopped at, so it is set to the type
    // head again.
    off = a.head("UsesB");
    ASSERT_EQ(ZELencode(da, &off, contents, &t, 0, env, nullptr), 0);
    ASSERT_NE(t->child, nullptr);
    // The structure takes the name of the reference in A, "item", and not the name of the type in
    // B, "Item".
    EXPECT_STREQ(t->child->typname, "item");
    EXPECT_EQ(t->child->loc, 2);
    ZELfreezel(t, env);
    ZELfreeContentsArray(da, contents);
}

// Encode exit: builds every element itself; records what it was asked.
struct ExitLog {
    std::vector<std::pair<int, int>> asked;  // tag class, tag number
    // Zero-based index of the call that is to fail. The default of -1 matches no call, because the
    // index is taken after the call was logged and is at least 0.
    int failAt = -1;
};

// The user value must be an ExitLog. Every call is logged before anything else, including the
// announcements and the call that fails.
int recordingExit(zelenccontext ctx, zelencpos* pos, unsigned char cls, int num, unsigned char form,
                  unsigned char* cont) {
    auto* log = static_cast<ExitLog*>(ctx.uservalue);
    log->asked.push_back({cls, num});
    if (static_cast<int>(log->asked.size()) - 1 == log->failAt) return 99;
    if (cls == 15) return 0;  // type head or CHOICE announced: nothing to make
    zelenv* env = nullptr;
    ZELinitEnvironment(&env);  // structures for this test come from the heap
    zelstruct* z = nullptr;
    // A primitive element gets the two octets of kTwo. A constructed one gets no contents and
    // length 0, since its children are made by later calls and the encoder works out its lengths.
    ZELnewzel(&z, ctx.modname, ctx.name, ctx.pendingtag, cls, num, form, form ? nullptr : kTwo, form ? 0 : 2, 0,
              nullptr, env);
    // The structure outlives this environment: it is handed over through pos->zel and the test
    // releases the tree with the fixture's environment.
    ZELfreeEnvironment(env);
    pos->zel = z;
    (void)cont;
    return 0;
}

TEST(Encode, EncodeExitBuildsTheElements) {
    Fixture f;
    f.m.type("S", [&] {
        f.m.sequence("SEQUENCE", [&] {
            f.m.component([&] { f.m.integer("a"); });
            f.m.component([&] { f.m.explicitTag("EXPLICIT", 0, 3, [&] { f.m.octetString("b"); }); });
        });
    });
    f.build();
    ExitLog log;
    // The exit is registered in the environment, while the log reaches it as the last argument of
    // ZELencode. The contents array is null, so all content comes from the exit.
    ZELsetUsrEnc(recordingExit, f.env);
    unsigned short off = f.m.head("S");
    zelstruct* t = nullptr;
    ASSERT_EQ(ZELencode(f.def, &off, nullptr, &t, 0, f.env, &log), 0);
    f.trees.push_back(t);
    // The type head is announced first, then each element is asked for before those inside it:
    // SEQUENCE, INTEGER a, the [3] tag, and the OCTET STRING under it.
    const std::vector<std::pair<int, int>> want = {{15, -1}, {1, 16}, {1, 2}, {0, 3}, {1, 4}};
    EXPECT_EQ(log.asked, want);
    EXPECT_EQ(t->basetype, ZEL_BT_SEQUENCE);
    EXPECT_EQ(t->child->basetype, ZEL_BT_INTEGER);
    EXPECT_EQ(t->child->next->child->basetype, ZEL_BT_OCTET_STRING);
    // a takes 4 octets and b takes 2 + 4 = 6 with its explicit tag, which gives the SEQUENCE
    // length of 10.
    EXPECT_EQ(encodeTree(f.env, t, false), bytes({0x30, 10, 2, 2, 1, 2, 0xA3, 4, 4, 2, 1, 2}));

    // A failing exit, and the default exit, give -15.
    ExitLog failing;
    // Index 2 is the third call, the request for INTEGER a, so the failure comes after the
    // SEQUENCE was already made.
    failing.failAt = 2;
    zelstruct* t2 = nullptr;
    off = f.m.head("S");
    EXPECT_EQ(ZELencode(f.def, &off, nullptr, &t2, 0, f.env, &failing), ZEL_ENCODE_EXIT);
    f.trees.push_back(t2);
    // No exit is registered in this environment, so the default one answers.
    zelenv* plain = nullptr;
    ZELinitEnvironment(&plain);
    off = f.m.head("S");
    zelstruct* t3 = nullptr;
    EXPECT_EQ(ZELencode(f.def, &off, nullptr, &t3, 0, plain, nullptr), ZEL_ENCODE_EXIT);
    ZELfreeEnvironment(plain);
}

// An exit that supplies a whole SEQUENCE and clears the continue flag.
int wholeExit(zelenccontext ctx, zelencpos* pos, unsigned char cls, int num, unsigned char form, unsigned char* cont) {
    if (cls == 15) return 0;
    zelenv* env = static_cast<zelenv*>(ctx.uservalue);
    zelstruct* z = nullptr;
    ZELnewzel(&z, nullptr, nullptr, nullptr, cls, num, form, nullptr, 0, 1, nullptr, env);
    zelstruct* c = nullptr;
    ZELnewzel(&c, nullptr, nullptr, nullptr, 1, 1, 0, kOne, 1, 0, nullptr, env);
    // Set by hand: identifier, length and one content octet. The same 3 octets are the loc of the
    // SEQUENCE below; its own log is left to the encoder.
    c->log = 3;
    z->child = c;
    c->parent = z;
    z->loc = 3;
    *cont = 0;
    pos->zel = z;
    return 0;
}

TEST(Encode, ContinueFlagClearedMeansTheExitSuppliedTheElement) {
    Fixture f;
    // The schema asks for an INTEGER but the exit supplies a BOOLEAN. The result keeps the
    // BOOLEAN, which shows that the components were not visited.
    f.m.type("S", [&] { f.m.sequence("SEQUENCE", [&] { f.m.component([&] { f.m.integer("never"); }); }); });
    f.build();
    ZELsetUsrEnc(wholeExit, f.env);
    unsigned short off = f.m.head("S");
    zelstruct* t = nullptr;
    ASSERT_EQ(ZELencode(f.def, &off, nullptr, &t, 0, f.env, f.env.env), 0);
    f.trees.push_back(t);
    // The encoder adds the SEQUENCE header to the 3 content octets the exit declared.
    EXPECT_EQ(t->log, 5);
    EXPECT_EQ(encodeTree(f.env, t, false), bytes({0x30, 3, 1, 1, 7}));
}

TEST(Encode, MisplacedRecordsAndRecursion) {
    Fixture f;
    // The type's body is a constraint with no element for it to apply to, a record that cannot
    // stand there.
    f.m.type("Bad", [&] { f.m.constraint([&] { f.m.valueRange(0, 1, 2); }); });
    // A CHOICE whose first alternative is the CHOICE itself consumes nothing.
    f.m.type("Loop", [&] {
        f.m.choice("CHOICE", [&] {
            f.m.alternative([&] { f.m.ref("again", "Loop"); });
            f.m.alternative([&] { f.m.integer("stop"); });
        });
    });
    f.build();
    zelstruct* t = nullptr;
    EXPECT_EQ(f.encode("Bad", &t), ZEL_ENCODE_MISPLACED);
    // The depth limit stops the recursion, and its error ends the whole encode; the CHOICE does
    // not go on to try "stop".
    EXPECT_EQ(f.encode("Loop", &t), zel::ber::kEncodeTooDeep);
}

}  // namespace
