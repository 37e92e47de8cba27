// INTEGER ranges whose bounds do not fit 32 bits, from the schema through
// zelasn1 and zeltable to ZELdecode: every value the written range admits
// matches, values outside a bound the records hold exactly give -5, and
// values of any length compare right. The decode plans and the record walk
// give the same results.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ber/decodeplan.h"
#include "test_support.h"

using namespace zeltest;

namespace {

int run(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Compiles `source` (the text of a schema file) and loads its modules.
class CompiledSchema : public ::testing::Test {
 protected:
    void compile(const std::string& source) {
        const std::string build = ZELBER_BUILD_DIR;
        const std::string zelasn1 = build + "/compiler/zelasn1", zeltable = build + "/translator/zeltable";
        if (access(zelasn1.c_str(), X_OK) != 0 || access(zeltable.c_str(), X_OK) != 0)
            GTEST_SKIP() << "zelasn1 or zeltable is not built in " << build;
        char dir[] = "/tmp/zelber-range-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        workdir = dir;
        std::ofstream(workdir + "/schema.asn") << source;
        // The compiler takes an argument that starts with '/' for an option.
        int rc = run("cd " + workdir + " && " + zelasn1 + " schema.asn /Tschema.tbl /Ezelasn1.lst >/dev/null");
        ASSERT_TRUE(rc >= 0 && rc <= 3) << "zelasn1 returned " << rc << ", see " << workdir;
        rc = run("cd " + workdir + " && " + zeltable + " /Tschema.tbl /Dschema.dat /Ezeltable.lst >/dev/null");
        ASSERT_EQ(rc, 0) << "zeltable failed, see " << workdir;
        ASSERT_EQ(ZELreaddatfile((workdir + "/schema.dat").c_str(), &env->modules), 0);
        ASSERT_EQ(ZELresolveallimports(&env->modules), 0);
    }
    void TearDown() override {
        zel::ber::usePlans(true);
        if (!workdir.empty()) run("rm -rf " + workdir);
    }

    // Decodes `stream` and matches it against `type` of `module`, by the
    // plan when `plans` is on (where the type has one), else by the walk.
    int match(const char* module, const char* type, const std::vector<unsigned char>& stream, bool plans) {
        moddef* m = ZELfindmodule(module, &env->modules);
        EXPECT_NE(m, nullptr) << module;
        if (m == nullptr) return 100;
        unsigned short off = 0;
        EXPECT_EQ(ZELfindtype(m, type, &off), 0) << type;
        zelstruct* tree = nullptr;
        int rc = decodeStream(env, stream, false, &tree, nullptr);
        EXPECT_EQ(rc, 0);
        zel::ber::usePlans(plans);
        zelstruct* t = tree;
        rc = ZELdecode(m, &off, &t, nullptr, env, nullptr);
        zel::ber::usePlans(true);
        ZELfreezel(tree, env);
        return rc;
    }

    Env env;
    std::string workdir;
};

TEST_F(CompiledSchema, RangesBeyond32Bits) {
    compile(
        "Ranges DEFINITIONS ::= BEGIN\n"
        "  Counter ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)\n"
        "  Wide ::= INTEGER (-4294967296..-1)\n"
        "  High ::= INTEGER (2147483648..4294967295)\n"
        "  Low ::= INTEGER (MIN..-2147483649)\n"
        "  Small ::= INTEGER (-5..5)\n"
        "END\n");
    struct Case {
        const char* type;
        std::vector<unsigned char> contents;
        int rc;
    } cases[] = {
        {"Counter", {0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 0},                          // 4294967295
        {"Counter", {0x00, 0x80, 0x00, 0x00, 0x00}, 0},                          // 2^31
        {"Counter", {0x7F, 0xFF, 0xFF, 0xFF}, 0},
        {"Counter", {0x00}, 0},
        {"Counter", {0xFF}, ZEL_DECODE_CONSTRAINT},                              // -1
        {"Counter", {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, ZEL_DECODE_CONSTRAINT},      // -2^31 - 1
        {"Counter", {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, ZEL_DECODE_CONSTRAINT},
        {"Counter", {0x00, 0x00, 0x00, 0x00, 0x00, 0x07}, 0},                    // 7 in six octets
        {"Wide", {0xFF, 0x00, 0x00, 0x00, 0x00}, 0},                             // -2^32
        {"Wide", {0x80, 0x00, 0x00, 0x00}, 0},
        {"Wide", {0xFF}, 0},
        {"Wide", {0x00}, ZEL_DECODE_CONSTRAINT},
        {"Wide", {0x00, 0x80, 0x00, 0x00, 0x00}, ZEL_DECODE_CONSTRAINT},
        {"High", {0x7F, 0xFF, 0xFF, 0xFF}, ZEL_DECODE_CONSTRAINT},               // 2^31 - 1
        {"High", {0x00, 0x80, 0x00, 0x00, 0x00}, 0},
        {"High", {0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"High", {0x00}, ZEL_DECODE_CONSTRAINT},
        {"High", {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, ZEL_DECODE_CONSTRAINT},
        {"Low", {0x80, 0x00, 0x00, 0x00}, ZEL_DECODE_CONSTRAINT},                // -2^31
        {"Low", {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, 0},                              // -2^31 - 1
        {"Low", {0x00, 0x80, 0x00, 0x00, 0x00}, ZEL_DECODE_CONSTRAINT},
        // Values longer than four octets against finite bounds, both signs.
        {"Small", {0x00, 0x00, 0x00, 0x00, 0x00, 0x05}, 0},
        {"Small", {0x00, 0x00, 0x00, 0x00, 0x00, 0x06}, ZEL_DECODE_CONSTRAINT},
        {"Small", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB}, 0},                      // -5
        {"Small", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFA}, ZEL_DECODE_CONSTRAINT},  // -6
        {"Small", {0x00, 0x80, 0x00, 0x00, 0x00, 0x00}, ZEL_DECODE_CONSTRAINT},
        {"Small", {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}, ZEL_DECODE_CONSTRAINT},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> stream{static_cast<unsigned char>(std::string(c.type) == "Counter" ? 0x41 : 0x02),
                                          static_cast<unsigned char>(c.contents.size())};
        stream.insert(stream.end(), c.contents.begin(), c.contents.end());
        for (bool plans : {true, false})
            EXPECT_EQ(match("Ranges", c.type, stream, plans), c.rc)
                << c.type << " " << c.contents.size() << " octets " << (plans ? "plan" : "walk");
    }
}

// A get-response of the shipped management example carrying a counter of
// 4294967295, as the structure-of-information module declares Counter.
TEST_F(CompiledSchema, GetResponseWithTheLargestCounter) {
    std::ifstream in(std::string(ZELBER_EXAMPLES_DIR) + "/snmp-smi-and-messages.asn");
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(source.empty());
    compile(source);
    const std::vector<unsigned char> oid = {0x06, 0x0A, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x02, 0x02, 0x01, 0x0A, 0x01};
    for (const auto& [counter, rc] : std::vector<std::pair<std::vector<unsigned char>, int>>{
             {{0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
             {{0x00, 0x80, 0x00, 0x00, 0x00}, 0},
             {{0xFF}, ZEL_DECODE_CONSTRAINT}}) {
        // [APPLICATION 1] Counter after the name; built by one insert per
        // piece, which gcc 12's array-bounds analysis follows without a
        // false report under -O2.
        std::vector<unsigned char> bind;
        bind.reserve(oid.size() + 2 + counter.size());
        bind.insert(bind.end(), oid.begin(), oid.end());
        bind.insert(bind.end(), {0x41, static_cast<unsigned char>(counter.size())});
        bind.insert(bind.end(), counter.begin(), counter.end());
        auto wrap = [](unsigned char tag, std::vector<unsigned char> body) {
            body.insert(body.begin(), {tag, static_cast<unsigned char>(body.size())});
            return body;
        };
        std::vector<unsigned char> pdu = {0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00};
        auto list = wrap(0x30, wrap(0x30, bind));
        pdu.insert(pdu.end(), list.begin(), list.end());
        std::vector<unsigned char> message = {0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c'};
        auto response = wrap(0xA2, pdu);  // get-response, [2] IMPLICIT PDU
        message.insert(message.end(), response.begin(), response.end());
        message = wrap(0x30, message);
        for (bool plans : {true, false}) EXPECT_EQ(match("Mgmt-Messages-1", "Message", message, plans), rc);
        for (bool plans : {true, false})
            EXPECT_EQ(match("Mgmt-Structure-1", "Counter", wrap(0x41, counter), plans), rc);
    }
}

}  // namespace
