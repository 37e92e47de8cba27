// ZEL structures with the environment's free node list, and the contents,
// ContList and ZEL tree arrays.
#include <cstdlib>
#include <vector>

#include "common/records.h"
#include "core/internal.h"

extern "C" {

ZELEXPORT void* mallocate(size_t size) {
    if (size == 0) return nullptr;
    return std::calloc(1, size);
}

ZELEXPORT int ZELnewzel(zelstruct** out, char* modname, char* typname, const mtok* tagrecord,
                        unsigned char tagclass, int tagnum, unsigned char form, unsigned char* contents,
                        int loc, unsigned char owned, zelcontentexit usrcontent, zelenv* env) {
    zelstruct* z = nullptr;
    if (env != nullptr && env->freelist != nullptr) {
        z = env->freelist;
        env->freelist = z->next;
    } else {
        z = static_cast<zelstruct*>(mallocate(sizeof(zelstruct)));
        if (z == nullptr) {
            if (out != nullptr) *out = nullptr;
            return -1;
        }
        z->allocated = 1;
    }
    if (tagrecord != nullptr) {
        z->tagclass = zel::meta::tag::tagClass(tagrecord);
        z->tagnum = zel::meta::tag::number(tagrecord);
    } else {
        z->tagclass = tagclass;
        z->tagnum = tagnum;
    }
    z->form = form;
    z->loc = loc;
    z->contents = contents;
    z->owned = owned;
    z->usrcontent = usrcontent;
    z->modname = modname;
    z->typname = typname;
    z->log = -1;
    z->basetype = zel::meta::BT_UNKNOWN;
    z->encoding = nullptr;
    z->next = nullptr;
    z->child = nullptr;
    z->parent = nullptr;
    z->segments = nullptr;
    z->pending = 1;
    z->idlen = -1;
    if (out != nullptr) *out = z;
    return 0;
}

// Releases a sibling chain and all descendants onto the free node list,
// depth first. Owned contents and every segment (record and data) go back to
// the heap. Uses an explicit stack so that deep trees cannot exhaust the
// call stack.
ZELEXPORT int ZELfreezel(zelstruct* tree, zelenv* env) {
    if (tree == nullptr) return 0;
    std::vector<zelstruct*> pending;  // sibling chains still to release
    pending.push_back(tree);
    while (!pending.empty()) {
        zelstruct* z = pending.back();
        if (z->child != nullptr) {
            // Descend first; this structure is released when we come back.
            zelstruct* child = z->child;
            z->child = nullptr;
            pending.push_back(child);
            continue;
        }
        pending.pop_back();
        if (z->contents != nullptr && z->owned == 1) {
            std::free(z->contents);
            z->contents = nullptr;
        }
        for (zelsegment* s = z->segments; s != nullptr;) {
            zelsegment* next = s->segnext;
            std::free(s->segdata);
            std::free(s);
            s = next;
        }
        z->segments = nullptr;
        zelstruct* next = z->next;
        if (env != nullptr) {
            z->next = env->freelist;
            env->freelist = z;
        } else {
            std::free(z);
        }
        if (next != nullptr) pending.push_back(next);
    }
    return 0;
}

ZELEXPORT int ZELallocateContentsArray(moddef* module, contentsitem** out) {
    if (module == nullptr) return -2;
    auto* a = static_cast<contentsitem*>(mallocate(sizeof(contentsitem) * module->tblsize));
    if (out != nullptr) *out = a;
    if (a == nullptr) return -1;
    for (unsigned i = 0; i < module->tblsize; ++i) a[i].contlength = -1;
    return 0;
}

ZELEXPORT int ZELallocateContListArray(int count, contlistitem** out) {
    contlistitem* a = nullptr;
    if (count > 0) a = static_cast<contlistitem*>(mallocate(sizeof(contlistitem) * static_cast<size_t>(count)));
    if (out != nullptr) *out = a;
    if (a == nullptr) return -1;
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
    if (module == nullptr) return -2;
    auto* a = static_cast<zelstruct**>(mallocate(sizeof(zelstruct*) * module->tblsize));
    if (out != nullptr) *out = a;
    return a == nullptr ? -1 : 0;
}

ZELEXPORT int ZELfreeZelTreeArray(zelstruct** array) {
    std::free(array);
    return 0;
}

}  // extern "C"
