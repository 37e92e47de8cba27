/* Decodes a DER certificate file with examples/x509-certificates.asn (tables
 * compiled in by zel_add_schema), prints its trace, encodes the decoded tree
 * again and checks that the octets are the same:
 *   cert_roundtrip certificate.der */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "x509-certificates.h"

/* Read exit: the certificate file; write exit: the encoding is kept in the
 * buffer that ZELencber hands back. */
static int readFile(unsigned char *buffer, unsigned max, void *file) {
    return (int)fread(buffer, 1, max, file);
}
static int keepInBuffer(unsigned char *buffer, unsigned length, void *user) {
    (void)buffer, (void)user;
    return (int)length;
}

int main(int argc, char **argv) {
    FILE *in = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (in == NULL) {
        fprintf(stderr, "usage: cert_roundtrip certificate.der\n");
        return 2;
    }
    zelenv *env;
    struct moddef *mod = &Example_Certificates_m;
    if (ZELinitEnvironment(&env) != 0 || ZELaddmodule(mod, &env->modules) != 0) return 1;
    ZELsetUsrRead(readFile, env);
    ZELsetUsrWrite(keepInBuffer, env);

    /* Copy mode: the tree owns its contents, the stream buffer can go. */
    unsigned char copy = 0, *buffer = &copy, *again = NULL;
    unsigned used = 0, length = 0;
    zelstruct *tree = NULL, *root;
    unsigned short type = Example_Certificates_Certificate;
    int rc = ZELdecber(&tree, 65536, &used, &buffer, env, in);
    if (buffer != &copy) free(buffer);
    root = tree;
    if (rc == 0) rc = ZELdecode(mod, &type, &root, NULL, env, NULL);
    if (rc == 0) {
        ZELprintzel(tree, 0, 400, 79, stdout, 0);
        rc = ZELencber(&tree, 65536, &again, &length, 0, env, NULL);
    }
    int same = rc == 0 && again != NULL && length == used;
    if (same) {
        /* Compare with the file's octets. */
        unsigned char *der = malloc(used);
        rewind(in);
        same = der != NULL && fread(der, 1, used, in) == used && memcmp(der, again, used) == 0;
        free(der);
    }
    printf("%s: %u octets decoded, result %d, %s\n", argv[1], used, rc,
           same ? "re-encoded byte for byte" : "re-encoding differs");
    free(again);
    ZELfreezel(tree, env);
    ZELunloadmodule(mod, &env->modules);
    ZELfreeEnvironment(env);
    fclose(in);
    return same ? 0 : 1;
}
