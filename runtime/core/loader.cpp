// Module file loader and the soundness check of module definitions.
//
// Module file (all numbers little-endian, counts 16-bit):
//   version line (ZEL_VERSION_STRING) 0x0A
//   L, then L bytes of symbol table (NUL-terminated strings, last byte NUL)
//   per module: S, S metatable bytes; M, 2*M index entries; K, 12*K import
//               entries (module-name, symbol-name offsets, 8 zero bytes);
//               E, 4*E export entries (name, offset); module-name offset;
//               default tagging byte (entry layouts: common/modulefile.h)
//   end marker 0xFFFF (a file may also end behind a complete module)
//
// The file is not trusted: every count is read against what the file still
// holds, and every module is checked (checkModule) before it joins the list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/modulefile.h"
#include "core/internal.h"

namespace zel {

int checkModule(const moddef* mod, size_t symLength) {
    if (mod == nullptr || mod->modname == nullptr || mod->symtbl == nullptr) return ZEL_LOAD_BADMODULE;
    if (mod->numtypes < 0 || mod->numimps < 0 || mod->numexps < 0) return ZEL_LOAD_BADMODULE;
    if ((mod->tblsize != 0 && mod->metatbl == nullptr) || (mod->numtypes != 0 && mod->typeidx == nullptr) ||
        (mod->numimps != 0 && mod->imports == nullptr) || (mod->numexps != 0 && mod->exports == nullptr))
        return ZEL_LOAD_BADMODULE;

    const bool checkNames = symLength != SIZE_MAX;
    auto nameOk = [&](unsigned off) { return !checkNames || off < symLength; };

    const size_t size = mod->tblsize;
    const mtok* tbl = mod->metatbl;
    // Record starts, plus the position just past the end.
    std::vector<bool> starts(size + 1, false);
    for (size_t off = 0; off < size;) {
        size_t len = meta::recordSize(tbl + off, size - off);
        if (len == 0) return ZEL_LOAD_RECORD;
        starts[off] = true;
        off += len;
    }
    starts[size] = true;

    for (size_t off = 0; off < size;) {
        const mtok* rec = tbl + off;
        const meta::RecordInfo& info = meta::recordInfo(rec[0]);
        for (int i = 0; i < info.fieldCount; ++i) {
            const meta::Field& f = info.fields[i];
            if (f.kind == meta::FieldKind::Reference) {
                unsigned to = get16(rec, f.offset);
                if (to > size || !starts[to]) return ZEL_LOAD_REFERENCE;
            } else if (f.kind == meta::FieldKind::Name) {
                if (!nameOk(get16(rec, f.offset))) return ZEL_LOAD_NAME;
            }
        }
        off += meta::recordSize(rec, size - off);
    }

    for (int i = 0; i < mod->numtypes; ++i) {
        unsigned off = mod->typeidx[i];
        if (off >= size) return ZEL_LOAD_INDEX;
        if (!starts[off]) return ZEL_LOAD_INDEX;
        mtok code = tbl[off];
        if (code != meta::TYPE_HEAD && code != meta::VALUE_HEAD && code != meta::TABLE_HEAD) return ZEL_LOAD_INDEX;
    }
    for (int i = 0; i < mod->numexps; ++i) {
        if (!nameOk(mod->exports[i].name)) return ZEL_LOAD_NAME;
        if (mod->exports[i].offset > size || !starts[mod->exports[i].offset]) return ZEL_LOAD_INDEX;
    }
    for (int i = 0; i < mod->numimps; ++i)
        if (!nameOk(mod->imports[i].modname) || !nameOk(mod->imports[i].symname)) return ZEL_LOAD_NAME;
    if (checkNames) {
        if (mod->modname < mod->symtbl || static_cast<size_t>(mod->modname - mod->symtbl) >= symLength)
            return ZEL_LOAD_NAME;
    }
    return 0;
}

namespace {

// Reads exactly n bytes; false on a short read.
bool readBytes(FILE* f, void* dst, size_t n) { return n == 0 || std::fread(dst, 1, n, f) == n; }

// Reads a 16-bit count. 0 ok, 1 end of file before it, 2 only one byte left.
int read16(FILE* f, unsigned* value) {
    unsigned char b[2];
    size_t got = std::fread(b, 1, 2, f);
    if (got == 0) return 1;
    if (got == 1) return 2;
    *value = meta::get16(b, 0);
    return 0;
}

bool atEnd(FILE* f) {
    int c = std::fgetc(f);
    if (c == EOF) return true;
    std::ungetc(c, f);
    return false;
}

// Allocation for n bytes of an array; a null pointer stands for n == 0.
template <typename T>
bool allocArray(T** out, size_t n) {
    *out = nullptr;
    if (n == 0) return true;
    *out = static_cast<T*>(mallocate(n * sizeof(T)));
    return *out != nullptr;
}

// Reads a 16-bit count into *number and that many entries of entrySize
// bytes, then fills a new array of as many elements (calloc'd, so fields the
// file does not give start cleared) with fill(element, entry bytes).
// 0, ZEL_LOAD_TRUNCATED or ZEL_LOAD_NOMEM.
template <typename T, typename Fill>
int readEntries(FILE* f, size_t entrySize, std::vector<unsigned char>& raw, T** array, int* number, Fill fill) {
    unsigned count = 0;
    if (read16(f, &count) != 0) return ZEL_LOAD_TRUNCATED;
    *number = static_cast<int>(count);
    raw.resize(entrySize * count);
    if (!readBytes(f, raw.data(), raw.size())) return ZEL_LOAD_TRUNCATED;
    if (!allocArray(array, count)) return ZEL_LOAD_NOMEM;
    for (unsigned i = 0; i < count; ++i) fill((*array)[i], raw.data() + entrySize * i);
    return 0;
}

void freeParts(moddef* mod) {
    std::free(mod->metatbl);
    std::free(mod->typeidx);
    std::free(mod->imports);
    std::free(mod->exports);
    std::free(mod);
}

// Reads one module record after its size field; the caller owns symtab.
int readModule(FILE* f, unsigned size, char* symtab, size_t symLength, moddef** out) {
    *out = nullptr;
    auto* mod = static_cast<moddef*>(mallocate(sizeof(moddef)));
    if (mod == nullptr) return ZEL_LOAD_NOMEM;
    mod->symtbl = symtab;
    mod->tblsize = static_cast<unsigned short>(size);
    int rc = 0;
    std::vector<unsigned char> raw;
    do {
        if (!allocArray(&mod->metatbl, size)) { rc = ZEL_LOAD_NOMEM; break; }
        if (!readBytes(f, mod->metatbl, size)) { rc = ZEL_LOAD_TRUNCATED; break; }

        rc = readEntries(f, modfile::kIndexEntrySize, raw, &mod->typeidx, &mod->numtypes,
                         [](tbldex& entry, const unsigned char* p) { entry = meta::get16(p, 0); });
        if (rc != 0) break;
        // The 8 bytes of an import entry after the names are the places the
        // resolver fills: they start cleared whatever the file holds.
        rc = readEntries(f, modfile::kImportEntrySize, raw, &mod->imports, &mod->numimps,
                         [](berimp& entry, const unsigned char* p) {
                             entry.modname = meta::get16(p, modfile::kImportModuleName);
                             entry.symname = meta::get16(p, modfile::kImportSymbolName);
                         });
        if (rc != 0) break;
        rc = readEntries(f, modfile::kExportEntrySize, raw, &mod->exports, &mod->numexps,
                         [](berexp& entry, const unsigned char* p) {
                             entry.name = meta::get16(p, modfile::kExportName);
                             entry.offset = meta::get16(p, modfile::kExportOffset);
                         });
        if (rc != 0) break;

        unsigned nameOff = 0;
        if (read16(f, &nameOff) != 0) { rc = ZEL_LOAD_TRUNCATED; break; }
        if (nameOff >= symLength) { rc = ZEL_LOAD_NAME; break; }
        mod->modname = symtab + nameOff;
        if (!readBytes(f, &mod->deftag, 1)) { rc = ZEL_LOAD_TRUNCATED; break; }
        rc = checkModule(mod, symLength);
    } while (false);
    if (rc != 0) {
        freeParts(mod);
        return rc;
    }
    *out = mod;
    return 0;
}

int readFile(FILE* f, moddef** head) {
    // Version line: at most 49 characters up to and including the newline.
    char line[50];
    size_t n = 0;
    bool newline = false;
    while (n < 49) {
        int c = std::fgetc(f);
        if (c == EOF) break;
        if (c == '\n') { newline = true; break; }
        line[n++] = static_cast<char>(c);
    }
    if (!newline || n != sizeof(ZEL_VERSION_STRING) - 1 || std::memcmp(line, ZEL_VERSION_STRING, n) != 0)
        return ZEL_LOAD_VERSION;

    unsigned symLength = 0;
    if (read16(f, &symLength) != 0) return ZEL_LOAD_TRUNCATED;
    // One byte more than the table, so that an empty table is a valid string.
    auto* symtab = static_cast<char*>(mallocate(symLength + 1));
    if (symtab == nullptr) return ZEL_LOAD_NOMEM;
    if (!readBytes(f, symtab, symLength)) {
        std::free(symtab);
        return ZEL_LOAD_TRUNCATED;
    }
    if (symLength != 0 && symtab[symLength - 1] != '\0') {
        std::free(symtab);
        return ZEL_LOAD_SYMTAB;
    }

    int rc = 0;
    bool shared = false;  // a module of this file holds the symbol table
    while (!atEnd(f)) {
        unsigned size = 0;
        int got = read16(f, &size);
        if (got != 0) { rc = ZEL_LOAD_TRUNCATED; break; }
        if (size == 0xFFFF) break;  // end marker; anything after it is ignored
        if (size >= 0x8000) { rc = ZEL_LOAD_OVERSIZE; break; }
        moddef* mod = nullptr;
        rc = readModule(f, size, symtab, symLength, &mod);
        if (rc != 0) break;
        if (addChecked(mod, head) != 0) {
            freeParts(mod);
            rc = ZEL_LOAD_DUPLICATE;
            break;
        }
        registerLoaded(mod);
        shared = true;
    }
    if (!shared) std::free(symtab);
    return rc;
}

}  // namespace
}  // namespace zel

extern "C" ZELEXPORT int ZELreaddatfile(const char* filename, moddef** head) {
    if (filename == nullptr || head == nullptr) return ZEL_LOAD_OPEN;
    FILE* f = std::fopen(filename, "rb");
    if (f == nullptr) return ZEL_LOAD_OPEN;
    int rc = zel::readFile(f, head);
    std::fclose(f);
    return rc;
}
