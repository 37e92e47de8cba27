/* The C types a generated C data file refers to, for compiling one where the
 * runtime library's public header is not at hand. */
#ifndef ZELTABLE_TEST_CTYPES_H
#define ZELTABLE_TEST_CTYPES_H
#include <stddef.h>
typedef unsigned char mtok;
typedef unsigned short tbldex;
enum { implicit = 0, explicit = 1 };
struct moddef;
struct berimp {
    unsigned short modname, symname;
    struct moddef *module;
    unsigned short offset;
};
struct berexp {
    unsigned short name, offset;
};
struct moddef {
    char *modname;
    void *modoid;
    char *symtbl;
    unsigned char deftag;
    mtok *metatbl;
    unsigned short tblsize;
    int numtypes;
    tbldex *typeidx;
    int numimps;
    struct berimp *imports;
    int numexps;
    struct berexp *exports;
    struct moddef *next;
};
#endif
