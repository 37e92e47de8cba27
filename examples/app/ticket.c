/* A ticket of examples/kerberos-tickets.asn through ZELEDLIB, in C: fill a
 * contents array, encode it (ZELencode + ZELencber) into memory, decode the
 * octets in copy mode and in place, read the values back, print the trace
 * and release everything. Built with find_package(ZELEDLIB) and
 * zel_add_schema (CMakeLists.txt), which compiles the schema's tables in. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kerberos-tickets.h"

#define CHECK(call) do { int rc_ = (call); if (rc_ != 0) { \
    fprintf(stderr, "%s failed: %d\n", #call, rc_); exit(1); } } while (0)

/* The read exit: hands out the encoding held in memory. */
struct memory { const unsigned char *data; unsigned size, pos; };
static int readMemory(unsigned char *buffer, unsigned max, void *user) {
    struct memory *m = user;
    unsigned n = m->size - m->pos < max ? m->size - m->pos : max;
    memcpy(buffer, m->data + m->pos, n);
    m->pos += n;
    return (int)n;
}
/* The write exit: the encoding is kept in the buffer ZELencber hands back. */
static int keepInBuffer(unsigned char *buffer, unsigned length, void *user) {
    (void)buffer, (void)user;
    return (int)length;
}

static void set(contentsitem *c, int offset, const char *value, int length) {
    c[offset].content = (unsigned char *)value;
    c[offset].contlength = length;
}

int main(void) {
    struct moddef *mod = &Example_Tickets_m;
    zelenv *env;
    CHECK(ZELinitEnvironment(&env));
    CHECK(ZELaddmodule(mod, &env->modules));
    ZELsetUsrWrite(keepInBuffer, env);
    ZELsetUsrRead(readMemory, env);

    /* Values: INTEGERs as their content octets; the SEQUENCE OF gets its
     * count, its element type's entry one value per occurrence. */
    contentsitem *c;
    contlistitem *names;
    CHECK(ZELallocateContentsArray(mod, &c));
    CHECK(ZELallocateContListArray(2, &names));
    set(c, Example_Tickets_Ticket_SEQUENCE_tkt_vno_INTEGER, "\x05", 1);
    set(c, Example_Tickets_Realm_GeneralString_CharacterString, "EXAMPLE.ORG", 11);
    set(c, Example_Tickets_PrincipalName_SEQUENCE_name_type_INTEGER, "\x02", 1);
    c[Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF].contlength = 2;
    names[0].content = (unsigned char *)"host", names[0].contlength = 4;
    names[1].content = (unsigned char *)"kdc.example.org", names[1].contlength = 15;
    c[Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF_GeneralString_CharacterString].contlist = names;
    set(c, Example_Tickets_EncryptedData_SEQUENCE_etype_INTEGER, "\x12", 1);
    set(c, Example_Tickets_EncryptedData_SEQUENCE_cipher_OCTET_STRING, "0123456789ABCDEF", 16);

    unsigned short type = Example_Tickets_Ticket;
    zelstruct *tree;
    unsigned char *ber;
    unsigned length;
    CHECK(ZELencode(mod, &type, c, &tree, 0, env, NULL));
    CHECK(ZELencber(&tree, 1000, &ber, &length, 0, env, NULL));
    CHECK(ber == NULL); /* kept only when the encoding fits the 1000 octets */
    printf("Ticket: %u octets of BER\n", length);
    ZELfreezel(tree, env);
    ZELfreeContentsArray(mod, c); /* releases the ContList array too */

    for (unsigned char inPlace = 0; inPlace <= 1; ++inPlace) {
        struct memory in = {ber, length, 0};
        unsigned char *buffer = &inPlace; /* in: the in-place flag; out: the stream buffer */
        unsigned used;
        zelstruct **slots, *root;
        CHECK(ZELdecber(&tree, 1000, &used, &buffer, env, &in));
        CHECK(ZELallocateZelTreeArray(mod, &slots));
        type = Example_Tickets_Ticket;
        root = tree;
        CHECK(ZELdecode(mod, &type, &root, slots, env, NULL));

        zelstruct *realm = slots[Example_Tickets_Realm_GeneralString_CharacterString];
        zelstruct *cipher = slots[Example_Tickets_EncryptedData_SEQUENCE_cipher_OCTET_STRING];
        int vno;
        CHECK(ZELINTEGERtolong(slots[Example_Tickets_Ticket_SEQUENCE_tkt_vno_INTEGER]->contents, 1, &vno));
        printf("%s: vno %d, realm %.*s, %d cipher octets, name", inPlace ? "in place" : "copy", vno,
               realm->loc, (char *)realm->contents, cipher->loc);
        for (zelstruct *n = slots[Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF]->child; n; n = n->next)
            printf(" %.*s", n->loc, (char *)n->contents);
        printf("\n");
        CHECK(vno != 5 || realm->loc != 11 || memcmp(realm->contents, "EXAMPLE.ORG", 11) != 0);
        ZELprintzel(tree, 0, 400, 79, stdout, 0);

        ZELfreeZelTreeArray(slots);
        ZELfreezel(tree, env); /* in place the tree points into the buffer: release it first */
        free(buffer);
    }
    free(ber);
    ZELunloadmodule(mod, &env->modules);
    ZELfreeEnvironment(env);
    return 0;
}
