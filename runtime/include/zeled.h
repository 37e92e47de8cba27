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
 *   - Each thread keeps what speeds up its next calls: the decode plans of
 *     the types ZELdecode and ZELdeczeld matched, the block that short
 *     copy-mode contents are carved from, and ZELdeczeld's stream buffer;
 *     all of it goes when the thread ends (a block with its last tree).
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

/* Conventions for all of them:
 *   - Results: 0 is success; the other values are listed per function, with
 *     names for the codes where several can come back. A function documented
 *     as "result 0" has no failure.
 *   - Buffers and blocks that the library hands to the caller (the stream
 *     buffers of ZELencber and ZELdecber, the arrays of the allocators)
 *     belong to the caller from then on and are released with free(), or
 *     with the release function named here.
 *   - Arguments passed by address that a function rewrites on return are
 *     named in its entry ("rewritten"); all others are only read. */

/* Environment and module registry. A "head" is the address of a module list
 * head, normally &env->modules. A module definition is in one list at a time.
 *
 * ZELinitEnvironment: 0 with *env a new environment (exits set to the
 *   defaults: standard output, standard input, an encode exit that returns
 *   -12, no decode exit); ZEL_ENV_NOMEM with *env NULL.
 * ZELfreeEnvironment: releases the environment record and the structures on
 *   its free node list; modules still in the list are not touched (unload
 *   them first). A NULL env does nothing. Result 0.
 * ZELaddmodule: links a module definition that the application holds (for
 *   instance compiled-in C data) at the head of the list; the library never
 *   releases it. 0; ZEL_LOAD_DUPLICATE when a module of that name is listed
 *   (not added); ZEL_LOAD_BADMODULE and the damage codes below -7 when the
 *   definition fails the loader's checks.
 * ZELreaddatfile: loads every module of a module file into the list; the
 *   memory is the library's, released by ZELunloadmodule. 0 or one of the
 *   ZEL_LOAD_ codes above (a NULL filename or head gives ZEL_LOAD_OPEN).
 * ZELfindmodule: the module of that name, or NULL.
 * ZELfirstmodule: 0 with *module and *name (rewritten) the first module of
 *   the list and its name; ZEL_FIRST_EMPTY with both NULL for an empty list.
 * ZELunloadmodule: unlinks the module and clears the import entries of other
 *   modules that point at it; releases its memory when ZELreaddatfile loaded
 *   it (the shared symbol table goes with the last module of its file).
 *   0 (also for a NULL module); ZEL_UNLOAD_NOT_LISTED when it is not in the
 *   list.
 * ZELresolveimports: resolves the module's import entries against the list.
 *   0; ZEL_RESOLVE_UNRESOLVED when at least one entry stayed unresolved
 *   (the others are still resolved), or when module or head is NULL.
 * ZELresolveallimports: ZELresolveimports for every listed module; the
 *   lowest result (0 or ZEL_RESOLVE_UNRESOLVED).
 * ZELPrintUnresolvedImports: a report of the unresolved import entries on
 *   stream. 0; ZEL_REPORT_NULL when stream is NULL.
 * ZELsetUsr*: install an exit (NULL removes a read, write or decode exit)
 *   and return the exit given. */
#define ZEL_ENV_NOMEM            (-1)
#define ZEL_FIRST_EMPTY          (-5)
#define ZEL_UNLOAD_NOT_LISTED    (-6)
#define ZEL_RESOLVE_UNRESOLVED   (-2)
#define ZEL_REPORT_NULL          (-1)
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

/* Lookup. The finders return 0 with *offset (rewritten) the head-record
 * offset of the type, value or ANY table of that name; ZEL_FIND_ABSENT when
 * there is none of that kind (offset unchanged).
 * ZELbasetype follows references from the record at *offset to the type's
 * base record and stores its base type code: 0 found; ZEL_BASETYPE_NONE (1)
 * a record that is not part of a type, the end of the metatable, a cycle of
 * references, or a NULL argument; ZEL_BASETYPE_UNRESOLVED (2) an unresolved
 * or unmatched external reference, or a LOCAL_REFERENCE that the compiler
 * did not resolve (field 0 while offset 0 holds no TYPE_HEAD). *module and
 * *offset are rewritten: they are left at the record where the walk
 * stopped (in the imported module after an external reference). */
#define ZEL_FIND_ABSENT          (-1)
#define ZEL_BASETYPE_NONE          1
#define ZEL_BASETYPE_UNRESOLVED    2
ZELEXPORT int ZELfindtype(struct moddef *module, const char *name,
                          unsigned short *offset);
ZELEXPORT int ZELfindval(struct moddef *module, const char *name,
                         unsigned short *offset);
ZELEXPORT int ZELfindtbl(struct moddef *module, const char *name,
                         unsigned short *offset);
ZELEXPORT int ZELbasetype(struct moddef **module, unsigned short *offset,
                          unsigned char *basetype);

/* Trees and arrays.
 * mallocate: a zero-filled block of size octets, NULL for size 0 or when
 *   memory is exhausted; released with free(). Every block whose ownership
 *   passes to the library (owned = 1 in a contents or ContList entry, a
 *   structure's contents) comes from it.
 * ZELnewzel: 0 with *out a new structure (from env's free node list, else
 *   from the heap); ZEL_TREE_NOMEM with *out NULL. With a tagrecord, class
 *   and number come from it.
 * ZELfreezel: puts the structure, its siblings after it and all their
 *   descendants on env's free node list (with a NULL env it returns them to
 *   the heap); contents with owned = 1 and every zelsegment, its data
 *   included, are released. A tree decoded in place points into the stream
 *   buffer: release the tree first, then the buffer. Result 0.
 * ZELallocateContentsArray, ZELallocateZelTreeArray: 0 with *out an array
 *   of one entry per metatable octet of module; ZEL_TREE_NOMEM with *out
 *   NULL; ZEL_TREE_NO_MODULE for a NULL module (*out unchanged).
 * ZELallocateContListArray: 0 with *out an array of count entries;
 *   ZEL_TREE_NOMEM with *out NULL (also for a count of 0 or less).
 * ZELfreeContentsArray: releases the ContList arrays of the entries and the
 *   array, not the content blocks (a ContList array stored in an entry is
 *   not released separately). ZELfreeZelTreeArray: releases the array, not
 *   the structures. NULL arrays are ignored. Result 0. */
#define ZEL_TREE_NOMEM           (-1)
#define ZEL_TREE_NO_MODULE       (-2)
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

/* ZELencode: builds the tree of the type whose head record is at *offset,
 * from the contents array (or, when it is NULL, through env's encode exit).
 * mode: 0 BER lengths, 1 ZELD lengths, 2 no lengths. The tree refers to the
 * contents blocks; those with owned = 1 become the tree's.
 * Rewritten (unless mode is above 2, which touches nothing): *tree
 * receives the root, or NULL; after a failure the partial tree stays
 * linked to it (release it with ZELfreezel). *offset receives
 * the offset of the record at which the walk stopped (after a failure, the
 * record that failed: "metatable type index where error occurred").
 * Results: */
#define ZEL_ENCODE_ABSENT           1   /* the value is absent: nothing to encode */
#define ZEL_ENCODE_TAGGED_OPEN    (-1)  /* implicit tag on a CHOICE or ANY,     */
                                        /* explicit default tagging             */
#define ZEL_ENCODE_MISPLACED      (-2)  /* a record that may not stand there; a */
                                        /* type without ZELD form in mode 1; a  */
                                        /* ZELD length for an ASN.1 class;      */
                                        /* implicit tag on a CHOICE or ANY with */
                                        /* implicit default tagging; a NULL     */
                                        /* module, offset, tree or env          */
#define ZEL_ENCODE_UNRESOLVED     (-3)  /* an unresolved import                 */
#define ZEL_ENCODE_FIXED_LENGTH   (-4)  /* ZELFLEN length differs from contents */
#define ZEL_ENCODE_MODE           (-5)  /* mode above 2                         */
#define ZEL_ENCODE_LENGTH_UNKNOWN (-6)  /* ZELD: contents length unknown (-1)   */
#define ZEL_ENCODE_LENGTH_WIDTH   (-7)  /* ZELD: ZELLENGTH value above 4        */
#define ZEL_ENCODE_FIELD_NARROW   (-8)  /* ZELD: length field too narrow        */
#define ZEL_ENCODE_UNIQUE_WIDTH   (-9)  /* ZELD: ZELUNIQUE length above 4       */
#define ZEL_ENCODE_SEGMENT_SIZE  (-10)  /* ZELD: segment length over 2 octets   */
#define ZEL_ENCODE_COUNT         (-11)  /* SEQUENCE OF / SET OF count below 0   */
#define ZEL_ENCODE_EXIT_DEFAULT  (-12)  /* what the default encode exit returns */
                                        /* (reaches the caller as -15)          */
#define ZEL_ENCODE_MANDATORY     (-13)  /* a mandatory component is absent      */
                                        /* (*offset: its COMPONENT record)      */
#define ZEL_ENCODE_NOMEM         (-14)  /* ZELnewzel failed                     */
#define ZEL_ENCODE_EXIT          (-15)  /* the encode exit failed, or made no   */
                                        /* structure where one was needed       */
#define ZEL_ENCODE_TOO_DEEP      (-16)  /* handler chain nested too deeply      */
ZELEXPORT int ZELencode(struct moddef *module, unsigned short *offset,
                        contentsitem *contents, zelstruct **tree,
                        unsigned char mode, zelenv *env, void *uservalue);

/* ZELdecode: matches a tree from ZELdecber against the type whose head
 * record is at *typeindex; names the matched structures and gives them base
 * types, fills treearray (may be NULL: slot N gets the structure matched to
 * the record at offset N) and calls env's decode exit with userdata.
 * Contents are neither copied nor converted.
 * Rewritten after a failure (result other than 0): *typeindex receives the
 * offset of the record whose handler ran last ("metatable type index where
 * error occurred"), *tree the structure it was given; keep your own copy of
 * the root to release the tree. On success both are unchanged.
 * Results: */
#define ZEL_DECODE_NOT_THIS_TYPE    1   /* the tree is not of this type (its   */
                                        /* root's tag does not fit)            */
#define ZEL_DECODE_MISMATCH       (-1)  /* wrong form or length, a mandatory   */
                                        /* component missing, structures left  */
                                        /* over, an explicit tag not wrapping  */
                                        /* exactly one structure; NULL tree    */
#define ZEL_DECODE_MISPLACED      (-2)  /* an explicit tag wrapping nothing, a */
                                        /* record without decoding behaviour,  */
                                        /* a tagged CHOICE or ANY with implicit*/
                                        /* default tagging (-1 with explicit); */
                                        /* NULL module, typeindex or env       */
#define ZEL_DECODE_UNRESOLVED     (-3)  /* an unresolved import                */
#define ZEL_DECODE_EXIT           (-4)  /* the decode exit failed              */
#define ZEL_DECODE_CONSTRAINT     (-5)  /* a value breaks its subtype          */
                                        /* constraint                          */
#define ZEL_DECODE_TOO_DEEP       (-6)  /* handler chain nested too deeply     */
ZELEXPORT int ZELdecode(struct moddef *module, unsigned short *typeindex,
                        zelstruct **tree, zelstruct **treearray,
                        zelenv *env, void *userdata);

/* BER streams. Both need a buffer of at least ZEL_MIN_BER_BUFFER octets.
 *
 * ZELencber writes the tree through env's write exit (userdata is its third
 * argument), in buffers of bufsize octets. indefinite nonzero: constructed
 * structures in the indefinite length form; zero: definite lengths in the
 * shortest form. Before anything is written the tree is checked, so a
 * failure that the tree itself shows (class, form, lengths, missing
 * contents, nesting) sends nothing to the write exit. A tree whose lengths
 * do not add up (read from the indefinite form, or from longer length
 * octets than needed) is written in the definite form with the lengths of
 * its structures, and its loc and log are set to them; a consistent tree is
 * not changed.
 * Rewritten: *bufferout receives, when the whole encoding fitted into the
 * buffer (keep mode: the root's log, and the octets written, at most
 * bufsize), the buffer holding it, and every structure's encoding points
 * into it; the caller releases it with free() after the last use of those
 * pointers. Otherwise NULL, and encoding is NULL everywhere. *countout
 * receives the number of octets produced. After a failure inside a
 * constructed structure *tree receives the structure that failed.
 * Results: */
#define ZEL_MIN_BER_BUFFER        150
#define ZEL_ENCBER_NOMEM          (-1)  /* no memory for the buffer            */
#define ZEL_ENCBER_WRITE          (-2)  /* the write exit wrote another count  */
#define ZEL_ENCBER_CONTENT_EXIT   (-3)  /* a content user exit failed          */
#define ZEL_ENCBER_CONTENTS       (-4)  /* contents missing or ended too early;*/
                                        /* a NULL tree or env                  */
#define ZEL_ENCBER_LENGTH         (-5)  /* a negative length where a definite  */
                                        /* one is written, a length beyond the */
                                        /* 32-bit range, or form not 0 or 1    */
#define ZEL_ENCBER_LENGTH_UNKNOWN (-6)  /* indefinite mode: a primitive with   */
                                        /* loc -1                              */
#define ZEL_ENCBER_SMALL_BUFFER   (-7)  /* bufsize below 150                   */
#define ZEL_ENCBER_BAD_CLASS      (-8)  /* tagclass above 3 (a ZELD class)     */
#define ZEL_ENCBER_TOO_DEEP       (-9)  /* nested deeper than 256 levels       */
ZELEXPORT int ZELencber(zelstruct **tree, unsigned int bufsize,
                        unsigned char **bufferout, unsigned int *countout,
                        int indefinite, zelenv *env, void *userdata);

/* ZELdecber reads one BER element through env's read exit (userdata is its
 * third argument) and builds the structural tree of it (no names, base
 * type 0); octets after the element are not read.
 * bufferio must not be NULL. On entry *bufferio points to one octet, the
 * in-place flag: nonzero decodes in place, where the whole element must
 * arrive in the first read of up to bufsize octets and the primitive
 * structures point into the stream buffer (owned 0); zero copies every
 * contents into a block of its own (owned 1). The library allocates the
 * stream buffer (bufsize + 1 octets).
 * Rewritten: *bufferio receives the stream buffer whenever one was
 * allocated, in both modes and also after a failure: the caller releases
 * it with free(), in place only after the tree (ZELfreezel) is released.
 * *treeout receives the root, NULL if none was made; after a failure the
 * partial tree, which the caller releases. *countout receives the octets
 * consumed. For an element in the indefinite form loc counts the
 * end-of-contents octets.
 * Results: */
#define ZEL_DECBER_SHORT          (-1)  /* in place: the element runs past the */
                                        /* first read; copy mode: the stream   */
                                        /* ended inside a refill; a primitive  */
                                        /* with the indefinite length          */
#define ZEL_DECBER_NOMEM          (-2)  /* no memory for a block or structure  */
#define ZEL_DECBER_READ           (-3)  /* the read exit returned 0 where more */
                                        /* octets were needed (or more than    */
                                        /* asked); a NULL env                  */
#define ZEL_DECBER_SMALL_BUFFER   (-4)  /* bufsize below 150                   */
#define ZEL_DECBER_TOO_DEEP       (-5)  /* nested deeper than 256 levels       */
#define ZEL_DECBER_MALFORMED      (-6)  /* a tag number or length beyond the   */
                                        /* signed 32-bit range, or a child     */
                                        /* that runs past its parent's length  */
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

/* ZELenczeld writes the tree through env's write exit (userdata its third
 * argument) with a buffer of bufsize (at least ZEL_MIN_ZELD_ENCODE_BUFFER)
 * octets that it releases itself; segmentmode 1 writes ZELSEGISS elements
 * segmented. Rewritten: *countout the octets produced; after a failure
 * inside a constructed structure *tree the structure that failed.
 * Results: */
#define ZEL_MIN_ZELD_ENCODE_BUFFER  9
#define ZEL_ENCZELD_PREFIX        (-1)  /* a prefix over 8 octets, form not 0  */
                                        /* or 1, a NULL tree                   */
#define ZEL_ENCZELD_SMALL_BUFFER  (-2)  /* bufsize below 9                     */
#define ZEL_ENCZELD_WRITE         (-3)  /* the write exit wrote another count; */
                                        /* a NULL env                          */
#define ZEL_ENCZELD_BAD_CLASS     (-4)  /* a class without ZELD layout         */
#define ZEL_ENCZELD_FIXED_LENGTH  (-5)  /* ZELFLEN log differs from its value  */
#define ZEL_ENCZELD_NOMEM         (-6)  /* no memory for the buffer            */
#define ZEL_ENCZELD_FIELD_NARROW  (-7)  /* a length that does not fit its field*/
#define ZEL_ENCZELD_LENGTH_WIDTH  (-8)  /* ZELLENGTH width outside 1 to 4      */
#define ZEL_ENCZELD_LENGTH        (-9)  /* negative log of an unsegmented      */
                                        /* ZELSEGISS, or contents length -1    */
#define ZEL_ENCZELD_SEGMENT_SIZE (-10)  /* segment size below 8                */
#define ZEL_ENCZELD_CONTENTS     (-11)  /* contents missing or short           */
#define ZEL_ENCZELD_CONTENT_EXIT (-12)  /* a content user exit failed          */
#define ZEL_ENCZELD_NESTED_SEGMENTS (-13) /* a segmented element inside one    */
                                        /* with a length field or segments     */
#define ZEL_ENCZELD_TOO_DEEP     (-14)  /* nested deeper than 256 levels       */
ZELEXPORT int ZELenczeld(zelstruct **tree, unsigned int bufsize,
                         unsigned int *countout, unsigned char segmentmode,
                         zelenv *env, void *userdata);

/* ZELdeczeld reads a ZELD stream through env's read exit (readuserdata its
 * third argument) with a buffer of bufsize (at least
 * ZEL_MIN_ZELD_DECODE_BUFFER) octets that it releases itself, and matches
 * it against the type at *typeindex of module as it reads: structures get
 * names and base types, treearray (may be NULL) its slots, env's decode
 * exit the values (exituserdata its last argument).
 * Rewritten: *treeout the root, also after a failure (the part built so
 * far, which the caller releases); *countout the octets consumed; after a
 * failure *typeindex the offset of the record being decoded, and
 * *errorvalue (when not NULL) the offending octets as described above.
 * Results: */
#define ZEL_MIN_ZELD_DECODE_BUFFER  300
#define ZEL_DECZELD_TAGGED_CHOICE  (-1) /* a tagged CHOICE, explicit tagging   */
#define ZEL_DECZELD_MISPLACED      (-2) /* a record or class not handled, a    */
                                        /* look-ahead offset of 256 or more, a */
                                        /* tagged CHOICE, implicit tagging     */
#define ZEL_DECZELD_UNRESOLVED     (-3) /* an unresolved import                */
#define ZEL_DECZELD_END            (-4) /* the read exit returned 0            */
#define ZEL_DECZELD_IDENTIFIER     (-5) /* wrong ZELTL, ZELLT, ZELUNKNLT       */
                                        /* identifier                          */
#define ZEL_DECZELD_UNIQUE         (-6) /* wrong ZELUNIQUE identifier          */
#define ZEL_DECZELD_LENGTH         (-7) /* a length that does not match        */
#define ZEL_DECZELD_NOMEM          (-8) /* no memory                           */
#define ZEL_DECZELD_SEGLL          (-9) /* wrong ZELSEGLL identifier           */
#define ZEL_DECZELD_SEGMENT_ORDER (-10) /* a ZELSEGISS segment out of sequence */
#define ZEL_DECZELD_SEGMENT_ID    (-11) /* wrong identifier in a segment       */
#define ZEL_DECZELD_PAST_SEGMENTS (-12) /* contents past the last segment      */
#define ZEL_DECZELD_MANDATORY     (-13) /* a mandatory component is missing    */
#define ZEL_DECZELD_SMALL_BUFFER  (-14) /* bufsize below 300                   */
#define ZEL_DECZELD_EXIT          (-15) /* the decode exit failed              */
#define ZEL_DECZELD_CONSTRAINT    (-16) /* a value breaks its constraint       */
#define ZEL_DECZELD_TOO_DEEP      (-17) /* handler chain nested too deeply     */
ZELEXPORT int ZELdeczeld(zelstruct **treeout, unsigned int bufsize,
                         unsigned int *countout, struct moddef *module,
                         unsigned short *typeindex, zelstruct **treearray,
                         zelerrorvalue *errorvalue, zelenv *env,
                         void *exituserdata, void *readuserdata);

/* Trace. ZELprintzel writes a trace of the tree to stream: a header with
 * the date when indent is 0, then one line per structure.
 *   tree    the root; its names fill the header.
 *   indent  blanks before the first line (0 at the top; a negative value
 *           counts as 0); children are indented 2 more per level.
 *   bufsize room for the hex text of one contents value: at most
 *           bufsize - 1 contents octets are shown (values below 1 count
 *           as 1).
 *   width   line width to which long contents texts are wrapped.
 *   format  nonzero: the tree came from or goes to a ZELD stream (ZELD
 *           prefixes are shown); zero: BER.
 * The test tool passes 0, 400, 79. Result 0; ZEL_PRINT_NULL for a NULL tree
 * or stream; ZEL_PRINT_NOMEM when no memory was available for the hex text.
 * ZELtypestr returns the name of a base type code (a constant text;
 * "***ERROR***" for an unknown code). */
#define ZEL_PRINT_NULL           (-1)
#define ZEL_PRINT_NOMEM          (-2)
ZELEXPORT int ZELprintzel(zelstruct *tree, int indent, int bufsize, int width,
                          FILE *stream, unsigned char format);
ZELEXPORT const char *ZELtypestr(int basetype);

/* Value conversions.
 * ZELINTEGERtolong: *out the signed value of length INTEGER contents octets
 *   (0 for length 0). ZEL_CONVERT_TOO_LONG for more than 4 octets (*out
 *   unchanged).
 * ZELlongtoINTEGER: writes the 1 to 4 contents octets of value to out
 *   (room for 4) and their number to *lengthout. Result 0.
 * ZELlngs2OID: OBJECT IDENTIFIER contents of the arcs (ended by a negative
 *   number) into out, at most outsize octets; combine nonzero makes the
 *   first two arcs one subidentifier. *lengthout the octets needed so far.
 *   ZEL_CONVERT_NO_ROOM when they exceed outsize (the subidentifier that
 *   does not fit is not written), out is NULL, or the first arc (with
 *   combine the second too) is negative.
 * ZELOIDtolngs: the arcs of length OBJECT IDENTIFIER contents octets into
 *   out, which has room for count numbers, followed by -1 (written whenever
 *   count is at least 1). At most count - 2 arcs are stored.
 *   0; ZEL_OID_NO_ROOM when arcs were left over (the array holds those that
 *   fit); ZEL_OID_ARC_TOO_BIG when an arc does not fit a non-negative int
 *   (the array holds the arcs before it).
 * ZELhex2str: two upper-case hex digits per octet of data, at most
 *   (outsize - 1) / 2 octets, then a terminating zero. ZELstr2hex: the
 *   octets of length hex digits (an odd last digit gives the high half), at
 *   most outsize octets, no terminator. Both write nothing for a NULL
 *   argument; result 0. */
#define ZEL_CONVERT_TOO_LONG     (-1)
#define ZEL_CONVERT_NO_ROOM      (-1)
#define ZEL_OID_NO_ROOM          (-1)
#define ZEL_OID_ARC_TOO_BIG      (-2)
ZELEXPORT int ZELINTEGERtolong(const unsigned char *data, int length,
                               int *out);
ZELEXPORT int ZELlongtoINTEGER(int value, unsigned char *out, int *lengthout);
ZELEXPORT int ZELlngs2OID(const int *arcs, unsigned char *out, int outsize,
                          int *lengthout, int combine);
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
