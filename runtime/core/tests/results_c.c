/* The result codes that the public header names, used from C: each check
   calls the library the way an application would and compares the result
   with the name the header gives it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zeled.h"

/* Runs one long sequence of library calls, from registering a module to unloading it, and stops at
   the first result that differs from its named code. Input octets reach the decoder through a read
   callback over an array in memory, and the write callback drops what it is given. The blocks
   share env, tree and buffer, so their order matters: the encoding block works on the tree that
   the last decoding left behind and compares its output with that decoding's buffer. Success and
   failure both pass through done, which releases what is still held. */
extern struct moddef ModB_m;

struct source {
    /* Borrowed, not copied, so the array has to outlive the decoding call. */
    const unsigned char *data;
    unsigned int size, pos;
};

static int readSource(unsigned char *buf, unsigned int max, void *ud) {
    struct source *s = (struct source *)ud;
    /* pos stays at or below size, so this unsigned subtraction cannot wrap. Once all octets are
       handed out, n is 0 and so is the result. */
    unsigned int n = s->size - s->pos;
    if (n > max) n = max;
    memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return (int)n;
}

static int discard(unsigned char *buf, unsigned int len, void *ud) {
    (void)buf;
    (void)ud;
    return (int)len;
}

/* ZELdecber of `size` octets at `data`; the buffer is released here unless
   `buffer` takes it. */
static int decber(zelenv *env, const unsigned char *data, unsigned int size, unsigned int bufsize, int inPlace,
                  zelstruct **tree, unsigned char **buffer) {
    struct source src = {data, size, 0};
    unsigned char flag = (unsigned char)(inPlace ? 1 : 0);
    unsigned char *io = &flag;
    unsigned int count = 0;
    int rc = ZELdecber(tree, bufsize, &count, &io, env, &src);
    /* An io that the call left alone still points at the local flag, which must not reach free or
       the caller. */
    if (io == &flag) io = NULL;
    /* The buffer is handed over whatever rc says, so a caller that asks for it has to free it
       after a failure too. */
    if (buffer != NULL) *buffer = io;
    else free(io);
    return rc;
}

/* Expects a variable env in the calling function. The reset to NULL lets the cleanup at done
   release the same variable again, since ZELfreezel does nothing for a null tree. */
#define RELEASE(t)              \
    do {                        \
        ZELfreezel((t), env);   \
        (t) = NULL;             \
    } while (0)

/* Relies on why, size, failed and the label done in the calling function. Later checks build on
   earlier ones, so the first failure jumps straight to the cleanup. */
#define CHECK(cond)                                                         \
    do {                                                                    \
        if (!(cond)) {                                                      \
            snprintf(why, (size_t)size, "line %d: %s", __LINE__, #cond);    \
            failed = 1;                                                     \
            goto done;                                                      \
        }                                                                   \
    } while (0)

/* 0 when every check holds; otherwise 1 with the first failed check in why. */
int zelNamedResultsHold(char *why, int size) {
    int failed = 0;
    zelenv *env = NULL;
    zelstruct *tree = NULL;
    unsigned char *buffer = NULL;
    unsigned char deep[2 * 257];
    int i;
    struct moddef *first = NULL;
    char *name = NULL;
    unsigned short off = 0;

    why[0] = '\0';
    CHECK(ZELinitEnvironment(&env) == 0);
    ZELsetUsrRead(readSource, env);
    ZELsetUsrWrite(discard, env);

    /* Registry and lookup. */
    CHECK(ZELfirstmodule(&first, &name, &env->modules) == ZEL_FIRST_EMPTY && first == NULL && name == NULL);
    CHECK(ZELaddmodule(&ModB_m, &env->modules) == ZEL_LOAD_OK);
    CHECK(ZELaddmodule(&ModB_m, &env->modules) == ZEL_LOAD_DUPLICATE);
    CHECK(ZELfindtype(&ModB_m, "Absent", &off) == ZEL_FIND_ABSENT);
    CHECK(ZELfindtype(&ModB_m, "Bint", &off) == 0 && off == 0);

    /* ZELdecode: a BOOLEAN is not a Bint; the type index and the tree
       variable are rewritten with the error report. */
    {
        static const unsigned char boolean[] = {0x01, 0x01, 0xFF};
        zelstruct *t;
        CHECK(decber(env, boolean, 3, ZEL_MIN_BER_BUFFER, 0, &tree, NULL) == 0);
        /* A copy goes to ZELdecode because the call rewrites its tree variable; tree keeps the
           root for the release. */
        t = tree;
        off = 0;
        CHECK(ZELdecode(&ModB_m, &off, &t, NULL, env, NULL) == ZEL_DECODE_NOT_THIS_TYPE);
        CHECK(off == 4 && t == tree); /* the INTEGER record, the root */
        RELEASE(tree);
    }

    /* ZELdecber results, and the in-place flag passed through bufferio. */
    {
        static const unsigned char integer[] = {0x02, 0x01, 0x05};
        static const unsigned char cut[] = {0x30, 0x03, 0x02};
        static const unsigned char huge[] = {0x04, 0x85, 0x01, 0x00, 0x00, 0x00, 0x00};
        CHECK(decber(env, integer, 3, ZEL_MIN_BER_BUFFER - 1, 0, &tree, NULL) == ZEL_DECBER_SMALL_BUFFER);
        /* The header 30 03 promises three content octets but only one follows. The same input
           gives ZEL_DECBER_SHORT in place and ZEL_DECBER_READ otherwise. */
        CHECK(decber(env, cut, 3, ZEL_MIN_BER_BUFFER, 1, &tree, NULL) == ZEL_DECBER_SHORT);
        RELEASE(tree);
        CHECK(decber(env, cut, 3, ZEL_MIN_BER_BUFFER, 0, &tree, NULL) == ZEL_DECBER_READ);
        RELEASE(tree);
        /* 0x85 announces five length octets, and 01 00 00 00 00 is 2^32, one more than 32 unsigned
           bits can hold. */
        CHECK(decber(env, huge, 7, ZEL_MIN_BER_BUFFER, 0, &tree, NULL) == ZEL_DECBER_MALFORMED);
        RELEASE(tree);
        /* Each pair 30 80 opens a SEQUENCE of indefinite length inside the one before, giving 257
           levels in 514 octets. */
        for (i = 0; i < 257; ++i) {
            deep[2 * i] = 0x30;
            deep[2 * i + 1] = 0x80;
        }
        CHECK(decber(env, deep, sizeof deep, 1024, 0, &tree, NULL) == ZEL_DECBER_TOO_DEEP);
        RELEASE(tree);
        CHECK(decber(env, integer, 3, ZEL_MIN_BER_BUFFER, 1, &tree, &buffer) == 0);
        /* The contents start after the tag and length octets and lie inside buffer, so buffer must
           stay allocated as long as the tree is used. */
        CHECK(buffer != NULL && tree->owned == 0 && tree->contents == buffer + 2);
    }

    /* ZELencber results. */
    {
        zelstruct *t = tree;
        unsigned char *kept = NULL;
        unsigned int count = 0;
        CHECK(ZELencber(&t, ZEL_MIN_BER_BUFFER - 1, &kept, &count, 0, env, NULL) == ZEL_ENCBER_SMALL_BUFFER);
        tree->tagclass = 4;
        CHECK(ZELencber(&t, ZEL_MIN_BER_BUFFER, &kept, &count, 0, env, NULL) == ZEL_ENCBER_BAD_CLASS);
        CHECK(kept == NULL);
        /* With class 1 the encoding reproduces the tag octet 0x02 of the input; class 4 above is
           refused and leaves kept null. */
        tree->tagclass = 1;
        CHECK(ZELencber(&t, ZEL_MIN_BER_BUFFER, &kept, &count, 0, env, NULL) == 0);
        CHECK(kept != NULL && count == 3 && memcmp(kept, buffer, 3) == 0);
        free(kept);
    }

    /* ZELencode and the conversions. */
    {
        int arcs[8];
        static const unsigned char oid[] = {42, 3, 4};
        static const unsigned char big[] = {42, 0x90, 0x80, 0x80, 0x80, 0x05};
        zelstruct *t = NULL;
        off = 0;
        CHECK(ZELencode(&ModB_m, &off, NULL, &t, 3, env, NULL) == ZEL_ENCODE_MODE);
        /* The first octet 42 is 40 * 1 + 2, so the input means 1.2.3.4. Room for four ints is
           still too little, and -1 follows the first two arcs. */
        CHECK(ZELOIDtolngs(oid, 3, arcs, 4) == ZEL_OID_NO_ROOM && arcs[2] == -1);
        /* The last arc is 0x10 * 128^4 + 5 = 2^32 + 5, too big for a 32-bit int. */
        CHECK(ZELOIDtolngs(big, 6, arcs, 8) == ZEL_OID_ARC_TOO_BIG && arcs[2] == -1);
        CHECK(ZELINTEGERtolong(big, 5, arcs) == ZEL_CONVERT_TOO_LONG);
    }

    CHECK(ZELunloadmodule(&ModB_m, &env->modules) == 0);
    CHECK(ZELunloadmodule(&ModB_m, &env->modules) == ZEL_UNLOAD_NOT_LISTED);

/* The tree goes first, because its structures return to the list in env and its contents may lie
   in buffer. Unloading again after a full run merely reports that the module is not listed. */
done:
    if (env != NULL) {
        RELEASE(tree);
        ZELunloadmodule(&ModB_m, &env->modules);
        ZELfreeEnvironment(env);
    }
    free(buffer);
    return failed;
}
