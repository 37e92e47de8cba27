// ASN.1 source: the whole compiler in-process -- lexer, parser, semantic
// pass and, when no error was reported, the table file -- once without and
// once with the ZELD extensions, with every warning level shown. A table
// file the compiler writes must then pass the translator without an
// internal error.
//
// Each run is a Compilation of its own: an item too long for the item
// buffer ends it with its exit code as a result, and its end releases the
// arena and every table, so memory stays bounded over any number of inputs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "front/compilation.h"
#include "front/diag.h"
#include "front/driver.h"
#include "front/settings.h"
#include "fuzz_streams.h"
#include "grammar/parser.h"
#include "semantic/semantic.h"
#include "semantic/tablefile.h"
#include "translator.h"

namespace {

using zelfuzz::devNull;
using zelfuzz::MemOut;

// One compilation of `source`; returns the table file (empty when none).
std::string compileOnce(std::string& source, bool zeld) {
    FILE* input = fmemopen(source.data(), source.size(), "r");
    if (input == nullptr) return {};
    MemOut table;
    Compilation c;
    c.settings.zeld = zeld ? 1 : 0;
    c.settings.warningLevel = 1;
    c.streams.input = input;
    c.streams.listing = devNull();
    resetRunState(c);
    parseInput(c);
    if (!c.aborted()) {
        c.counts.returnCode = std::max(c.counts.returnCode, checkModules(c));
        if (c.counts.returnCode <= 3) writeTableFile(c, table.file);
    }
    std::string out = c.counts.returnCode <= 3 && !c.aborted() ? table.text() : std::string();
    std::fclose(input);
    return out;
}

}  // namespace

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
