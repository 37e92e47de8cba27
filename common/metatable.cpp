// Record sizes and the text form of metatable records.
#include "metatable.h"

#include <cstdio>

#include "records.h"

namespace zel::meta {

namespace {

// Converts metatable records between their packed bytes and lines of decimal numbers, with sizes
// and operand order taken from kRecords. Going out, formatRecord gets the length from recordSize,
// then prints the code, the described fields and any data bytes. Coming in, parseRecordLine calls
// parseRecord, which reads the code and passes it to parseRecordOperands; every number goes
// through parseNumber. The parsers share the cursor pos, and no state is kept between calls.
constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void skipSpace(std::string_view text, size_t& pos) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
}

// Reads one operand; the end of the text there means the operand is missing.
ParseStatus parseOperand(std::string_view text, size_t& pos, int64_t& value) {
    ParseStatus s = parseNumber(text, pos, value);
    return s == ParseStatus::NoInput ? ParseStatus::MissingOperand : s;
}

}  // namespace

size_t recordSize(const uint8_t* rec, size_t avail) {
    if (avail < 1 || !isStoredCode(rec[0])) return 0;
    const RecordInfo& info = kRecords[rec[0]];
    size_t size = info.size;
    if (info.variable) {
        // The count byte must be inside avail before countOf reads it. A HEX_STRING_VALUE with
        // count 5 then takes 3 + 5 = 8 bytes.
        if (avail < 2) return 0;
        size += countOf(rec);
    }
    return size <= avail ? size : 0;
}

size_t formatRecord(const uint8_t* rec, size_t avail, std::string& out) {
    size_t size = recordSize(rec, avail);
    if (size == 0) return 0;
    const RecordInfo& info = kRecords[rec[0]];
    // The longest piece is " -2147483648", 12 characters and the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(rec[0]));
    out += buf;
    for (uint8_t i = 0; i < info.fieldCount; ++i) {
        std::snprintf(buf, sizeof buf, " %lld", static_cast<long long>(getField(rec, info.fields[i])));
        out += buf;
    }
    // Runs only for variable records, since a fixed record has size equal to info.size.
    for (size_t i = info.size; i < size; ++i) {
        std::snprintf(buf, sizeof buf, " %u", static_cast<unsigned>(rec[i]));
        out += buf;
    }
    out += '\n';
    return size;
}

const char* parseStatusText(ParseStatus s) {
    switch (s) {
        case ParseStatus::Ok: return "ok";
        case ParseStatus::NoInput: return "no record";
        case ParseStatus::NotANumber: return "not a number";
        case ParseStatus::BadCode: return "record code outside 0..45";
        case ParseStatus::MissingOperand: return "missing operand";
        case ParseStatus::OutOfRange: return "operand out of range";
        case ParseStatus::TrailingText: return "text after the record";
    }
    return "?";
}

ParseStatus parseNumber(std::string_view text, size_t& pos, int64_t& value) {
    skipSpace(text, pos);
    if (pos >= text.size()) return ParseStatus::NoInput;
    size_t p = pos;
    bool negative = false;
    if (text[p] == '+' || text[p] == '-') {
        negative = text[p] == '-';
        ++p;
    }
    size_t digitsStart = p;
    uint64_t v = 0;
    bool overflow = false;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        // Testing before multiplying keeps v below 10^18, so the signed conversion and negation
        // below cannot overflow. Later digits are still consumed, so a bad character after them
        // gives NotANumber.
        if (v >= UINT64_C(100000000000000000)) overflow = true;  // far beyond any field
        else v = v * 10 + static_cast<uint64_t>(text[p] - '0');
        ++p;
    }
    // Rejects a lone sign and text such as "12a"; pos then stays at the start of the number.
    if (p == digitsStart || (p < text.size() && !isSpace(text[p]))) return ParseStatus::NotANumber;
    pos = p;
    if (overflow) return ParseStatus::OutOfRange;
    value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return ParseStatus::Ok;
}

ParseStatus parseRecordOperands(uint8_t code, std::string_view text, size_t& pos, ParsedRecord& rec) {
    if (!isStoredCode(code)) return ParseStatus::BadCode;
    const RecordInfo& info = kRecords[code];
    // Clears the bytes no field covers, such as 1 and 5 to 7 of a tag record, which must be stored
    // as 0.
    for (size_t i = 0; i < info.size; ++i) rec.bytes[i] = 0;
    rec.bytes[0] = code;
    rec.size = info.size;
    for (uint8_t i = 0; i < info.fieldCount; ++i) {
        const Field& f = info.fields[i];
        int64_t v = 0;
        skipSpace(text, pos);
        size_t start = pos;
        ParseStatus s = parseOperand(text, pos, v);
        if (s != ParseStatus::Ok) return s;
        if (!fitsField(f.width, v)) {
            // parseOperand has already moved past the number, so step back to it for the caller's
            // error position.
            pos = start;
            return ParseStatus::OutOfRange;
        }
        putField(rec.bytes, f, v);
    }
    if (info.variable) {
        // The count was stored by the field loop above. For "33 3 42 134 72", n is 3, the data
        // goes to offsets 2 to 4 and the size becomes 5. The largest case, 3 + 255, exactly fills
        // rec.bytes.
        size_t n = countOf(rec.bytes);
        for (size_t i = 0; i < n; ++i) {
            int64_t v = 0;
            skipSpace(text, pos);
            size_t start = pos;
            ParseStatus s = parseOperand(text, pos, v);
            if (s != ParseStatus::Ok) return s;
            if (!fitsField(1, v)) {
                pos = start;
                return ParseStatus::OutOfRange;
            }
            rec.bytes[info.size + i] = static_cast<uint8_t>(v);
        }
        rec.size = info.size + n;
    }
    return ParseStatus::Ok;
}

ParseStatus parseRecord(std::string_view text, size_t& pos, ParsedRecord& rec) {
    int64_t code = 0;
    size_t start = pos;
    ParseStatus s = parseNumber(text, pos, code);
    if (s != ParseStatus::Ok) return s;
    // Mapping to -1 before narrowing stops a large number such as 4294967296 from wrapping to code
    // 0.
    if (!isStoredCode(static_cast<int>(code < 0 || code > 255 ? -1 : code))) {
        pos = start;
        return ParseStatus::BadCode;
    }
    return parseRecordOperands(static_cast<uint8_t>(code), text, pos, rec);
}

ParseStatus parseRecordLine(std::string_view line, ParsedRecord& rec) {
    size_t pos = 0;
    ParseStatus s = parseRecord(line, pos, rec);
    if (s != ParseStatus::Ok) return s;
    // Trailing blanks or a newline are accepted; otherwise pos stops at the first extra character.
    skipSpace(line, pos);
    return pos == line.size() ? ParseStatus::Ok : ParseStatus::TrailingText;
}

}  // namespace zel::meta
