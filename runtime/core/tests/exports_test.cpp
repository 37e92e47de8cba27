// The shared library's dynamic symbol table holds the declared C exports and
// nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <cctype>
#include <set>
#include <string>

namespace {

// Returns an empty set if the command cannot be started, and the caller has to treat that as a
// failure.
std::set<std::string> dynamicSymbols() {
    std::set<std::string> names;
    std::string cmd = std::string("nm -D --defined-only ") + ZELEDLIB_PATH;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, p) != nullptr) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        // The name is the last column, so "0000 T ZELencode" gives "ZELencode".
        size_t sp = s.rfind(' ');
        names.insert(sp == std::string::npos ? s : s.substr(sp + 1));
    }
    pclose(p);
    return names;
}

// Names of the declarations that begin a line with ZELEXPORT.
std::set<std::string> headerExports() {
    std::ifstream in(ZELED_HEADER);
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // With start position 0, rfind can match only at the beginning of the line, so the macro's
        // own #define is skipped.
        if (line.rfind("ZELEXPORT ", 0) != 0) continue;
        size_t paren = line.find('(');
        if (paren == std::string::npos) continue;
        // Walks back from the parenthesis over blanks and then over identifier characters:
        // "ZELEXPORT int ZELfindtype (" gives "ZELfindtype".
        size_t end = paren;
        while (end > 0 && line[end - 1] == ' ') --end;
        size_t start = end;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '_')) --start;
        names.insert(line.substr(start, end - start));
    }
    return names;
}

// Compared with both the header and the library, so a new exported function has to be added here
// as well.
const std::set<std::string> kInterface = {
    "ZELinitEnvironment", "ZELfreeEnvironment", "ZELreaddatfile", "ZELaddmodule", "ZELfindmodule",
    "ZELfirstmodule", "ZELunloadmodule", "ZELresolveimports", "ZELresolveallimports",
    "ZELPrintUnresolvedImports", "ZELsetUsrEnc", "ZELsetUsrDec", "ZELsetUsrWrite", "ZELsetUsrRead",
    "ZELfindtype", "ZELfindval", "ZELfindtbl", "ZELbasetype", "mallocate", "ZELnewzel", "ZELfreezel",
    "ZELallocateContentsArray", "ZELallocateContListArray", "ZELfreeContentsArray",
    "ZELallocateZelTreeArray", "ZELfreeZelTreeArray", "ZELencode", "ZELdecode", "ZELencber", "ZELdecber",
    "ZELenczeld", "ZELdeczeld", "ZELprintzel", "ZELtypestr", "ZELhex2str", "ZELstr2hex", "ZELINTEGERtolong",
    "ZELlongtoINTEGER", "ZELlngs2OID", "ZELOIDtolngs",
};

TEST(Exports, HeaderDeclaresTheInterface) { EXPECT_EQ(headerExports(), kInterface); }

TEST(Exports, OnlyInterfaceFunctionsAreVisible) {
    std::set<std::string> syms = dynamicSymbols();
    // Without this check, a failed nm call would let the first loop below pass without testing a
    // single name.
    ASSERT_FALSE(syms.empty());
    for (const std::string& s : syms) EXPECT_TRUE(kInterface.count(s)) << "unexpected export " << s;
    for (const std::string& s : kInterface) EXPECT_TRUE(syms.count(s)) << "missing export " << s;
}

}  // namespace
