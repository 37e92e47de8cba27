// ZEL structures with the environment's free node list, and the contents,
// ContList and ZEL tree arrays.
#include <cstdlib>

#include "core/contentblock.h"
#include "core/internal.h"

namespace {

// Releases a sibling chain and all descendants in one pass, depth first: a
// structure goes after its children, then its next sibling follows. With
// ToList the structures are pushed onto the list at *head, otherwise they
// go back to the heap. Nothing is allocated: while the children of a
// structure are released, its `parent` field (about to be reset anyway)
// holds the structure whose children were being released before, so the
// walk finds its way back up without a stack, however deep the tree. Owned
// contents and every segment (record and data) go back to the heap.
template <bool ToList>
void releaseChain(zelstruct* z, zelstruct** head) {
    zel::ContentReleaser contents;
    zelstruct* list = ToList ? *head : nullptr;
    zelstruct* up = nullptr;  // whose children are being released
    while (z != nullptr) {
        if (z->child != nullptr) {
            zelstruct* child = z->child;
            z->child = nullptr;
            z->parent = up;
            up = z;
            z = child;
            continue;
        }
        if (z->contents != nullptr && z->owned == 1) {
            contents.release(z->contents);
            z->contents = nullptr;
        }
        if (z->segments != nullptr) [[unlikely]] {
            for (zelsegment* s = z->segments; s != nullptr;) {
                zelsegment* next = s->segnext;
                std::free(s->segdata);
                std::free(s);
                s = next;
            }
            z->segments = nullptr;
        }
        zelstruct* next = z->next;
        if (ToList) {
            z->next = list;
            list = z;
        } else {
            std::free(z);
        }
        if (next == nullptr && up != nullptr) {
            // The last child: its parent follows, childless now.
            next = up;
            up = up->parent;
        }
        z = next;
    }
    if (ToList) *head = list;
}

}  // namespace

extern "C" {

ZELEXPORT void* mallocate(size_t size) {
    if (size == 0) return nullptr;
    return std::calloc(1, size);
}

ZELEXPORT int ZELnewzel(zelstruct** out, char* modname, char* typname, const mtok* tagrecord,
                        unsigned char tagclass, int tagnum, unsigned char form, unsigned char* contents,
                        int loc, unsigned char owned, zelcontentexit usrcontent, zelenv* env) {
    zelstruct* z = zel::newStructure(modname, typname, tagrecord, tagclass, tagnum, form, contents, loc, owned,
                                     usrcontent, env);
    if (out != nullptr) *out = z;
    return z != nullptr ? 0 : ZEL_TREE_NOMEM;
}

ZELEXPORT int ZELfreezel(zelstruct* tree, zelenv* env) {
    if (env != nullptr) releaseChain<true>(tree, &env->freelist);
    else releaseChain<false>(tree, nullptr);
    return 0;
}

ZELEXPORT int ZELallocateContentsArray(moddef* module, contentsitem** out) {
    if (module == nullptr) return ZEL_TREE_NO_MODULE;
    auto* a = static_cast<contentsitem*>(mallocate(sizeof(contentsitem) * module->tblsize));
    if (out != nullptr) *out = a;
    if (a == nullptr) return ZEL_TREE_NOMEM;
    for (unsigned i = 0; i < module->tblsize; ++i) a[i].contlength = -1;
    return 0;
}

ZELEXPORT int ZELallocateContListArray(int count, contlistitem** out) {
    contlistitem* a = nullptr;
    if (count > 0) a = static_cast<contlistitem*>(mallocate(sizeof(contlistitem) * static_cast<size_t>(count)));
    if (out != nullptr) *out = a;
    if (a == nullptr) return ZEL_TREE_NOMEM;
    for (int i = 0; i < count; ++i) a[i].contlength = -1;
    return 0;
}

ZELEXPORT int ZELfreeContentsArray(moddef* module, contentsitem* array) {
    if (array == nullptr) return 0;
    if (module != nullptr)
        for (unsigned i = 0; i < module->tblsize; ++i) std::free(array[i].contlist);
    std::free(array);
    return 0;
}

ZELEXPORT int ZELallocateZelTreeArray(moddef* module, zelstruct*** out) {
    if (module == nullptr) return ZEL_TREE_NO_MODULE;
    auto* a = static_cast<zelstruct**>(mallocate(sizeof(zelstruct*) * module->tblsize));
    if (out != nullptr) *out = a;
    return a == nullptr ? -1 : 0;
}

ZELEXPORT int ZELfreeZelTreeArray(zelstruct** array) {
    std::free(array);
    return 0;
}

}  // extern "C"
