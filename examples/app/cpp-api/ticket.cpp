// A ticket of the kerberos-tickets example through the C++ interface: built
// by component names, encoded into memory, decoded in place and in copy mode,
// read back and traced. Everything is released by its owner.
//   ticket kerberos-tickets.dat
#include <zeled.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s kerberos-tickets.dat\n", argv[0]);
        return 2;
    }
    try {
        zel::Environment env;
        env.load(argv[1]);
        zel::Type ticket = env.type("Example-Tickets.Ticket");

        zel::Values v;
        v.set("tkt-vno", 5)
            .set("realm", "EXAMPLE.ORG")
            .set("sname.name-type", 2)
            .set("sname.name-string[0]", "host")
            .set("sname.name-string[1]", "kdc.example.org")
            .set("enc-part.etype", 18)
            .set("enc-part.cipher", "not really secret");
        std::vector<std::byte> ber = zel::encode(zel::build(ticket, v));
        std::printf("encoded %zu octets\n", ber.size());

        for (zel::Mode mode : {zel::Mode::ber_in_place, zel::Mode::ber}) {
            zel::Tree t = zel::decode(ber, ticket, mode);
            std::printf("%s: ticket version %lld, realm %s, service %s/%s\n",
                        mode == zel::Mode::ber ? "copy" : "in place",
                        static_cast<long long>(t.find("tkt-vno").as_int64()),
                        std::string(t.find("realm").as_string()).c_str(),
                        std::string(t.find("sname.name-string[0]").as_string()).c_str(),
                        std::string(t.find("sname.name-string[1]").as_string()).c_str());
            if (mode == zel::Mode::ber) t.print(stdout);
        }
    } catch (const zel::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
