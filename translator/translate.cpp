// Table-file reader and metatable assembly.
//
// The table file is held in memory and read front to back; each module
// block's record lines are read twice (sizing, then filling) by returning to
// the saved position. The reader does not trust the file: every count, index,
// name offset and operand is checked, and a damaged file is reported with
// ZELT0412 (result 4) before anything of the damaged block reaches an output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "metatable.h"
#include "records.h"
#include "outputs.h"
#include "translator.h"

namespace zel::table {

namespace meta = zel::meta;

namespace {

// Upper limit for the symbol table length, the record, index, import and export counts, and the
// metatable size. It keeps offsets into both tables within uint16_t.
constexpr long kMax16 = 65535;

// Storage held in a Buffer must be releasable with std::free, so new[] memory must not be put in
// one.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// Element destructors do not run on release, so T has to be a trivial type such as the uint8_t and
// uint32_t used below.
template <class T>
using Buffer = std::unique_ptr<T[], FreeDeleter>;

// The elements start out zero, which header() relies on for the terminator of the symbol table.
// Callers ask for at most 65536 elements.
template <class T>
Buffer<T> allocateArray(size_t n) {
    return Buffer<T>(static_cast<T*>(allocate(n * sizeof(T))));
}

// A fixed set of characters, independent of the C locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Thrown inside the translator when the table file is damaged; carries the
// position where the damage was found and what is wrong.
struct Damaged {
    // Byte offset into the input; run() turns it into a line number when it reports.
    size_t pos;
    std::string what;
};

// Translates one table file. The reading primitives share the cursor pos_ and throw Damaged on bad
// input, which run() catches; the other failures travel back as result codes. symbols_ lasts for
// the whole file, while module_, records_ and offsets_ are replaced by each module block.
class Translator {
public:
    Translator(std::string_view input, const Streams& streams) : in_(input), s_(streams), out_(streams) {}
    int run();

private:
    // ---- reading primitives (white space separates words and numbers) ----
    void skipSpace() {
        while (pos_ < in_.size() && isSpace(in_[pos_])) ++pos_;
    }
    bool atEnd() {
        skipSpace();
        return pos_ >= in_.size();
    }
    // Next word; false at the end of the input.
    bool word(std::string_view& w) {
        // At the end of the input w becomes empty and pos_ stays there.
        skipSpace();
        size_t start = pos_;
        while (pos_ < in_.size() && !isSpace(in_[pos_])) ++pos_;
        w = in_.substr(start, pos_ - start);
        return pos_ > start;
    }
    // The text in what completes the message "the file ends before ...".
    void requireWord(std::string_view& w, const char* what) {
        if (!word(w)) fail("the file ends before " + std::string(what));
    }
    // The words are labels and are dropped without comparing their text.
    void skipWords(int n, const char* what) {
        std::string_view w;
        for (int i = 0; i < n; ++i) requireWord(w, what);
    }
    // Next number, which must lie in lo..hi.
    long number(long lo, long hi, const std::string& what) {
        // Kept because parseNumber moves pos_, while the errors below should point to where the
        // number was looked for.
        size_t start = pos_;
        int64_t v = 0;
        switch (meta::parseNumber(in_, pos_, v)) {
            case meta::ParseStatus::Ok: break;
            case meta::ParseStatus::NoInput: fail("the file ends before " + what);
            case meta::ParseStatus::OutOfRange: failAt(start, what + " is out of range");
            default: failAt(start, what + " is not a number");
        }
        if (v < lo || v > hi)
            failAt(start, what + " is " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." +
                              std::to_string(hi));
        return static_cast<long>(v);
    }
    [[noreturn]] void fail(const std::string& what) { failAt(pos_, what); }
    [[noreturn]] void failAt(size_t pos, const std::string& what) { throw Damaged{pos, what}; }
    long lineOf(size_t pos) const {
        pos = std::min(pos, in_.size());
        return 1 + static_cast<long>(std::count(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    }
    std::string inModule(const std::string& what) const { return what + " of module " + module_; }

    int header();
    int moduleBlock();
    int assemble(int pass, uint8_t* table);

    std::string_view in_;
    size_t pos_ = 0;
    Streams s_;
    Outputs out_;

    Buffer<uint8_t> symbols_;
    size_t symbolsLen_ = 0;

    // Current module block.
    std::string module_;
    uint32_t records_ = 0;         // N
    Buffer<uint32_t> offsets_;     // N + 1 entries: sizes, then offsets
};

// Reads the part before the module blocks: version line, symbol table length, name and body. A
// wrong version or an oversized table gets its own message and kTableError; other damage is
// thrown.
int Translator::header() {
    // Version line: at most 49 characters up to and including the newline.
    size_t limit = std::min<size_t>(49, in_.size());
    // A newline at index 48 is still found. With none in the first 49 characters, all of them are
    // taken as the version text, which then appears in the error message.
    size_t nl = in_.substr(0, limit).find('\n');
    std::string_view found = in_.substr(0, nl == std::string_view::npos ? limit : nl);
    pos_ = nl == std::string_view::npos ? limit : nl + 1;
    if (found != kVersionLine) {
        // Cut at the first NUL byte, since the message prints the text as a C string.
        std::string text(found.substr(0, std::min(found.size(), found.find('\0'))));
        std::fprintf(s_.err, "ZELT0401 Incorrect table file version. Expected '%s'. Found '%s'.\n", kVersionLine,
                     text.c_str());
        return kTableError;
    }
    out_.versionLine();

    skipWords(3, "the symbol table length");
    size_t numberPos = pos_;
    int64_t len = 0;
    switch (meta::parseNumber(in_, pos_, len)) {
        case meta::ParseStatus::Ok: break;
        case meta::ParseStatus::NoInput: fail("the file ends before the symbol table length");
        case meta::ParseStatus::OutOfRange: failAt(numberPos, "the symbol table length is out of range");
        default: failAt(numberPos, "the symbol table length is not a number");
    }
    // Tested before the lower bound because an oversized table has its own error number, while
    // zero and negative lengths count as damage.
    if (len > kMax16) {
        std::fprintf(s_.err, "ZELT0402 Symbol table is %li characters, the maximum allowed is %li\n",
                     static_cast<long>(len), kMax16);
        return kTableError;
    }
    if (len < 1) failAt(numberPos, "the symbol table length is " + std::to_string(len) + ", below 1");
    symbolsLen_ = static_cast<size_t>(len);
    out_.symbolTableLength(static_cast<uint16_t>(len));

    skipWords(3, "the symbol table name");
    std::string_view tableName;
    requireWord(tableName, "the symbol table name");
    out_.symbolTableStart(tableName);
    // The body starts on the line after the name.
    while (pos_ < in_.size() && in_[pos_] != '\n') ++pos_;
    if (pos_ < in_.size()) ++pos_;

    symbols_ = allocateArray<uint8_t>(symbolsLen_);
    // The declared length includes a final zero byte that is not in the file. It is already zero
    // from the allocation, so every name in the table is terminated.
    size_t body = symbolsLen_ - 1;
    // Comparing with what remains avoids adding to pos_. The difference cannot wrap, as pos_ is at
    // most in_.size() here.
    if (in_.size() - pos_ < body)
        fail("the file ends inside the symbol table (" + std::to_string(in_.size() - pos_) + " of " +
             std::to_string(body) + " characters)");
    for (size_t i = 0; i < body; ++i) {
        char c = in_[pos_ + i];
        // Names become C strings addressed by offset. With length 7 and body "ab", newline, "cd",
        // newline, the bytes are a b 0 c d 0 0, and offset 3 names "cd". The writer below still
        // gets the original character.
        symbols_[i] = c == '\n' ? 0 : static_cast<uint8_t>(c);
        out_.symbolChar(c, i + 1);
    }
    pos_ += body;
    out_.symbolTableEnd(symbols_.get(), symbolsLen_);
    return kOk;
}

// Reads the record lines of the current block from the saved position.
// Pass 0 checks every record and stores the sizes; pass 1 fills `table`,
// translates the references and feeds the writers.
int Translator::assemble(int pass, uint8_t* table) {
    // Index of the record being read; assignments do not advance it.
    uint32_t a = 0;
    if (pass == 1) out_.passStart();
    meta::ParsedRecord rec;
    for (;;) {
        size_t start = pos_;
        int64_t code = 0;
        switch (meta::parseNumber(in_, pos_, code)) {
            case meta::ParseStatus::Ok: break;
            case meta::ParseStatus::NoInput: fail(inModule("the file ends inside the records"));
            case meta::ParseStatus::OutOfRange: return kInternalError;  // a record code outside 0..45
            default: failAt(start, inModule("record " + std::to_string(a)) + ": a record code is not a number");
        }
        if (code == -1) {
            // Too few records is caught here, too many further down, so offsets_ is completely
            // filled when pass 0 returns kOk.
            if (a != records_)
                failAt(start, inModule("the records") + " number " + std::to_string(a) + ", not the " +
                                  std::to_string(records_) + " declared");
            return kOk;
        }
        if (code == -2) {
            std::string_view kind, name;
            requireWord(kind, "an assignment kind");
            requireWord(name, "an assignment name");
            // This is the offset of the record that follows. After the last record a equals N, and
            // the extra entry supplies the total size.
            if (pass == 1) out_.assignmentStart(kind, name, offsets_[a]);
            continue;
        }
        // Clamped before narrowing to int, so that a value such as 4294967299 cannot wrap round to
        // 3 and pass as a record code.
        if (!meta::isStoredCode(static_cast<int>(std::clamp<int64_t>(code, -1, 255)))) return kInternalError;
        // Also protects the last entry of offsets_, which is reserved for the total.
        if (a == records_)
            failAt(start, inModule("more records than the " + std::to_string(records_) + " declared"));
        if (pass == 1) out_.recordStart(offsets_[a]);
        meta::ParseStatus st = meta::parseRecordOperands(static_cast<uint8_t>(code), in_, pos_, rec);
        if (st != meta::ParseStatus::Ok)
            failAt(pos_, "record " + std::to_string(a) + " (" + meta::recordName(static_cast<int>(code)) + ") of module " +
                             module_ + ": " + meta::parseStatusText(st));
        const meta::RecordInfo& info = meta::recordInfo(rec.bytes[0]);
        if (pass == 0) {
            for (uint8_t i = 0; i < info.fieldCount; ++i) {
                const meta::Field& f = info.fields[i];
                int64_t v = meta::getField(rec.bytes, f);
                // Index N is accepted although no such record exists; it translates to the offset
                // just past the last record.
                if (f.kind == meta::FieldKind::Reference && v > records_)
                    failAt(start, inModule("record " + std::to_string(a)) + ": reference to record " +
                                      std::to_string(v) + " outside 0.." + std::to_string(records_));
                if (f.kind == meta::FieldKind::Name && static_cast<size_t>(v) >= symbolsLen_)
                    failAt(start, inModule("record " + std::to_string(a)) + ": name offset " + std::to_string(v) +
                                      " outside the symbol table");
            }
            // A size for now; moduleBlock() replaces it with the offset between the passes.
            offsets_[a] = static_cast<uint32_t>(rec.size);
        } else {
            // Copy first, then overwrite the references in the copy. Indices are read from
            // rec.bytes, which stays as parsed. With record sizes 6, 8 and 4 the offsets are 0, 6,
            // 14 and 18, so reference 2 is stored as 14 and reference 3 as 18. Pass 0 has already
            // checked the index, and the size limit makes the offset fit 16 bits.
            uint8_t* place = table + offsets_[a];
            std::memcpy(place, rec.bytes, rec.size);
            for (uint8_t i = 0; i < info.fieldCount; ++i) {
                const meta::Field& f = info.fields[i];
                if (f.kind == meta::FieldKind::Reference)
                    meta::put16(place, f.offset, static_cast<uint16_t>(offsets_[meta::get16(rec.bytes, f.offset)]));
            }
            // The first call gets the record with indices as in the file, the second the stored
            // form with byte offsets.
            out_.recordRead(rec.bytes);
            out_.recordFinished(place, rec.size, offsets_[a]);
        }
        ++a;
        if (pass == 1 && !out_.indexAdvanced(a)) return kInternalError;
    }
}

// Handles one block in file order: records, head index, imports, exports, trailer. Everything
// after the records names them by index, so offsets_ must hold final offsets by then and stay
// allocated until the exports are done.
int Translator::moduleBlock() {
    std::string_view w;
    // The result can be ignored, as run() calls this after atEnd() has found another word.
    word(w);  // "module:"
    std::string_view name;
    requireWord(name, "the module name");
    module_ = std::string(name);
    skipWords(3, inModule("the number of elements").c_str());
    records_ = static_cast<uint32_t>(number(0, kMax16, inModule("the number of elements")));
    // The extra entry gives index N a defined offset.
    offsets_ = allocateArray<uint32_t>(records_ + 1);
    size_t recordsStart = pos_;

    out_.moduleStart(module_);
    int result = assemble(0, nullptr);
    if (result != kOk) return result;
    // Running sum that turns sizes into offsets in place: 6, 8, 4 becomes 0, 6, 14, and the total
    // 18 goes into the last entry. Each size has to be read before its slot is overwritten.
    uint32_t total = 0;
    for (uint32_t i = 0; i < records_; ++i) {
        uint32_t size = offsets_[i];
        offsets_[i] = total;
        total += size;
    }
    offsets_[records_] = total;
    // Must come before pass 1, whose casts of offsets to uint16_t lose nothing only within this
    // limit.
    if (total > kMax16) {
        std::fprintf(s_.err, "ZELT0403 Metatable size is %li; the maximum is %li\n", static_cast<long>(total), kMax16);
        return kTableError;
    }
    // For a block without records this is null, and it is not read: pass 1 stores nothing and the
    // range check below rejects every index entry.
    Buffer<uint8_t> table = allocateArray<uint8_t>(total);
    pos_ = recordsStart;
    result = assemble(1, table.get());
    if (result != kOk) return result;
    out_.metatableEnd(table.get(), total);

    // Type/value/table index: head records, sorted by name in byte order.
    skipWords(1, inModule("the number of types, values and tables").c_str());
    long m = number(0, kMax16, inModule("the number of types, values and tables"));
    std::vector<uint16_t> index(static_cast<size_t>(m));
    for (long i = 0; i < m; ++i) {
        size_t at = pos_;
        long k = number(0, kMax16, inModule("index entry " + std::to_string(i)));
        // Unlike a reference, N is not allowed here, because the record's first byte, its code, is
        // read next.
        if (k >= static_cast<long>(records_))
            failAt(at, inModule("index entry " + std::to_string(i)) + ": record " + std::to_string(k) + " outside 0.." +
                           std::to_string(static_cast<long>(records_) - 1));
        uint8_t code = table[offsets_[k]];
        if (code != meta::TYPE_HEAD && code != meta::VALUE_HEAD && code != meta::TABLE_HEAD)
            failAt(at, inModule("index entry " + std::to_string(i)) + ": record " + std::to_string(k) + " is " +
                           meta::recordName(code) + ", not a head record");
        // From here the index holds byte offsets into the table, not record numbers.
        index[static_cast<size_t>(i)] = static_cast<uint16_t>(offsets_[k]);
    }
    const char* sym = reinterpret_cast<const char*>(symbols_.get());
    // Stable, so heads with equal names keep their order from the file.
    std::stable_sort(index.begin(), index.end(), [&](uint16_t x, uint16_t y) {
        return std::strcmp(sym + meta::head::name(table.get() + x), sym + meta::head::name(table.get() + y)) < 0;
    });
    out_.typeIndex(index);

    // Highest valid name offset, that of the closing zero byte, which reads as an empty name. For
    // length 7 the range is 0..6.
    const long maxName = static_cast<long>(symbolsLen_) - 1;
    skipWords(1, inModule("the number of imports").c_str());
    long k = number(0, kMax16, inModule("the number of imports"));
    std::vector<ImportEntry> imports(static_cast<size_t>(k));
    for (ImportEntry& e : imports) {
        e.module = static_cast<uint16_t>(number(0, maxName, inModule("an import's module name offset")));
        e.symbol = static_cast<uint16_t>(number(0, maxName, inModule("an import's symbol name offset")));
    }
    out_.imports(imports);

    skipWords(1, inModule("the number of exports").c_str());
    long e = number(0, kMax16, inModule("the number of exports"));
    std::vector<ExportEntry> exports(static_cast<size_t>(e));
    for (ExportEntry& x : exports) {
        x.name = static_cast<uint16_t>(number(0, maxName, inModule("an export's name offset")));
        // As with references, N is accepted and yields the total size.
        long r = number(0, static_cast<long>(records_), inModule("an export's record index"));
        x.offset = static_cast<uint16_t>(offsets_[r]);
    }
    out_.exports(exports);
    // Last use was the export loop; the next block allocates its own array.
    offsets_.reset();

    skipWords(2, inModule("the module trailer").c_str());
    uint16_t nameOffset = static_cast<uint16_t>(number(0, maxName, inModule("the module name offset")));
    std::string_view tagging;
    requireWord(tagging, inModule("the default tagging").c_str());
    // Every word other than "implicit" gives 1.
    uint8_t tag = tagging == "implicit" ? 0 : 1;
    out_.moduleEnd(nameOffset, tag, total, index.size(), imports.size(), exports.size());
    // Reached only when the whole block has been read without an error; a thrown Damaged or an
    // early return skips it.
    out_.commitModule();
    return kOk;
}

// Repeats moduleBlock() until the input is used up. An internal error discards the current module
// but still writes the end marker, whereas a table error, returned or thrown, ends the run without
// either step.
int Translator::run() {
    try {
        int result = header();
        if (result != kOk) return result;
        while (result == kOk && !atEnd()) result = moduleBlock();
        if (result == kTableError) return result;
        if (result != kOk) out_.discardModule();
        out_.endMarker();
        return result;
    } catch (const Damaged& d) {
        std::fprintf(s_.err, "ZELT0412 Damaged table file, line %li: %s\n", lineOf(d.pos), d.what.c_str());
        return kTableError;
    }
}

}  // namespace

// Each call builds its own Translator, so nothing carries over between calls. The input is viewed,
// not copied, and must stay valid until the call returns.
int translate(std::string_view input, const Streams& streams) { return Translator(input, streams).run(); }

}  // namespace zel::table
