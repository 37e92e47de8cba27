// Internals of the runtime library shared by its units (core/, ber/, zeld/).
//
// Guarantee for code that walks a metatable
// -----------------------------------------
// Every module in a module list got there through ZELaddmodule (directly, or
// through ZELreaddatfile), and ZELaddmodule accepts a module only after
// zel::checkModule() found it sound. For such a module M:
//
//   * M.metatbl holds M.tblsize bytes (null only when tblsize is 0) and is a
//     sequence of whole records: starting at 0 and stepping by
//     zel::meta::recordSize, every record has a code 0..45 and ends within
//     tblsize. The last record ends exactly at tblsize.
//   * Every reference field (zel::meta kinds Reference: end references and
//     links such as localRef::target, selection::target, valueHead::first)
//     holds the offset of a record start or exactly tblsize ("just past the
//     end").
//     So: before reading a record at an offset taken from the metatable,
//     check `offset < tblsize` (zel::recordAt does this); if it passes, the
//     whole record lies inside the metatable.
//   * Every index entry (M.typeidx[i]) is the offset of a TYPE_HEAD,
//     VALUE_HEAD or TABLE_HEAD record.
//   * Every export offset is a record start or tblsize.
//   * Import entries are cleared by the loader and set only by the resolver,
//     whose offsets come from the supplying module's exports or index; so an
//     import's offset obeys the same rule within imp.module.
//   * For modules loaded from a file, every name field (record name fields,
//     import and export names, the module name) is an offset inside the
//     symbol table, and the symbol table ends with a NUL, so every name is a
//     NUL-terminated string within it. For modules an application adds from
//     compiled-in data the symbol table length is not known; their names are
//     taken as given.
//
// Not guaranteed: references may form cycles (recursive types are legal, a
// damaged file may also chain references in a loop). A walker must be bounded
// by the data it consumes or by a depth/step limit.
//
// A LOCAL_REFERENCE whose target (localRef::target) is 0 was not resolved by
// the compiler, unless offset 0 holds the head record it refers to (the first
// assignment of the module starts at offset 0). Use zel::localRefTarget,
// which rejects the cases where offset 0 holds no head record of the kind
// wanted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/metatable.h"
#include "common/records.h"
#include "zeled.h"

namespace zel {

using meta::get16;  // the loader's reads by the record table's field offsets

// Pointer to the record at `offset` of `mod`'s metatable, or nullptr when the
// offset is not inside the metatable (offset >= tblsize). For a module that
// passed checkModule the record then lies wholly inside the metatable when
// `offset` is a record start (any reference field or index entry).
inline const mtok* recordAt(const moddef* mod, unsigned offset) {
    if (mod == nullptr || mod->metatbl == nullptr || offset >= mod->tblsize) return nullptr;
    return mod->metatbl + offset;
}

// The string that a name field designates: symbol table + offset.
inline const char* nameAt(const moddef* mod, unsigned nameOffset) {
    return mod->symtbl + nameOffset;
}

// Import entry of `mod` whose module-name and symbol-name offsets equal the
// EXTERNAL_REFERENCE record's externalRef::module and externalRef::symbol;
// nullptr when there is none.
// `extRef` must point to an EXTERNAL_REFERENCE record of `mod`.
const berimp* findImportFor(const moddef* mod, const mtok* extRef);

// Target of the LOCAL_REFERENCE record at `refOffset` in `mod`. `wanted` is
// the head record code the reference must reach when its field is 0
// (meta::TYPE_HEAD, VALUE_HEAD or TABLE_HEAD), or 0 to accept any head
// record. Returns true with the target offset, false when the reference was
// not resolved by the compiler.
bool localRefTarget(const moddef* mod, unsigned refOffset, int wanted, uint16_t* target);

// Checks a module definition before it joins a list (see the guarantee
// above). `symLength` is the symbol table length, or SIZE_MAX when unknown
// (names are then not checked). Returns 0 or one of the ZEL_LOAD_* codes.
int checkModule(const moddef* mod, size_t symLength);

// ZELaddmodule without the check, for a module that the caller has checked:
// 0, or -1 when a module of the same name is in the list.
int addChecked(moddef* module, moddef** head);

// Modules whose memory the library allocated (ZELreaddatfile). Unloading
// releases the parts of these only; a module that the application added
// from its own data is just unlinked.
void registerLoaded(const moddef* mod);
bool unregisterLoaded(const moddef* mod);  // true when it was registered

// The current local date and time in the C library's 24-character form with
// its newline ("Thu Dec 24 09:42:25 2026\n"), the text ctime() gives, made
// without the C library's shared static buffers so that threads do not
// overwrite each other's text.
struct TimeText {
    char text[26];
};
TimeText currentTimeText();

// Gives a structure taken from the free node list or the heap every field
// but `allocated` and `parent`, as ZELnewzel and the decoders make it.
inline void setStructure(zelstruct* z, unsigned char tagclass, int tagnum, unsigned char form, int loc, int log,
                         char* modname, char* typname, unsigned char* encoding, unsigned char* contents,
                         unsigned char owned, zelcontentexit usrcontent) {
    z->tagclass = tagclass;
    z->tagnum = tagnum;
    z->form = form;
    z->loc = loc;
    z->log = log;
    z->basetype = meta::BT_UNKNOWN;
    z->modname = modname;
    z->typname = typname;
    z->encoding = encoding;
    z->contents = contents;
    z->next = nullptr;
    z->child = nullptr;
    z->owned = owned;
    z->pending = 1;
    z->idlen = -1;
    z->usrcontent = usrcontent;
    z->segments = nullptr;
}

// ZELnewzel for the library's own decoders (inlined there): one structure
// from the environment's free node list, else a zero-filled one from the
// heap with `allocated` 1; null when no memory is available.
inline zelstruct* newStructure(char* modname, char* typname, const mtok* tagrecord, unsigned char tagclass,
                               int tagnum, unsigned char form, unsigned char* contents, int loc,
                               unsigned char owned, zelcontentexit usrcontent, zelenv* env) {
    zelstruct* z = nullptr;
    if (env != nullptr && env->freelist != nullptr) {
        z = env->freelist;
        env->freelist = z->next;
    } else {
        z = static_cast<zelstruct*>(mallocate(sizeof(zelstruct)));
        if (z == nullptr) return nullptr;
        z->allocated = 1;
    }
    if (tagrecord != nullptr) {
        tagclass = meta::tag::tagClass(tagrecord);
        tagnum = meta::tag::number(tagrecord);
    }
    setStructure(z, tagclass, tagnum, form, loc, -1, modname, typname, nullptr, contents, owned, usrcontent);
    z->parent = nullptr;
    return z;
}

// INTEGER contents as a 64-bit number, for the value range tests of ZELdecode
// and ZELdeczeld. Values beyond 32 bits saturate, which keeps them outside
// every finite 32-bit bound.
inline int64_t integerContents(const zelstruct* z) {
    const unsigned char* p = z->contents;
    int len = z->loc;
    while (len > 1 && ((p[0] == 0 && !(p[1] & 0x80)) || (p[0] == 0xFF && (p[1] & 0x80)))) {
        ++p;
        --len;
    }
    if (len <= 0) return 0;
    if (len > 4) return (p[0] & 0x80) ? INT64_MIN : INT64_MAX;
    int v = 0;
    ZELINTEGERtolong(p, len, &v);
    return v;
}

// Banner line that the library and its programs print after the line of
// asterisks; it ends with the version string.
inline constexpr const char kBanner[] = "ZELEDLIB ASN.1 Encoder/Decoder Library - " ZEL_VERSION_STRING "\n";
inline constexpr const auto& kStars = kStarLine;

}  // namespace zel
