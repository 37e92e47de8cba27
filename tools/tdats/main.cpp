// zeltdats: asks for module files on standard input, loads them into one
// environment, resolves the imports between them and reports the outcome.
#include <cstdio>
#include <cstring>
#include <string>

#include "banner.h"
#include "zeled.h"

namespace {

constexpr char kTitle[] = "ZELTDATS ASN.1 Module File Checker";
constexpr size_t kMaxName = 255;  // file names live in a 256-character buffer
// Exit code when imports stay unresolved.
constexpr int kUnresolvedExit = 16;

// The environment outlives main's frame: when imports stay unresolved the
// program ends without unloading, and the modules stay reachable from here.
zelenv* environment = nullptr;

const char* resultText(int rc) {
    switch (rc) {
        case ZEL_LOAD_VERSION: return "Wrong version";
        case ZEL_LOAD_OPEN: return "Open error";
        case ZEL_LOAD_DUPLICATE: return "Duplicate module name";
        // The loader's answers to a damaged file.
        case ZEL_LOAD_NOMEM: return "Not enough memory";
        case ZEL_LOAD_TRUNCATED: return "File ends inside an item";
        case ZEL_LOAD_OVERSIZE: return "Metatable size out of range";
        case ZEL_LOAD_SYMTAB: return "Symbol table not terminated";
        case ZEL_LOAD_NAME: return "Name outside the symbol table";
        case ZEL_LOAD_RECORD: return "Damaged metatable record";
        case ZEL_LOAD_REFERENCE: return "Metatable reference to no record";
        case ZEL_LOAD_INDEX: return "Index or export entry to no record";
        case ZEL_LOAD_BADMODULE: return "Incomplete module definition";
        default: return "Unknown return code";
    }
}

// Reads one line without its newline. False at end of input before any
// character. A line longer than kMaxName is read to its end and marked.
bool readLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c = std::getchar();
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        if (line.size() < kMaxName)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
        c = std::getchar();
    }
    return true;
}

}  // namespace

static void printHelp() {
    std::fputs("\n1.Type ZELTDATS to invoke the program\n", stdout);
    std::fputs("2.Enter the .DAT files you want to test\n", stdout);
    std::fputs("3.Enter nothing to end the program\n\n", stdout);
}

int main(int argc, char** argv) {
    // --help and --version answer alone, without the banner.
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        printHelp();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        zeltools::printTitle(kTitle);
        return 0;
    }
    zeltools::printBanner(kTitle, "ZELTDATS");

    if (argc > 1 && std::strcmp(argv[1], "?") == 0) {
        printHelp();
        return 0;
    }

    if (ZELinitEnvironment(&environment) != 0) {
        std::fputs("Not enough memory for the environment\n", stdout);
        return 1;
    }
    std::fputs("Enter dat file names\n", stdout);

    std::string line;
    bool tooLong = false;
    for (;;) {
        std::fputs("File: ", stdout);
        std::fflush(nullptr);
        if (!readLine(line, tooLong)) return 0;
        if (line.empty() && !tooLong) break;
        if (tooLong) {
            std::printf("File name longer than %zu characters ignored\n", kMaxName);
            continue;
        }
        if (line == "?") {
            std::fputs("\nEnter the .DAT files you want to test\n", stdout);
            std::fputs("Enter nothing to end the program\n", stdout);
            continue;
        }
        int rc = ZELreaddatfile(line.c_str(), &environment->modules);
        if (rc != ZEL_LOAD_OK) std::printf("Cannot read %s; return code = %i: %s\n", line.c_str(), rc, resultText(rc));
    }

    int rc = ZELresolveallimports(&environment->modules);
    if (rc != 0) {
        std::printf("Resolveallimports return code: %i\n", rc);
        ZELPrintUnresolvedImports(stdout, &environment->modules);
        return kUnresolvedExit;
    }
    std::fputs("OK!\n", stdout);
    struct moddef* module = nullptr;
    char* name = nullptr;
    while (ZELfirstmodule(&module, &name, &environment->modules) == 0) ZELunloadmodule(module, &environment->modules);
    ZELfreeEnvironment(environment);
    environment = nullptr;
    return 0;
}
