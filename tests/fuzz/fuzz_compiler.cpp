// ASN.1 source: the whole compiler in-process -- lexer, parser, semantic
// pass and, when no error was reported, the table file -- once without and
// once with the ZELD extensions, with every warning level shown. A table
// file the compiler writes must then pass the translator without an
// internal error.
//
// The compiler keeps its state in globals and resets it the way its tests
// do before each run. It ends a run with exit() on an item too long for its
// item buffer (a reported error, return code 4); this program is linked with
// --wrap=exit, so that call comes back here through longjmp while a compile
// runs (the frames it skips hold no resources). After each run the arena is
// released, so memory stays bounded over any number of inputs.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "front/arena.h"
#include "front/diag.h"
#include "front/driver.h"
#include "front/settings.h"
#include "grammar/parser.h"
#include "semantic/semantic.h"
#include "semantic/tablefile.h"
#include "translator.h"

namespace {

std::jmp_buf* exitJump = nullptr;

FILE* devNull() {
    static FILE* f = std::fopen("/dev/null", "w");
    return f;
}

// Output stream collecting into a string; empty text when closed unused.
struct MemOut {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    ~MemOut() {
        if (file != nullptr) std::fclose(file);
        std::free(data);
    }
    std::string text() {
        std::fflush(file);
        return std::string(data != nullptr ? data : "", size);
    }
};

// One compilation of `source`; returns the table file (empty when none).
std::string compileOnce(std::string& source, bool zeld) {
    FILE* input = fmemopen(source.data(), source.size(), "r");
    if (input == nullptr) return {};
    static MemOut* volatile table = nullptr;
    table = new MemOut;
    resetSettings();
    compilerSettings.zeld = zeld ? 1 : 0;
    compilerSettings.warningLevel = 1;
    compilerStreams.input = input;
    compilerStreams.listing = devNull();
    resetRunState();
    std::jmp_buf jump;
    if (setjmp(jump) == 0) {
        exitJump = &jump;
        parseInput();
        raiseReturnCode(checkModules());
        if (returnCode() <= 3) raiseReturnCode(writeTableFile(table->file));
    }
    exitJump = nullptr;
    std::string out = returnCode() <= 3 ? table->text() : std::string();
    delete table;
    table = nullptr;
    compilerStreams = CompilerStreams();
    std::fclose(input);
    // The arena never frees on its own; the tree of this run is done with,
    // and the next run resets every table that points into it.
    arenaReleaseAll();
    return out;
}

}  // namespace

extern "C" [[noreturn]] void __real_exit(int code);
extern "C" [[noreturn]] void __wrap_exit(int code) {
    if (exitJump != nullptr) std::longjmp(*exitJump, 1);
    __real_exit(code);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 100000) return 0;
    for (bool zeld : {false, true}) {
        std::string source(reinterpret_cast<const char*>(data), size);
        std::string table = compileOnce(source, zeld);
        if (table.empty()) continue;
        MemOut err, dat, c, h, test;
        zel::table::Streams streams{err.file, dat.file, c.file, h.file, test.file};
        if (zel::table::translate(table, streams) == zel::table::kInternalError) {
            std::fprintf(stderr, "translator internal error on the compiler's table file:\n%s\n%s",
                         err.text().c_str(), table.c_str());
            std::abort();
        }
    }
    return 0;
}
