// Module file, C data file, C header and test-tool input file writers.
#include "outputs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "metatable.h"
#include "modulefile.h"
#include "records.h"

namespace zel::table {

namespace meta = zel::meta;

namespace {

void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    out.append(big.data(), static_cast<size_t>(n));
}

void put(FILE* f, const std::string& text) {
    if (f != nullptr && !text.empty()) std::fwrite(text.data(), 1, text.size(), f);
}

// A name as it stands in a C identifier: hyphens become underscores.
std::string cIdentifier(std::string_view name) {
    std::string id(name);
    for (char& c : id)
        if (c == '-') c = '_';
    return id;
}

// A symbol-table string with its blanks and hyphens turned into underscores.
std::string underscored(const char* text) {
    std::string s(text);
    for (char& c : s)
        if (c == ' ' || c == '-') c = '_';
    return s;
}

// Base name of the records that name a header define, "" for the others.
const char* baseName(uint8_t code) {
    switch (code) {
        case meta::EXPLICIT_TAG: return "EXPLICIT";
        case meta::INTEGER: return "INTEGER";
        case meta::CHOICE: return "CHOICE";
        case meta::BOOLEAN: return "BOOLEAN";
        case meta::NULL_TYPE: return "NULL";
        case meta::BIT_STRING: return "BIT_STRING";
        case meta::OCTET_STRING: return "OCTET_STRING";
        case meta::SEQUENCE: return "SEQUENCE";
        case meta::SEQUENCE_OF: return "SEQUENCE_OF";
        case meta::SET: return "SET";
        case meta::SET_OF: return "SET_OF";
        case meta::ANY: return "ANY";
        case meta::OBJECT_IDENTIFIER: return "OBJECT_IDENTIFIER";
        case meta::REAL: return "REAL";
        case meta::ENUMERATED: return "ENUMERATED";
        case meta::CharacterString: return "CharacterString";
        case meta::ANY_DEFINED_BY: return "ANY_DEFINED_BY";
        default: return "";
    }
}

// The end reference of a group record (CHOICE, SEQUENCE, SET and their OF
// forms) into `end`; false for other records.
bool groupEnd(const uint8_t* rec, uint16_t& end) {
    switch (rec[0]) {
        case meta::CHOICE: end = meta::choice::end(rec); return true;
        case meta::SEQUENCE_OF:
        case meta::SET_OF: end = meta::sequenceOf::end(rec); return true;
        case meta::SEQUENCE:
        case meta::SET: end = meta::sequence::end(rec); return true;
        default: return false;
    }
}

const char* const kStars =
    "*******************************************************************************\n";

// The C array `struct <type> <module>_<suffix>[]` of the import or export
// entries, one row per entry written by `row` after its separator; nothing
// when there are no entries.
template <class Entry, class Row>
void appendCArray(std::string& c, const char* type, const std::string& module, const char* suffix,
                  const std::vector<Entry>& entries, Row row) {
    if (entries.empty()) return;
    appendf(c, "\nstruct %s %s_%s[] = {", type, module.c_str(), suffix);
    for (size_t i = 0; i < entries.size(); ++i) {
        c += i == 0 ? " \n\t" : ",\n\t";
        row(entries[i]);
    }
    c += "\n\t};\n";
}

}  // namespace

void Outputs::datU16(uint16_t v) {
    dat_.push_back(static_cast<char>(v & 0xFF));
    dat_.push_back(static_cast<char>(v >> 8));
}

void Outputs::versionLine() {
    if (s_.dat == nullptr) return;
    std::fputs(kVersionLine, s_.dat);
    std::fputc('\n', s_.dat);
}

void Outputs::symbolTableLength(uint16_t length) {
    if (s_.dat == nullptr) return;
    std::fputc(length & 0xFF, s_.dat);
    std::fputc(length >> 8, s_.dat);
}

void Outputs::symbolTableStart(std::string_view tableName) {
    symbolTableId_ = cIdentifier(tableName);
    if (s_.cdata == nullptr) return;
    std::fprintf(s_.cdata, "\nchar %s_s[] = {\n", symbolTableId_.c_str());
    std::fprintf(s_.cdata, " /* %5u */\t", 0u);
}

void Outputs::symbolChar(char c, size_t nextOffset) {
    FILE* f = s_.cdata;
    if (f == nullptr) return;
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n')
        std::fprintf(f, "'\\0',\n /* %5u */\t", static_cast<unsigned>(nextOffset));
    else if (c == '\'' || c == '\\')
        std::fprintf(f, "'\\%c',", c);
    else if ((u < 0x20 && c != '\t' && c != '\v' && c != '\f') || u >= 0x7F)
        std::fprintf(f, "'\\%03o',", u);  // keeps the file plain, valid C; tab, vertical tab and form feed are
                                          // valid inside a character constant and stay as they are
    else
        std::fprintf(f, "'%c',", c);
}

void Outputs::symbolTableEnd(const uint8_t* symbols, size_t length) {
    symbols_ = symbols;
    if (s_.cdata != nullptr) std::fputs("\t'\\0'};\n", s_.cdata);
    if (s_.dat != nullptr && length > 0) std::fwrite(symbols, 1, length, s_.dat);
}

void Outputs::endMarker() {
    if (s_.dat == nullptr) return;
    std::fputc(0xFF, s_.dat);
    std::fputc(0xFF, s_.dat);
}

void Outputs::moduleStart(std::string_view name) {
    module_ = name;
    moduleId_ = cIdentifier(name);
    dat_.clear();
    c_.clear();
    h_.clear();
    t_.clear();
    if (s_.header != nullptr) {
        h_ += "\n/***********************************************************/\n";
        appendf(h_, "/* Defined constants for the types and values in module %s */\n", module_.c_str());
        h_ += "/***********************************************************/\n\n";
    }
    if (s_.test != nullptr) appendf(t_, "\n**** Pre-formatted input block for module %s ****\n\n", module_.c_str());
    if (s_.cdata != nullptr) appendf(c_, "\nmtok %s_tbl[] = {", moduleId_.c_str());
}

void Outputs::passStart() {
    prefix_.clear();
    typeFlag_ = false;
    name_ = 0;
    base_ = "";
    tag_ = 0;
    tagEnd_ = 0;
    groupEnd_ = 0;
    opensGroup_ = false;
    outerEnd_ = 0;
}

bool Outputs::namingOn() const { return s_.header != nullptr || (s_.test != nullptr && typeFlag_); }

void Outputs::assignmentStart(std::string_view kind, std::string_view name, uint32_t offset) {
    std::string kindS(kind), nameS(name);
    if (s_.cdata != nullptr) appendf(c_, "\n/* %s %s */", kindS.c_str(), nameS.c_str());
    if (s_.header == nullptr && s_.test == nullptr) return;
    typeFlag_ = kind == "type:";
    prefix_ = cIdentifier(name);
    if (s_.header != nullptr) {
        appendf(h_, "\n/* %s %s of the module: %s */\n", kindS.c_str(), nameS.c_str(), module_.c_str());
        appendf(h_, "#define %s_%s %u\n", moduleId_.c_str(), prefix_.c_str(), offset);
    }
}

void Outputs::recordStart(uint32_t offset) {
    if (s_.cdata != nullptr) appendf(c_, "\n  /* index:%5u */ ", offset);
}

void Outputs::recordRead(const uint8_t* rec) {
    opensGroup_ = false;
    if (!namingOn()) return;
    uint8_t code = rec[0];
    const char* base = baseName(code);
    if (*base != '\0') {
        name_ = meta::nameOf(rec);
        base_ = base;
        if (uint16_t end = 0; groupEnd(rec, end)) {
            opensGroup_ = true;
            outerEnd_ = groupEnd_;
            groupEnd_ = end;
        }
    }
    if (meta::isTagRecord(code)) {
        tag_ = meta::tag::name(rec);
        tagEnd_ = meta::tag::end(rec);
    }
}

void Outputs::recordFinished(const uint8_t* bytes, size_t size, uint32_t offset) {
    if (s_.cdata != nullptr)
        for (size_t i = 0; i < size; ++i) appendf(c_, "%i, ", bytes[i]);
    if (!namingOn() || name_ == 0) return;
    std::string text = underscored(sym(name_));
    if (tag_ != 0 && tag_ != name_) {
        std::string tag = underscored(sym(tag_));
        if (tag == "DEFAULT_IMPLICIT" || tag == "DEFAULT_EXPLICIT" || tag == "IMPLICIT" || tag == "EXPLICIT")
            tag_ = 0;
        else
            text = tag;
    }
    bool shortForm = text == base_;
    if (s_.header != nullptr) {
        if (shortForm)
            appendf(h_, "#define %s_%s_%s %u\n", moduleId_.c_str(), prefix_.c_str(), text.c_str(), offset);
        else
            appendf(h_, "#define %s_%s_%s_%s %u\n", moduleId_.c_str(), prefix_.c_str(), text.c_str(), base_,
                    offset);
    }
    // Every record that sets a name has a base name, so it gets an item block.
    if (s_.test != nullptr && typeFlag_) {
        t_ += kStars;
        if (shortForm)
            appendf(t_, "Item: %s_%s_%s\n", moduleId_.c_str(), prefix_.c_str(), text.c_str());
        else
            appendf(t_, "Item: %s_%s_%s_%s\n", moduleId_.c_str(), prefix_.c_str(), text.c_str(), base_);
        appendf(t_, "TableIndex: %u\n", offset);
        appendf(t_, "BaseType: %s\n", base_);
        t_ += "NumOfContents: \nContLength: \nContent: \nUsrContent: \n";
        t_ += kStars;
    }
    name_ = 0;
    if (opensGroup_) {
        stack_.emplace_back(prefix_, outerEnd_);
        prefix_ += '_';
        prefix_ += text;
        if (!shortForm) {
            prefix_ += '_';
            prefix_ += base_;
        }
        tag_ = 0;
    }
}

bool Outputs::indexAdvanced(uint32_t a) {
    if (tagEnd_ == a) tag_ = 0;
    if (s_.header == nullptr && s_.test == nullptr) return true;
    while (groupEnd_ == a) {
        if (stack_.empty()) return false;
        prefix_ = std::move(stack_.back().first);
        groupEnd_ = stack_.back().second;
        stack_.pop_back();
    }
    return true;
}

void Outputs::metatableEnd(const uint8_t* table, uint32_t size) {
    if (s_.cdata != nullptr) c_ += "\n  0};\n";
    if (s_.dat == nullptr) return;
    datU16(static_cast<uint16_t>(size));
    if (size > 0) dat_.append(reinterpret_cast<const char*>(table), size);
}

void Outputs::typeIndex(const std::vector<uint16_t>& index) {
    if (s_.dat != nullptr) {
        datU16(static_cast<uint16_t>(index.size()));
        for (uint16_t v : index) datU16(v);
    }
    if (s_.cdata == nullptr) return;
    appendf(c_, "\ntbldex %s_sym[] = {\n", moduleId_.c_str());
    for (size_t i = 0; i < index.size(); ++i) appendf(c_, "%c\n  %i", i == 0 ? ' ' : ',', index[i]);
    c_ += "};\n";
}

void Outputs::imports(const std::vector<ImportEntry>& entries) {
    if (s_.dat != nullptr) {
        datU16(static_cast<uint16_t>(entries.size()));
        for (const ImportEntry& e : entries) {
            datU16(e.module);
            datU16(e.symbol);
            dat_.append(modfile::kImportEntrySize - modfile::kImportResolved, '\0');
        }
    }
    if (s_.cdata == nullptr) return;
    appendCArray(c_, "berimp", moduleId_, "imp", entries, [&](const ImportEntry& e) {
        appendf(c_, "{%i, %i, NULL, 0}\t/* %s.%s */", e.module, e.symbol, sym(e.module), sym(e.symbol));
    });
}

void Outputs::exports(const std::vector<ExportEntry>& entries) {
    if (s_.dat != nullptr) {
        datU16(static_cast<uint16_t>(entries.size()));
        for (const ExportEntry& e : entries) {
            datU16(e.name);
            datU16(e.offset);
        }
    }
    if (s_.cdata == nullptr) return;
    appendCArray(c_, "berexp", moduleId_, "exp", entries, [&](const ExportEntry& e) {
        appendf(c_, "{%i, %i}\t/* %s */", e.name, e.offset, sym(e.name));
    });
}

void Outputs::moduleEnd(uint16_t nameOffset, uint8_t tagging, uint32_t tableSize, size_t numIndex,
                        size_t numImports, size_t numExports) {
    if (s_.dat != nullptr) {
        datU16(nameOffset);
        dat_.push_back(static_cast<char>(tagging));
    }
    if (s_.cdata == nullptr) return;
    const char* m = moduleId_.c_str();
    const char* st = symbolTableId_.c_str();
    appendf(c_, "\nstruct moddef %s_m = {\n", m);
    appendf(c_, "\t&%s_s[%i],\t/* module name addr */\n", st, nameOffset);
    c_ += "\tNULL,\t/* ptr to obj id for module */\n";
    appendf(c_, "\t%s_s,\t/* symbol table addr */\n", st);
    c_ += tagging == 0 ? "\timplicit,\t/* default tagging */\n" : "\texplicit,\t/* default tagging */\n";
    appendf(c_, "\t%s_tbl,\t/* metatable */\n", m);
    appendf(c_, "\t%u,\t/* metatable size */\n", tableSize);
    appendf(c_, "\t%zu,\t/* number of types and values */\n", numIndex);
    appendf(c_, "\t%s_sym,\t/* addr of type/val table */\n", m);
    appendf(c_, "\t%zu,\t/* number of imports */\n", numImports);
    if (numImports > 0)
        appendf(c_, "\t%s_imp,\t/* imports */\n", m);
    else
        c_ += "\tNULL,  \t/* imports */\n";
    appendf(c_, "\t%zu,\t/* number of exports */\n", numExports);
    if (numExports > 0)
        appendf(c_, "\t%s_exp,\t/* exports */\n", m);
    else
        c_ += "\tNULL,  \t/* exports */\n";
    c_ += "\tNULL};\t/* next moddef structure */\n";
}

void Outputs::commitModule() {
    put(s_.dat, dat_);
    put(s_.cdata, c_);
    put(s_.header, h_);
    put(s_.test, t_);
    discardModule();
}

void Outputs::discardModule() {
    dat_.clear();
    c_.clear();
    h_.clear();
    t_.clear();
}

}  // namespace zel::table
