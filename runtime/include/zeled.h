/*
 * zeled.h - public interface of the ZELEDLIB encoder/decoder runtime.
 *
 * Usable from C and C++. Declares
 *   - the C types of the generated data (mtok, tbldex, struct berimp,
 *     struct berexp, struct moddef, the tagging constants implicit/explicit),
 *     which a compiled-in C data file refers to without declaring them;
 *   - the environment record, the ZEL structure tree (zelstruct, zelsegment),
 *     contents and ContList entries, the encoding context and position;
 *   - the user exit types;
 *   - the 40 exported functions (mallocate and the ZEL* functions).
 *
 * All library functions return int result codes (0 success, small negative
 * numbers for failures) unless stated. Nothing is locked: an environment and
 * everything reachable from it is used by one thread at a time.
 *
 * Memory: every block whose ownership passes between the application and the
 * library comes from mallocate() and is released with free().
 */
#ifndef ZELED_H
#define ZELED_H

#include <stddef.h>
#include <stdio.h>

#if defined(__GNUC__) || defined(__clang__)
#define ZELEXPORT __attribute__((visibility("default")))
#else
#define ZELEXPORT
#endif

/* ------------------------------------------------------------------------ */
/* Threads                                                                   */
/* ------------------------------------------------------------------------ */

/* Calls on different threads may run at the same time when each thread works
 * with its own environment. An environment, the modules in its list, and the
 * trees, contents arrays and buffers made with it are used by one thread at
 * a time and are not locked; handing them to another thread is safe once the
 * application orders the hand-over (a mutex, a join). A module definition is
 * in one environment's list at a time, so two environments never share one.
 *   - State the library keeps for itself is safe: module files load and
 *     unload on several threads at once, and the trace and report headers
 *     take the time without the C library's shared buffers.
 *   - ZELdeczeld's error value lies in a buffer of the calling thread; it
 *     holds until that thread's next failing ZELdeczeld call or its end.
 *   - Functions without an environment argument (mallocate, ZELtypestr and
 *     the value conversions) may be called from any thread.
 *   - User exits run on the thread of the call that invokes them. The default
 *     read and write exits share standard input and output, so threads that
 *     stream should set exits of their own; likewise give ZELprintzel and
 *     ZELPrintUnresolvedImports one output stream per thread. */

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Version                                                                   */
/* ------------------------------------------------------------------------ */

/* First line of every module file, compared exactly by the loader. */
#define ZEL_VERSION_STRING "Kodrex version 1.00 - 4172-309"

/* ------------------------------------------------------------------------ */
/* Generated data (C data files and loaded module files)                     */
/* ------------------------------------------------------------------------ */

/* One metatable byte. Metatable records are packed, little-endian, and may
 * start at any offset; read them byte-wise. */
typedef unsigned char mtok;

/* One entry of the type/value/table index: the metatable offset of a head
 * record (TYPE_HEAD, VALUE_HEAD or TABLE_HEAD), sorted by the names. */
typedef unsigned short tbldex;

/* Default tagging of a module (moddef.deftag). In C the data files spell the
 * values as implicit and explicit; explicit is a C++ keyword, so C++ code
 * uses ZEL_IMPLICIT / ZEL_EXPLICIT. */
#define ZEL_IMPLICIT 0
#define ZEL_EXPLICIT 1
#ifndef __cplusplus
enum { implicit = ZEL_IMPLICIT, explicit = ZEL_EXPLICIT };
#else
enum { implicit = ZEL_IMPLICIT };
#endif

struct moddef;

/* Import entry. File form (12 bytes): 16-bit module-name offset, 16-bit
 * symbol-name offset, 32-bit module pointer, 16-bit offset, 2 bytes padding.
 * In memory the pointer is pointer-sized; the fields keep their order and
 * meaning (x86-64: 0 modname, 2 symname, 8 module, 16 offset; 24 bytes). */
struct berimp {
    unsigned short modname;   /* symbol-table offset of the module name      */
    unsigned short symname;   /* symbol-table offset of the symbol name      */
    struct moddef *module;    /* supplying module; NULL while unresolved     */
    unsigned short offset;    /* symbol's head-record offset there; 0 unres. */
};

/* Export entry (4 bytes, as in the file). */
struct berexp {
    unsigned short name;      /* symbol-table offset of the exported symbol  */
    unsigned short offset;    /* head-record offset; 0 when not defined      */
};

/* Module definition, one per module in an environment's module list. Field
 * order is the one the C data files initialise. */
struct moddef {
    char *modname;            /* module name (into the symbol table)         */
    void *modoid;             /* object identifier of the module: always NULL*/
    char *symtbl;             /* shared symbol table of the module file      */
    unsigned char deftag;     /* default tagging: implicit (0), explicit (1) */
    mtok *metatbl;            /* the metatable                               */
    unsigned short tblsize;   /* metatable size in bytes                     */
    int numtypes;             /* number of types, values and tables          */
    tbldex *typeidx;          /* type/value/table index, numtypes entries    */
    int numimps;              /* number of import entries                    */
    struct berimp *imports;   /* import entries (NULL when numimps is 0)     */
    int numexps;              /* number of export entries                    */
    struct berexp *exports;   /* export entries (NULL when numexps is 0)     */
    struct moddef *next;      /* next module of the environment's list       */
};

/* ------------------------------------------------------------------------ */
/* ZEL structure tree and application arrays                                 */
/* ------------------------------------------------------------------------ */

/* Content user exit: hands out the next piece of a value. Stores the piece's
 * address and length and sets *last to 1 for the last piece. 0 = success. */
typedef int (*zelcontentexit)(unsigned char **piece, unsigned int *length,
                              unsigned char *last);

/* One piece of a value that the ZELD decoder kept in pieces. */
typedef struct zelsegment {
    int seglen;                   /* octets in the piece                     */
    unsigned char *segdata;       /* the octets (from mallocate)             */
    struct zelsegment *segnext;   /* next piece, NULL at the end             */
} zelsegment;

/* One encoded element. `typname` is the type or component name (called
 * "typename" in the design; renamed because typename is a C++ keyword). */
typedef struct zelstruct {
    unsigned char tagclass;       /* tag class code 0..15                    */
    int tagnum;                   /* tag number / ZELD identifier value, -1  */
    unsigned char form;           /* 1 constructed, 0 primitive              */
    int loc;                      /* length of the contents                  */
    int log;                      /* total length of the element, -1 unknown */
    int basetype;                 /* base type code 0..17                    */
    char *modname;                /* module name (not owned)                 */
    char *typname;                /* type or component name (not owned)      */
    unsigned char *encoding;      /* first prefix octet in a handed-back buf */
    unsigned char *contents;      /* contents of a primitive structure       */
    struct zelstruct *next;       /* next sibling                            */
    struct zelstruct *child;      /* first child                             */
    struct zelstruct *parent;     /* enclosing structure                     */
    unsigned char allocated;      /* 1 once taken from the heap              */
    unsigned char owned;          /* 1: ZELfreezel releases `contents`       */
    unsigned char pending;        /* SET matching flag, 1 from ZELnewzel     */
    int idlen;                    /* ZELD identifier width / segment size    */
    zelcontentexit usrcontent;    /* supplies the contents in pieces, or NULL*/
    zelsegment *segments;         /* value kept in pieces, or NULL           */
} zelstruct;

/* Per-occurrence value of an item inside a SEQUENCE OF / SET OF. */
typedef struct contlistitem {
    unsigned char *content;       /* value octets, NULL as allocated         */
    zelcontentexit usrcontent;    /* content user exit, NULL as allocated    */
    unsigned char owned;          /* 1 hands `content` to the tree           */
    int contlength;               /* length of content, -1 as allocated      */
} contlistitem;

/* Contents array entry: one per metatable octet, indexed by record offset. */
typedef struct contentsitem {
    unsigned char *content;       /* value octets, NULL as allocated         */
    zelcontentexit usrcontent;    /* content user exit, NULL as allocated    */
    contlistitem *contlist;       /* per-occurrence values, NULL             */
    unsigned char owned;          /* 1 hands `content` to the tree           */
    int contlength;               /* length, or occurrence count; -1         */
} contentsitem;

/* Base type codes (zelstruct.basetype, ZELbasetype, ZELtypestr). */
enum {
    ZEL_BT_UNKNOWN = 0, ZEL_BT_INTEGER = 1, ZEL_BT_CHOICE = 2, ZEL_BT_BOOLEAN = 3,
    ZEL_BT_NULL = 4, ZEL_BT_BIT_STRING = 5, ZEL_BT_OCTET_STRING = 6,
    ZEL_BT_SEQUENCE = 7, ZEL_BT_SEQUENCE_OF = 8, ZEL_BT_SET = 9, ZEL_BT_SET_OF = 10,
    ZEL_BT_ANY = 11, ZEL_BT_OBJECT_IDENTIFIER = 12, ZEL_BT_REAL = 13,
    ZEL_BT_ENUMERATED = 14, ZEL_BT_STRING = 15, ZEL_BT_ANY_TABLE = 16,
    ZEL_BT_EXPLICIT_TAG = 17
};

/* ------------------------------------------------------------------------ */
/* Encoding context and position (arguments of the encode exit)              */
/* ------------------------------------------------------------------------ */

/* Encoding context: copied whenever the contents encoder descends. */
typedef struct zelenccontext {
    const mtok *pendingtag;       /* implicit tag record to apply, or NULL   */
    char *name;                   /* element name, NULL until set            */
    char *modname;                /* module name, NULL until set             */
    struct moddef *module;        /* module whose metatable is walked        */
    void *uservalue;              /* ZELencode's user value                  */
    unsigned char optional;       /* 1 while the element may be absent       */
} zelenccontext;

/* Encoding position: one per level, passed by address. */
typedef struct zelencpos {
    zelstruct *zel;               /* structure made for the element, or NULL */
    unsigned short offset;        /* metatable offset of the current record  */
    unsigned char basetype;       /* base type the structure receives        */
    int occurrence;               /* element number in SEQUENCE OF / SET OF  */
} zelencpos;

/* ------------------------------------------------------------------------ */
/* Environment and user exits                                                */
/* ------------------------------------------------------------------------ */

/* Encode exit: builds the structure for an element that has no contents.
 * Returns 0 done, 1 element absent, anything else failure. */
typedef int (*zelencexit)(zelenccontext context, zelencpos *position,
                          unsigned char tagclass, int tagnum,
                          unsigned char form, unsigned char *cont);

/* Decode exit: receives matched values (record offset, structure, contents,
 * contents length, user data). 0 = success. */
typedef int (*zeldecexit)(unsigned short offset, zelstruct *zel,
                          unsigned char *contents, int length, void *userdata);

/* Write exit: writes length octets, returns the number written. */
typedef int (*zelwriteexit)(unsigned char *buffer, unsigned int length,
                            void *userdata);

/* Read exit: stores up to maxlength octets, returns the number stored
 * (0 = end of input). */
typedef int (*zelreadexit)(unsigned char *buffer, unsigned int maxlength,
                           void *userdata);

/* Environment record, allocated by ZELinitEnvironment. The module list head
 * is the first field, so list operations accept &env->modules or, cast, the
 * environment itself. */
typedef struct zelenv {
    struct moddef *modules;       /* module list, most recently added first  */
    zelstruct *freelist;          /* released structures, chained via next   */
    zelencexit encexit;           /* encode exit (default returns -12)       */
    zeldecexit decexit;           /* decode exit (NULL = none)               */
    zelwriteexit writeexit;       /* write exit (default: standard output)   */
    zelreadexit readexit;         /* read exit (default: standard input)     */
} zelenv;

/* ------------------------------------------------------------------------ */
/* Result codes of ZELreaddatfile and ZELaddmodule                           */
/* ------------------------------------------------------------------------ */

#define ZEL_LOAD_OK            0
#define ZEL_LOAD_DUPLICATE    (-1)  /* a module of that name is in the list   */
#define ZEL_LOAD_OPEN         (-3)  /* the file cannot be opened              */
#define ZEL_LOAD_VERSION      (-4)  /* the first line is not the version line */
/* The loader does not trust the file. A damaged file is rejected with one of
 * the codes below; whatever the failed call allocated is released, and the
 * modules added before it (also earlier modules of the same file) stay.
 * ZELaddmodule checks a module it is given the same way (except the names,
 * whose symbol table has no stored length) and answers with the same codes. */
#define ZEL_LOAD_NOMEM        (-7)  /* memory exhausted                       */
#define ZEL_LOAD_TRUNCATED    (-8)  /* the file ends inside an item: a short  */
                                    /* read, a count larger than what follows */
#define ZEL_LOAD_OVERSIZE     (-9)  /* a metatable size field from 32768 to   */
                                    /* 65534 (65535 is the end marker)        */
#define ZEL_LOAD_SYMTAB      (-10)  /* the symbol table does not end with NUL */
#define ZEL_LOAD_NAME        (-11)  /* a name offset (module name, import,    */
                                    /* export, record name field) outside the */
                                    /* symbol table                           */
#define ZEL_LOAD_RECORD      (-12)  /* a metatable record with a code above   */
                                    /* 45, or one that runs past the end      */
#define ZEL_LOAD_REFERENCE   (-13)  /* a reference field that does not point  */
                                    /* at a record start or the metatable end */
#define ZEL_LOAD_INDEX       (-14)  /* an index entry that is not a head      */
                                    /* record, or an export offset that is no */
                                    /* record start                           */
#define ZEL_LOAD_BADMODULE   (-15)  /* ZELaddmodule: a null definition, name, */
                                    /* or array pointer that its count needs  */

/* ------------------------------------------------------------------------ */
/* Exported functions                                                        */
/* ------------------------------------------------------------------------ */

/* Environment and module registry. A "head" is the address of a module list
 * head, normally &env->modules. A module definition is in one list at a time.
 * ZELfreeEnvironment releases the environment record and the structures on
 * its free node list; modules still in the list are not touched (unload them
 * first). ZELunloadmodule releases the memory of modules that ZELreaddatfile
 * allocated; a module the application added from its own (for instance
 * compiled-in) data is unlinked and its import users cleared, nothing of it
 * is released. */
ZELEXPORT int ZELinitEnvironment(zelenv **env);
ZELEXPORT int ZELfreeEnvironment(zelenv *env);
ZELEXPORT int ZELaddmodule(struct moddef *module, struct moddef **head);
ZELEXPORT int ZELreaddatfile(const char *filename, struct moddef **head);
ZELEXPORT struct moddef *ZELfindmodule(const char *name, struct moddef **head);
ZELEXPORT int ZELfirstmodule(struct moddef **module, char **name,
                             struct moddef **head);
ZELEXPORT int ZELunloadmodule(struct moddef *module, struct moddef **head);
ZELEXPORT int ZELresolveimports(struct moddef *module, struct moddef **head);
ZELEXPORT int ZELresolveallimports(struct moddef **head);
ZELEXPORT int ZELPrintUnresolvedImports(FILE *stream, struct moddef **head);
ZELEXPORT zelencexit ZELsetUsrEnc(zelencexit fn, zelenv *env);
ZELEXPORT zeldecexit ZELsetUsrDec(zeldecexit fn, zelenv *env);
ZELEXPORT zelwriteexit ZELsetUsrWrite(zelwriteexit fn, zelenv *env);
ZELEXPORT zelreadexit ZELsetUsrRead(zelreadexit fn, zelenv *env);

/* Lookup. The finders return 0 with the head-record offset, -1 when absent
 * or of another kind (offset unchanged). ZELbasetype returns 0 found; 1 a
 * record that is not part of a type, the end of the metatable, or a cycle of
 * references; 2 an unresolved or unmatched external reference, or a
 * LOCAL_REFERENCE that the compiler did not resolve (field 0 while offset 0
 * holds no TYPE_HEAD). Module pointer and offset are left at the record where
 * the walk stopped. */
ZELEXPORT int ZELfindtype(struct moddef *module, const char *name,
                          unsigned short *offset);
ZELEXPORT int ZELfindval(struct moddef *module, const char *name,
                         unsigned short *offset);
ZELEXPORT int ZELfindtbl(struct moddef *module, const char *name,
                         unsigned short *offset);
ZELEXPORT int ZELbasetype(struct moddef **module, unsigned short *offset,
                          unsigned char *basetype);

/* Trees and arrays. mallocate returns zero-filled blocks (NULL for size 0).
 * ZELfreezel puts the structures on env's free node list (with a null env it
 * returns them to the heap); owned contents and every zelsegment, its data
 * included, are released. ZELfreezel and the release functions return 0. */
ZELEXPORT void *mallocate(size_t size);
ZELEXPORT int ZELnewzel(zelstruct **out, char *modname, char *typname,
                        const mtok *tagrecord, unsigned char tagclass,
                        int tagnum, unsigned char form,
                        unsigned char *contents, int loc,
                        unsigned char owned, zelcontentexit usrcontent,
                        zelenv *env);
ZELEXPORT int ZELfreezel(zelstruct *tree, zelenv *env);
ZELEXPORT int ZELallocateContentsArray(struct moddef *module,
                                       contentsitem **out);
ZELEXPORT int ZELallocateContListArray(int count, contlistitem **out);
ZELEXPORT int ZELfreeContentsArray(struct moddef *module,
                                   contentsitem *array);
ZELEXPORT int ZELallocateZelTreeArray(struct moddef *module,
                                      zelstruct ***out);
ZELEXPORT int ZELfreeZelTreeArray(zelstruct **array);

/* Contents-to-tree and tree-to-contents conversion. mode: 0 BER lengths,
 * 1 ZELD lengths, 2 no lengths. */
ZELEXPORT int ZELencode(struct moddef *module, unsigned short *offset,
                        contentsitem *contents, zelstruct **tree,
                        unsigned char mode, zelenv *env, void *uservalue);
ZELEXPORT int ZELdecode(struct moddef *module, unsigned short *typeindex,
                        zelstruct **tree, zelstruct **treearray,
                        zelenv *env, void *userdata);

/* BER streams. */
ZELEXPORT int ZELencber(zelstruct **tree, unsigned int bufsize,
                        unsigned char **bufferout, unsigned int *countout,
                        int indefinite, zelenv *env, void *userdata);
ZELEXPORT int ZELdecber(zelstruct **treeout, unsigned int bufsize,
                        unsigned int *countout, unsigned char **bufferio,
                        zelenv *env, void *userdata);

/* ZELD streams. The error value of ZELdeczeld: the address of a library
 * buffer holding the offending octets and their number (the address is
 * pointer-sized on 64-bit platforms; order and meaning are kept). */
typedef struct zelerrorvalue {
    unsigned char *value;
    int length;
} zelerrorvalue;
ZELEXPORT int ZELenczeld(zelstruct **tree, unsigned int bufsize,
                         unsigned int *countout, unsigned char segmentmode,
                         zelenv *env, void *userdata);
ZELEXPORT int ZELdeczeld(zelstruct **treeout, unsigned int bufsize,
                         unsigned int *countout, struct moddef *module,
                         unsigned short *typeindex, zelstruct **treearray,
                         zelerrorvalue *errorvalue, zelenv *env,
                         void *exituserdata, void *readuserdata);

/* Trace. */
ZELEXPORT int ZELprintzel(zelstruct *tree, int indent, int bufsize, int width,
                          FILE *stream, unsigned char format);
ZELEXPORT const char *ZELtypestr(int basetype);

/* Value conversions. */
ZELEXPORT int ZELINTEGERtolong(const unsigned char *data, int length,
                               int *out);
ZELEXPORT int ZELlongtoINTEGER(int value, unsigned char *out, int *lengthout);
ZELEXPORT int ZELlngs2OID(const int *arcs, unsigned char *out, int outsize,
                          int *lengthout, int combine);
#define ZEL_OID_NO_ROOM      (-1)
#define ZEL_OID_ARC_TOO_BIG  (-2)
ZELEXPORT int ZELOIDtolngs(const unsigned char *data, int length, int *out,
                           int count);
ZELEXPORT int ZELhex2str(char *out, int outsize, const unsigned char *data,
                         int length);
ZELEXPORT int ZELstr2hex(unsigned char *out, int outsize, const char *text,
                         int length);

#ifdef __cplusplus
}
#endif

#endif /* ZELED_H */
