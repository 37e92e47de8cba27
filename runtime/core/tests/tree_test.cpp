// ZEL structures, the free node list and the application arrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "zeled.h"

namespace {

// Exercises how tree structures are created, released and reused, and then the arrays an
// application allocates beside them. The fixture gives each tree test its own environment;
// released structures go to the front of its free list and are taken from there again, so the
// tests count that list and compare pointers to see what was released and in which order. Trees
// are linked by hand from single structures, which lets a test set wrong links on purpose. The
// array test needs no environment and covers starting values, null arguments and zero sizes.
class Tree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZELinitEnvironment(&env), 0); }
    void TearDown() override { ZELfreeEnvironment(env); }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // allocation the caller gets null.
    zelstruct* make(unsigned char form = 0, unsigned char* contents = nullptr, unsigned char owned = 0) {
        zelstruct* z = nullptr;
        EXPECT_EQ(ZELnewzel(&z, nullptr, nullptr, nullptr, 1, 4, form, contents, 0, owned, nullptr, env), 0);
        return z;
    }
    // Needs at least one child, since front() on an empty vector is undefined. It overwrites the
    // next link of every child, so siblings come only from the order in kids.
    static void adopt(zelstruct* parent, std::vector<zelstruct*> kids) {
        parent->child = kids.front();
        for (size_t i = 0; i < kids.size(); ++i) {
            kids[i]->parent = parent;
            kids[i]->next = i + 1 < kids.size() ? kids[i + 1] : nullptr;
        }
    }
    int freeCount() const {
        int n = 0;
        for (zelstruct* z = env->freelist; z != nullptr; z = z->next) ++n;
        return n;
    }
    zelenv* env = nullptr;
};

TEST_F(Tree, NewzelSetsEveryField) {
    // A tag record: class byte at 4, tag number at 8.
    mtok tag[24] = {0, 0, 0, 0, 2, 0, 0, 0, 0x2A, 0x01, 0, 0};
    char mod[] = "M";
    char typ[] = "T";
    unsigned char data[3] = {1, 2, 3};
    // A lambda without captures converts to a plain function pointer, so the stored exit can be
    // compared below.
    zelcontentexit ex = [](unsigned char**, unsigned int*, unsigned char*) { return 0; };
    zelstruct* z = nullptr;
    // The tag record wins over the arguments: class 1 and number 99 are passed, but the structure
    // gets class 2 and number 0x2A + 0x01 * 256 = 0x12A.
    ASSERT_EQ(ZELnewzel(&z, mod, typ, tag, 1, 99, 0, data, 3, 0, ex, env), 0);
    EXPECT_EQ(z->tagclass, 2);
    EXPECT_EQ(z->tagnum, 0x12A);
    EXPECT_EQ(z->form, 0);
    EXPECT_EQ(z->loc, 3);
    EXPECT_EQ(z->log, -1);
    EXPECT_EQ(z->basetype, 0);
    EXPECT_EQ(z->modname, mod);
    EXPECT_EQ(z->typname, typ);
    EXPECT_EQ(z->contents, data);
    EXPECT_EQ(z->usrcontent, ex);
    EXPECT_EQ(z->allocated, 1);
    EXPECT_EQ(z->owned, 0);
    EXPECT_EQ(z->pending, 1);
    EXPECT_EQ(z->idlen, -1);
    EXPECT_EQ(z->encoding, nullptr);
    EXPECT_EQ(z->next, nullptr);
    EXPECT_EQ(z->child, nullptr);
    EXPECT_EQ(z->parent, nullptr);
    EXPECT_EQ(z->segments, nullptr);
    zelstruct* u = nullptr;
    // Without a tag record the class and number arguments are stored as given, including -1.
    ASSERT_EQ(ZELnewzel(&u, nullptr, nullptr, nullptr, 6, -1, 1, nullptr, 0, 0, nullptr, env), 0);
    EXPECT_EQ(u->tagclass, 6);
    EXPECT_EQ(u->tagnum, -1);
    EXPECT_EQ(u->form, 1);
    ZELfreezel(z, env);
    ZELfreezel(u, env);
}

TEST_F(Tree, FreezelReleasesChainsDepthFirstAndReusesInReverse) {
    for (bool parentLinks : {true, false}) {  // the release does not depend on `parent`
        // root(a, b(c, d), e) followed by a sibling s.
        zelstruct* root = make(1);
        zelstruct* a = make();
        zelstruct* b = make(1);
        zelstruct* c = make();
        zelstruct* d = make();
        zelstruct* e = make();
        zelstruct* s = make();
        adopt(b, {c, d});
        adopt(root, {a, b, e});
        root->next = s;
        // In the second round c names a, which is not its parent, and the others name none. The
        // release writes parent itself on the way down, so it must not depend on what was there.
        if (!parentLinks)
            for (zelstruct* z : {a, b, c, d, e}) z->parent = z == c ? a : nullptr;
        ZELfreezel(root, env);
        EXPECT_EQ(freeCount(), 7);
        // Release order a, c, d, b, e, root, s: reuse gives the reverse.
        std::vector<zelstruct*> expected{s, root, e, b, d, c, a};
        // Each release pushes to the front, so s, released last, comes back first and a comes back
        // last.
        for (zelstruct* want : expected) {
            zelstruct* got = make();
            EXPECT_EQ(got, want);
            EXPECT_EQ(got->child, nullptr);
            EXPECT_EQ(got->next, nullptr);
            EXPECT_EQ(got->allocated, 1);
        }
        EXPECT_EQ(env->freelist, nullptr);
        // The reused structures are no longer linked to each other, so each one needs its own
        // release.
        for (zelstruct* z : expected) ZELfreezel(z, env);
        ZELfreezel(nullptr, env);
        EXPECT_EQ(freeCount(), 7);
        while (env->freelist != nullptr) {  // a clean list for the second round
            zelstruct* z = env->freelist;
            env->freelist = z->next;
            std::free(z);
        }
    }
}

TEST_F(Tree, OwnedContentsAndSegmentsAreReleased) {
    auto* mine = static_cast<unsigned char*>(mallocate(8));
    auto* given = static_cast<unsigned char*>(mallocate(8));
    zelstruct* keep = make(0, mine, 0);
    zelstruct* hand = make(0, given, 1);
    zelstruct* seg = make();
    // Every segment is two blocks, the record and its data, and both have to be freed.
    for (int i = 0; i < 3; ++i) {
        auto* sg = static_cast<zelsegment*>(mallocate(sizeof(zelsegment)));
        sg->seglen = 4;
        sg->segdata = static_cast<unsigned char*>(mallocate(4));
        sg->segnext = seg->segments;
        seg->segments = sg;
    }
    keep->next = hand;
    hand->next = seg;
    ZELfreezel(keep, env);  // leak checkers see any block left behind
    // Reading the structures after the release is valid here because, with an environment, they
    // move to the free list instead of the heap. Only contents marked as owned are freed and
    // cleared.
    EXPECT_EQ(keep->contents, mine);
    EXPECT_EQ(hand->contents, nullptr);
    EXPECT_EQ(seg->segments, nullptr);
    zelstruct* reused = make();
    // seg was last in the chain and is therefore at the front of the free list.
    EXPECT_EQ(reused, seg);
    EXPECT_EQ(reused->contents, nullptr);
    ZELfreezel(reused, env);
    // Contents that were not owned still belong to the test.
    std::free(mine);
}

TEST_F(Tree, FreezelHandlesDeepTrees) {
    zelstruct* root = make(1);
    zelstruct* at = root;
    // A release that called itself for each level would need 200000 nested calls; the walk keeps
    // its way back in the parent fields instead. The root makes the expected count 200001.
    for (int i = 0; i < 200000; ++i) {
        zelstruct* kid = make(1);
        adopt(at, {kid});
        at = kid;
    }
    ZELfreezel(root, env);
    EXPECT_EQ(freeCount(), 200001);
}

TEST(Arrays, AllocateAndRelease) {
    EXPECT_EQ(mallocate(0), nullptr);
    auto* block = static_cast<unsigned char*>(mallocate(16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0);
    std::free(block);

    mtok tbl[5] = {};
    // The arrays get one item per metatable entry, so tblsize alone sets their length.
    struct moddef mod{};
    mod.metatbl = tbl;
    mod.tblsize = 5;
    contentsitem* items = nullptr;
    ASSERT_EQ(ZELallocateContentsArray(&mod, &items), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].content, nullptr);
        EXPECT_EQ(items[i].usrcontent, nullptr);
        EXPECT_EQ(items[i].contlist, nullptr);
        EXPECT_EQ(items[i].owned, 0);
        // The memory arrives zeroed and the length is then set to -1, which keeps an unset item
        // apart from one of length 0.
        EXPECT_EQ(items[i].contlength, -1);
    }
    contlistitem* list = nullptr;
    ASSERT_EQ(ZELallocateContListArray(3, &list), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].content, nullptr);
        EXPECT_EQ(list[i].contlength, -1);
        EXPECT_EQ(list[i].owned, 0);
    }
    items[2].contlist = list;  // released with the contents array
    // A non-null marker that is not dereferenced; it shows that the failing call stores null over
    // the old value.
    contlistitem* none = reinterpret_cast<contlistitem*>(8);
    EXPECT_EQ(ZELallocateContListArray(0, &none), ZEL_TREE_NOMEM);
    EXPECT_EQ(none, nullptr);
    // The module supplies the number of items whose lists are freed, so tblsize must still be the
    // value used for the allocation.
    EXPECT_EQ(ZELfreeContentsArray(&mod, items), 0);
    EXPECT_EQ(ZELfreeContentsArray(&mod, nullptr), 0);

    zelstruct** slots = nullptr;
    ASSERT_EQ(ZELallocateZelTreeArray(&mod, &slots), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(slots[i], nullptr);
    EXPECT_EQ(ZELfreeZelTreeArray(slots), 0);
    EXPECT_EQ(ZELfreeZelTreeArray(nullptr), 0);

    // A null module is refused before the output is touched, unlike a size of zero, which stores
    // null.
    contentsitem* untouched = reinterpret_cast<contentsitem*>(8);
    EXPECT_EQ(ZELallocateContentsArray(nullptr, &untouched), ZEL_TREE_NO_MODULE);
    EXPECT_EQ(untouched, reinterpret_cast<contentsitem*>(8));
    zelstruct** untouchedSlots = reinterpret_cast<zelstruct**>(8);
    EXPECT_EQ(ZELallocateZelTreeArray(nullptr, &untouchedSlots), ZEL_TREE_NO_MODULE);
    EXPECT_EQ(untouchedSlots, reinterpret_cast<zelstruct**>(8));
    // An empty metatable gets no array.
    mod.tblsize = 0;
    // Zero entries make a request for zero bytes, for which mallocate returns null, and that is
    // reported as ZEL_TREE_NOMEM. It also replaces the pointer to the array released above.
    EXPECT_EQ(ZELallocateContentsArray(&mod, &items), ZEL_TREE_NOMEM);
    EXPECT_EQ(items, nullptr);
}

}  // namespace
