// The ticket of ticket.c in C++, built with pkg-config and a plain Makefile
// (see Makefile): the tables come from zeltable's C data file and header,
// compiled as C. Values are checked after decoding in both modes; the exit
// status is 0 only when every call succeeded and every value came back.
#include <zeled.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include "kerberos-tickets.h"  // metatable offsets written by zeltable /H
// Defined in the data file compiled as C, so the declaration needs C linkage for the linker to
// find the unmangled name.
extern struct moddef Example_Tickets_m;
}

namespace {

// Ends the whole process at the first nonzero code, so main runs straight on without cleaning up
// after a failed step.
void check(int rc, const char* what) {
    if (rc != 0) {
        std::fprintf(stderr, "%s failed: %d\n", what, rc);
        std::exit(1);
    }
}

// Writing appends to octets and leaves pos alone; reading only advances pos. pos must never exceed
// octets.size(), or the unsigned subtraction in readMemory would wrap.
struct Memory {
    std::vector<unsigned char> octets;
    size_t pos = 0;
};

// Hands out at most max octets from pos on and returns how many were copied, which is 0 once
// everything has been read. user is the &ber given to ZELdecber.
int readMemory(unsigned char* buffer, unsigned max, void* user) {
    auto* m = static_cast<Memory*>(user);
    size_t n = std::min<size_t>(max, m->octets.size() - m->pos);
    std::memcpy(buffer, m->octets.data() + m->pos, n);
    m->pos += n;
    return static_cast<int>(n);
}

int appendToMemory(unsigned char* buffer, unsigned length, void* user) {
    static_cast<Memory*>(user)->octets.insert(static_cast<Memory*>(user)->octets.end(), buffer, buffer + length);
    return static_cast<int>(length);
}

// Takes the length from loc, so the contents need no terminating null and may contain zero octets.
std::string text(const zelstruct* z) { return std::string(reinterpret_cast<char*>(z->contents), z->loc); }

}  // namespace

int main() {
    moddef* mod = &Example_Tickets_m;
    zelenv* env = nullptr;
    check(ZELinitEnvironment(&env), "ZELinitEnvironment");
    check(ZELaddmodule(mod, &env->modules), "ZELaddmodule");
    ZELsetUsrWrite(appendToMemory, env);
    ZELsetUsrRead(readMemory, env);

    // Contents entries point at the application's octets (owned stays 0).
    std::string vno = "\x05", realm = "EXAMPLE.ORG", nameType = "\x02", etype = "\x12", cipher = "0123456789ABCDEF";
    const char* names[] = {"host", "kdc.example.org"};
    contentsitem* c = nullptr;
    contlistitem* list = nullptr;
    check(ZELallocateContentsArray(mod, &c), "ZELallocateContentsArray");
    check(ZELallocateContListArray(2, &list), "ZELallocateContListArray");
    // Stores the address of the string's own octets, not a copy, so the strings must stay alive
    // and unchanged while the array is in use. The length comes from size(): "\x05" gives 1,
    // cipher gives 16.
    auto set = [&](int offset, std::string& value) {
        c[offset].content = reinterpret_cast<unsigned char*>(value.data());
        c[offset].contlength = static_cast<int>(value.size());
    };
    set(Example_Tickets_Ticket_SEQUENCE_tkt_vno_INTEGER, vno);
    set(Example_Tickets_Realm_GeneralString_CharacterString, realm);
    set(Example_Tickets_PrincipalName_SEQUENCE_name_type_INTEGER, nameType);
    set(Example_Tickets_EncryptedData_SEQUENCE_etype_INTEGER, etype);
    set(Example_Tickets_EncryptedData_SEQUENCE_cipher_OCTET_STRING, cipher);
    // For the SEQUENCE OF, contlength is the number of occurrences, not of octets; it must match
    // the entries in list, which hold each name's own address and length.
    c[Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF].contlength = 2;
    for (int i = 0; i < 2; ++i) {
        list[i].content = reinterpret_cast<unsigned char*>(const_cast<char*>(names[i]));
        list[i].contlength = static_cast<int>(std::strlen(names[i]));
    }
    c[Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF_GeneralString_CharacterString].contlist = list;

    // Encode: the write exit collects the octets, so no buffer is kept.
    unsigned short type = Example_Tickets_Ticket;
    zelstruct* tree = nullptr;
    Memory ber;
    unsigned char* kept = nullptr;
    unsigned length = 0;
    // The tree is built first and then written out by ZELencber, which passes &ber on to
    // appendToMemory.
    check(ZELencode(mod, &type, c, &tree, 0, env, nullptr), "ZELencode");
    check(ZELencber(&tree, ZEL_MIN_BER_BUFFER, &kept, &length, 0, env, &ber), "ZELencber");
    std::free(kept);  // null unless the encoding fitted into the ZEL_MIN_BER_BUFFER octets
    ZELfreezel(tree, env);
    ZELfreeContentsArray(mod, c);
    std::printf("Ticket: %u octets of BER\n", length);

    int failures = 0;
    for (unsigned char inPlace : {0, 1}) {
        // Rewinds to the first octet so that the second pass decodes the same encoding; otherwise
        // readMemory would return 0 at once.
        ber.pos = 0;
        // The octet pointed to selects the mode, 0 for copy and 1 for in place. ZELdecber has to
        // replace this pointer, because free at the end of the pass must not get the address of a
        // local variable.
        unsigned char* buffer = &inPlace;
        unsigned used = 0;
        zelstruct** slots = nullptr;
        check(ZELdecber(&tree, 1000, &used, &buffer, env, &ber), "ZELdecber");
        check(ZELallocateZelTreeArray(mod, &slots), "ZELallocateZelTreeArray");
        // Set anew in each pass because the calls take type by address.
        type = Example_Tickets_Ticket;
        // ZELdecode gets the address of this copy, so tree still holds the pointer that is printed
        // and freed below.
        zelstruct* root = tree;
        check(ZELdecode(mod, &type, &root, slots, env, nullptr), "ZELdecode");

        std::string got = text(slots[Example_Tickets_Realm_GeneralString_CharacterString]);
        // The slot leads to the SEQUENCE OF itself; its elements are reached through child and
        // then next, in encoded order.
        for (zelstruct* n = slots[Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF]->child; n; n = n->next)
            got += " " + text(n);
        got += " " + text(slots[Example_Tickets_EncryptedData_SEQUENCE_cipher_OCTET_STRING]);
        std::printf("%s: %s\n", inPlace ? "in place" : "copy", got.c_str());
        // Adds 1 on a mismatch; the expected text is "EXAMPLE.ORG host kdc.example.org
        // 0123456789ABCDEF".
        failures += got != realm + " host kdc.example.org " + cipher;
        ZELprintzel(tree, 0, 400, 79, stdout, 0);

        ZELfreeZelTreeArray(slots);
        ZELfreezel(tree, env);
        // Released last, since in place the tree's contents may lie in this buffer.
        std::free(buffer);
    }
    ZELunloadmodule(mod, &env->modules);
    ZELfreeEnvironment(env);
    return failures == 0 ? 0 : 1;
}
