// Hand-made trees for the stream tests.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"
#include "zeled.h"

namespace zeltest {

// A structure made with ZELnewzel; primitives point at `contents`
// (not owned).
inline zelstruct* mk(zelenv* env, unsigned char cls, int num, unsigned char form, const unsigned char* contents = nullptr,
                     int loc = 0) {
    zelstruct* z = nullptr;
    // The cast only fits the parameter type. The octets stay the caller's, and loc counts them for
    // a primitive; a constructed node can leave it at 0 until fixLengths fills it in.
    ZELnewzel(&z, nullptr, nullptr, nullptr, cls, num, form, const_cast<unsigned char*>(contents), loc, 0, nullptr,
              env);
    return z;
}

// Returns the parent, so calls can be nested or chained. No length is updated here, so fixLengths
// has to run on the root once the last child is in.
inline zelstruct* add(zelstruct* parent, zelstruct* child) {
    child->parent = parent;
    if (parent->child == nullptr) {
        parent->child = child;
    } else {
        // Walks to the last sibling so that children keep the order of the add calls, which is the
        // order expectedElements lists them in.
        zelstruct* t = parent->child;
        while (t->next != nullptr) t = t->next;
        t->next = child;
    }
    return parent;
}

// Works out BER loc and log bottom up (definite lengths).
inline int fixLengths(zelstruct* z) {
    // A constructed node's loc is overwritten with the sum of its children's total lengths, 0
    // without children; a primitive keeps the loc it was given.
    if (z->form == 1) {
        int sum = 0;
        for (zelstruct* c = z->child; c != nullptr; c = c->next) sum += fixLengths(c);
        z->loc = sum;
    }
    // With tag number 2 and loc 3 this gives 1 + 1 + 3 = 5. With loc 200 the length takes two
    // octets, so log is 1 + 2 + 200 = 203.
    z->log = static_cast<int>(idOctets(z->tagnum) + lengthOctets(z->loc) + z->loc);
    return z->log;
}

inline std::vector<unsigned char> bytes(std::initializer_list<int> v) {
    std::vector<unsigned char> out;
    for (int x : v) out.push_back(static_cast<unsigned char>(x));
    return out;
}

// Structural equality of two trees: tags, forms, lengths and contents.
inline bool sameTree(const zelstruct* a, const zelstruct* b, std::string* why = nullptr) {
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        if (a->tagclass != b->tagclass || a->tagnum != b->tagnum || a->form != b->form) {
            if (why) *why = "tag or form differs";
            return false;
        }
        // Only primitives have their loc compared. Constructed nodes are judged by their children.
        if (a->form == 0) {
            if (a->loc != b->loc) {
                if (why) *why = "length differs";
                return false;
            }
            if (a->loc > 0 && (a->contents == nullptr || b->contents == nullptr ||
                               std::memcmp(a->contents, b->contents, static_cast<size_t>(a->loc)) != 0)) {
                if (why) *why = "contents differ";
                return false;
            }
        } else if (!sameTree(a->child, b->child, why)) {
            return false;
        }
    }
    // The loop stops when either chain ends. Both pointers are null if the chains were equally
    // long, so a difference means one has siblings left over.
    if (a != b) {
        if (why) *why = "number of structures differs";
        return false;
    }
    return true;
}

}  // namespace zeltest
