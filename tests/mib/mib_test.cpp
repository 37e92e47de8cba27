// The IETF MIB modules installed by Debian's erlang-snmp, through the whole
// tool chain: each module is compiled by zelasn1 together with the modules
// it imports (imported modules first), translated by zeltable and loaded by
// zeltdats, which must answer "OK!". RFC-1212 is faulty as shipped; it must
// fail for its own fault and is left out of the other modules' bundles
// (whose SMI macros then keep their fixed meaning without the defining
// module). Two more have faults that the compiler accepts with a warning.
#include <gtest/gtest.h>

#include <glob.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> globPaths(const std::string& pattern) {
  std::vector<std::string> paths;
  glob_t g{};
  if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
    for (size_t i = 0; i < g.gl_pathc; ++i) paths.emplace_back(g.gl_pathv[i]);
  globfree(&g);
  return paths;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The text without "--" comments (up to the next "--" or the line end) and
// without the contents of character strings.
std::string stripComments(const std::string& text) {
  std::string out;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      size_t end = i + 2;
      while (end < text.size() && text[end] != '\n' &&
             !(text[end] == '-' && end + 1 < text.size() && text[end + 1] == '-'))
        ++end;
      i = end < text.size() && text[end] == '-' ? end + 1 : end;
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      cur += c;
    } else {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
      if (c == ';') w.emplace_back(";");
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

struct Mib {
  std::string path;
  std::string text;
  std::vector<std::string> imports;  // modules named after FROM
};

// The modules that fail as shipped, with the message that shows why.
const std::map<std::string, std::string> kFaulty = {
    // IndexSyntax names NetworkAddress and IpAddress without importing them.
    {"RFC-1212", "ZELC0403 Defined type \"NetworkAddress\" referenced but not defined in module \"RFC-1212\""},
};

// The modules that compile with a warning for a fault as shipped; every
// other module compiles with no warning of these two.
const std::map<std::string, std::string> kWarned = {
    // The file ends with the macro's END; the module's own END is missing.
    {"RFC-1215", "W3 ZELC0322 The input ends after the END of macro \"TRAP-TYPE\"; module \"RFC-1215\" "
                 "has no END of its own and ends there\n"},
    // TRAP-TYPE instances, but TRAP-TYPE is neither imported nor defined.
    {"STANDARD-MIB", "W3 ZELC0323 Macro \"TRAP-TYPE\" is neither defined nor imported; its instance has the "
                     "meaning the SNMP SMI gives it\n"},
};

class Mibs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> dirs = globPaths("/usr/lib/erlang/lib/snmp-*/mibs");
    if (dirs.empty()) return;
    std::vector<std::string> files = globPaths(dirs.back() + "/*.mib");
    for (const std::string& f : globPaths(dirs.back() + "/v1/*.mib")) files.push_back(f);
    for (const std::string& f : files) {
      Mib mib{f, readAll(f), {}};
      std::vector<std::string> w = words(stripComments(mib.text));
      if (w.size() < 2 || w[1] != "DEFINITIONS") continue;
      bool inImports = false;
      for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "IMPORTS") inImports = true;
        if (inImports && w[i] == ";") break;
        if (inImports && w[i] == "FROM" && i + 1 < w.size()) mib.imports.push_back(w[i + 1]);
      }
      mibs[w[0]] = mib;
    }
    dir = "/tmp/zel_mib_" + std::to_string(getpid());
    run("mkdir -p " + dir);
  }
  static void TearDownTestSuite() {
    if (!dir.empty()) run("rm -rf " + dir);
  }
  void SetUp() override {
    if (mibs.empty()) GTEST_SKIP() << "erlang-snmp's MIB modules are not installed";
  }

  // The source of `name` with the modules it imports, imported ones first;
  // the faulty modules are left out of other modules' bundles.
  static std::string bundle(const std::string& name) {
    std::vector<std::string> order;
    std::set<std::string> seen;
    visit(name, name, seen, order);
    std::string source;
    for (const std::string& m : order) source += mibs[m].text + "\n";
    return source;
  }
  static void visit(const std::string& m, const std::string& root, std::set<std::string>& seen,
                    std::vector<std::string>& order) {
    if (seen.count(m) || !mibs.count(m) || (m != root && kFaulty.count(m))) return;
    seen.insert(m);
    for (const std::string& i : mibs[m].imports) visit(i, root, seen, order);
    order.push_back(m);
  }

  struct Chain {
    std::string listing;  // zelasn1's
    std::string table;    // the table file
    std::string translation;
    std::string check;    // zeltdats' dialogue
  };
  // Compiles the bundle of `name`; translates and loads it when a table
  // file was written.
  static Chain compile(const std::string& name) {
    Chain c;
    std::string base = dir + "/" + name;
    std::ofstream(base + ".asn") << bundle(name);
    // The compiler takes an argument starting with "/" for an option: the
    // input is named relative to the working folder.
    c.listing = run("cd " + dir + " && " + ZELASN1_PATH + " " + name + ".asn /T" + name + ".tbl /E" + name +
                    ".lst; cat " + name + ".lst");
    c.table = readAll(base + ".tbl");
    if (c.table.empty()) return c;
    c.translation = run(std::string(ZELTABLE_PATH) + " /T" + base + ".tbl /D" + base + ".dat");
    c.check = run("printf '" + base + ".dat\\n\\n' | " + ZELTDATS_PATH);
    return c;
  }

  static std::map<std::string, Mib> mibs;
  static std::string dir;
};

std::map<std::string, Mib> Mibs::mibs;
std::string Mibs::dir;

TEST_F(Mibs, EveryModuleCompilesTranslatesAndLoadsButTheFaultyOnes) {
  int compiled = 0;
  for (const auto& [name, mib] : mibs) {
    SCOPED_TRACE(name);
    Chain c = compile(name);
    auto faulty = kFaulty.find(name);
    if (faulty != kFaulty.end()) {
      EXPECT_NE(c.listing.find(faulty->second), std::string::npos) << c.listing;
      EXPECT_EQ(c.listing.find("\n0 Errors"), std::string::npos);
      continue;
    }
    EXPECT_NE(c.listing.find("\n0 Errors\n"), std::string::npos) << c.listing;
    auto warned = kWarned.find(name);
    if (warned != kWarned.end()) {
      EXPECT_NE(c.listing.find(warned->second), std::string::npos) << c.listing;
    } else {
      EXPECT_EQ(c.listing.find("ZELC0322"), std::string::npos) << c.listing;
      EXPECT_EQ(c.listing.find("ZELC0323"), std::string::npos) << c.listing;
    }
    EXPECT_NE(c.translation.find("Return code 0"), std::string::npos) << c.translation;
    EXPECT_NE(c.check.find("OK!"), std::string::npos) << c.check;
    ++compiled;
  }
  // The SMI modules and the standard MIBs named by the must-hold list.
  for (const char* m : {"RFC1155-SMI", "RFC1213-MIB", "SNMPv2-SMI", "SNMPv2-TC", "SNMPv2-CONF", "SNMPv2-MIB"})
    EXPECT_TRUE(mibs.count(m)) << m;
  EXPECT_EQ(compiled + static_cast<int>(kFaulty.size()), static_cast<int>(mibs.size()));
  std::printf("%d of %zu MIB modules compile, translate and load\n", compiled, mibs.size());
}

// The records behind sysDescr and DisplayString: the object identifier
// value 1.3.6.1.2.1.1.1 (content octets 2B 06 01 02 01 01 01) in the SMIv1
// and the SMIv2 system group, and the TEXTUAL-CONVENTION's SYNTAX, OCTET
// STRING (SIZE (0..255)), as DisplayString's type.
TEST_F(Mibs, SysDescrAndDisplayStringInTheTables) {
  for (const char* name : {"RFC1213-MIB", "SNMPv2-MIB"}) {
    SCOPED_TRACE(name);
    std::string table = compile(name).table;
    size_t at = table.find("-2 value: sysDescr\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream lines(table.substr(at));
    std::string head, valueHead, type, value;
    std::getline(lines, head);
    std::getline(lines, valueHead);
    std::getline(lines, type);
    std::getline(lines, value);
    EXPECT_EQ(valueHead.substr(0, 3), "39 ");  // VALUE_HEAD
    EXPECT_EQ(type.substr(0, 3), "20 ");       // OBJECT_IDENTIFIER
    EXPECT_EQ(value, "33 7 43 6 1 2 1 1 1");   // OID_VALUE
  }
  std::string table = compile("SNMPv2-TC").table;
  size_t at = table.find("-2 type: DisplayString\n");
  ASSERT_NE(at, std::string::npos);
  std::istringstream lines(table.substr(at));
  std::vector<std::string> records;
  std::string line;
  for (int i = 0; i < 6 && std::getline(lines, line); ++i) records.push_back(line);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[2].substr(0, 3), "10 ");  // OCTET_STRING
  EXPECT_EQ(records[3].substr(0, 3), "26 ");  // CONSTRAINT
  EXPECT_EQ(records[4].substr(0, 3), "28 ");  // SIZE_CONSTRAINT
  EXPECT_EQ(records[5], "27 0 0 255");        // VALUE_RANGE 0..255
}

}  // namespace

// ---------------------------------------------------------------------------
// An SNMP message decoded with the compiled RFC1157-SNMP module
// ---------------------------------------------------------------------------

// The message module of RFC 1157, as the RFC defines it; it imports the
// SMI from the installed RFC1155-SMI.
const char kRfc1157Snmp[] = R"(
RFC1157-SNMP DEFINITIONS ::= BEGIN
  IMPORTS ObjectName, ObjectSyntax, NetworkAddress, IpAddress, TimeTicks FROM RFC1155-SMI;
  Message ::= SEQUENCE {
    version INTEGER { version-1(0) },
    community OCTET STRING,
    data ANY }
  PDUs ::= CHOICE {
    get-request GetRequest-PDU,
    get-next-request GetNextRequest-PDU,
    get-response GetResponse-PDU,
    set-request SetRequest-PDU,
    trap Trap-PDU }
  GetRequest-PDU ::= [0] IMPLICIT PDU
  GetNextRequest-PDU ::= [1] IMPLICIT PDU
  GetResponse-PDU ::= [2] IMPLICIT PDU
  SetRequest-PDU ::= [3] IMPLICIT PDU
  PDU ::= SEQUENCE {
    request-id INTEGER,
    error-status INTEGER { noError(0), tooBig(1), noSuchName(2), badValue(3), readOnly(4), genErr(5) },
    error-index INTEGER,
    variable-bindings VarBindList }
  Trap-PDU ::= [4] IMPLICIT SEQUENCE {
    enterprise OBJECT IDENTIFIER,
    agent-addr NetworkAddress,
    generic-trap INTEGER { coldStart(0), warmStart(1), linkDown(2), linkUp(3),
                           authenticationFailure(4), egpNeighborLoss(5), enterpriseSpecific(6) },
    specific-trap INTEGER,
    time-stamp TimeTicks,
    variable-bindings VarBindList }
  VarBind ::= SEQUENCE { name ObjectName, value ObjectSyntax }
  VarBindList ::= SEQUENCE OF VarBind
END
)";

TEST_F(Mibs, GetResponseCarryingSysUpTimeDecodes) {
  std::string base = dir + "/snmp";
  std::ofstream(base + ".asn") << mibs["RFC1155-SMI"].text << kRfc1157Snmp;
  std::string listing = run("cd " + dir + " && " + ZELASN1_PATH + " snmp.asn /Tsnmp.tbl /Esnmp.lst; cat snmp.lst");
  ASSERT_NE(listing.find("\n0 Errors\n"), std::string::npos) << listing;
  ASSERT_NE(run(std::string(ZELTABLE_PATH) + " /T" + base + ".tbl /D" + base + ".dat").find("Return code 0"),
            std::string::npos);
  zeltest::Env env;
  ASSERT_EQ(ZELreaddatfile((base + ".dat").c_str(), &env->modules), ZEL_LOAD_OK);
  ASSERT_EQ(ZELresolveallimports(&env->modules), 0);
  moddef* snmp = ZELfindmodule("RFC1157-SNMP", &env->modules);
  ASSERT_NE(snmp, nullptr);
  unsigned short pdus = 0;
  ASSERT_EQ(ZELfindtype(snmp, "PDUs", &pdus), 0);

  // get-response: request-id 1, noError, index 0, one binding
  // sysUpTime.0 (1.3.6.1.2.1.1.3.0) = TimeTicks 12345.
  const std::vector<unsigned char> stream = {
      0xA2, 0x1B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x10, 0x30, 0x0E,
      0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x03, 0x00, 0x43, 0x02, 0x30, 0x39};
  zelstruct* tree = nullptr;
  unsigned consumed = 0;
  ASSERT_EQ(zeltest::decodeStream(env, stream, false, &tree, nullptr, 4096, SIZE_MAX, &consumed), 0);
  EXPECT_EQ(consumed, stream.size());
  unsigned short offset = pdus;
  zelstruct* t = tree;
  EXPECT_EQ(ZELdecode(snmp, &offset, &t, nullptr, env, nullptr), 0);
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ZELprintzel(tree, 0, 4096, 80, out, 0);
  std::fclose(out);
  std::string trace(text ? text : "", size);
  std::free(text);
  ZELfreezel(tree, env);
  EXPECT_NE(trace.find("RFC1157-SNMP.get-response [2] type=SEQUENCE"), std::string::npos) << trace;
  EXPECT_NE(trace.find("RFC1157-SNMP.name [UNIVERSAL 6] type=OBJECT IDENTIFIER"), std::string::npos) << trace;
  EXPECT_NE(trace.find("contents= { 1 3 6 1 2 1 1 3 0}"), std::string::npos) << trace;
  EXPECT_NE(trace.find("RFC1155-SMI.ticks [APPLICATION 3] type=INTEGER"), std::string::npos) << trace;
  EXPECT_NE(trace.find("contents=12345 ('3039'H)"), std::string::npos) << trace;

  // The binding's name is the instance 0 of sysUpTime as RFC1213-MIB's
  // OBJECT-TYPE instance defines it in its table.
  std::string table = compile("RFC1213-MIB").table;
  size_t at = table.find("-2 value: sysUpTime\n");
  ASSERT_NE(at, std::string::npos);
  std::istringstream lines(table.substr(at));
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(lines, line);
  std::istringstream record(line);
  int code = 0, length = 0;
  record >> code >> length;
  ASSERT_EQ(code, 33);  // OID_VALUE: length, then the content octets
  std::string hex;
  for (int i = 0, octet = 0; i < length && record >> octet; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", octet);
    hex += digits;
  }
  EXPECT_EQ(hex, "2B060102010103");  // 1.3.6.1.2.1.1.3
  EXPECT_NE(trace.find("('" + hex + "00'H)"), std::string::npos) << hex << "\n" << trace;
}
