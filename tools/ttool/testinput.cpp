// Reader of the TEST TOOL input file and the tool's content user exit.
#include "testinput.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/metatable.h"
#include "common/records.h"

namespace zelttool {

namespace meta = zel::meta;

// ---------------------------------------------------------------------------
// ContentPool

unsigned char* ContentPool::allocate(size_t size) {
    if (size == 0) size = 1;
    auto* block = static_cast<unsigned char*>(mallocate(size));
    if (block == nullptr) return nullptr;
    blocks_.push_back(block);
    sizes_[block] = size;
    return block;
}

size_t ContentPool::sizeOf(const unsigned char* block) const {
    auto it = sizes_.find(block);
    return it == sizes_.end() ? 0 : it->second;
}

void ContentPool::release() {
    for (unsigned char* block : blocks_) std::free(block);
    blocks_.clear();
    sizes_.clear();
}

// ---------------------------------------------------------------------------
// Content user exit

namespace {

constexpr size_t kPieceSize = 10;
FILE* contentStream = nullptr;
unsigned char piece[kPieceSize];

}  // namespace

void setContentFile(FILE* file) { contentStream = file; }
FILE* contentFile() { return contentStream; }

int contentUserExit(unsigned char** out, unsigned int* length, unsigned char* last) {
    if (contentStream == nullptr) {
        std::fputs("content file not available\n", stdout);
        return 1;
    }
    size_t n = std::fread(piece, 1, kPieceSize, contentStream);
    *out = piece;
    *length = static_cast<unsigned int>(n);
    *last = 0;
    if (n < kPieceSize) {
        if (std::ferror(contentStream)) {
            std::fputs("error reading content file\n", stdout);
            std::fflush(nullptr);
            std::exit(-1);
        }
        *last = 1;
        std::fclose(contentStream);
        contentStream = nullptr;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Reader

namespace {

constexpr size_t kLineChunk = 81;          // characters taken at a time
constexpr size_t kMarkIndex = 79;          // the 80th character: continuation mark
constexpr int kMaxOidComponents = 20;
constexpr size_t kOidScratch = 6 + 5 * kMaxOidComponents;  // longest OID contents
// The shortest line that can end an occurrence: "UsrContent:".
constexpr long long kOccurrenceMinBytes = std::string_view("UsrContent:").size();

// The structures, and the ContList entries added by padding, that an input
// file of `octets` octets backs (-1: not a regular file, size unknown).
long long structureBudget(long long octets) { return octets > kMinStructures ? octets : kMinStructures; }

// The size of the regular file `path` or -1.
long long fileOctets(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
}

enum class Keyword { Item, TableIndex, BaseType, NumOfContents, ContLength, Content, UsrContent };

struct KeywordName {
    std::string_view name;
    Keyword keyword;
};

// Recognition order matters: the first name that the keyword begins with wins.
constexpr KeywordName kKeywords[] = {
    {"Item", Keyword::Item},
    {"TableIndex", Keyword::TableIndex},
    {"BaseType", Keyword::BaseType},
    {"NumOfContents", Keyword::NumOfContents},
    {"ContLength", Keyword::ContLength},
    {"Content", Keyword::Content},
    {"UsrContent", Keyword::UsrContent},
};
// Every keyword has exactly one row: a missing or repeated one fails here.
static_assert(std::size(kKeywords) == static_cast<size_t>(Keyword::UsrContent) + 1 && [] {
    for (size_t i = 0; i < std::size(kKeywords); ++i)
        for (size_t j = i + 1; j < std::size(kKeywords); ++j)
            if (kKeywords[i].keyword == kKeywords[j].keyword) return false;
    return true;
}());

struct BaseTypeName {
    std::string_view name;
    int code;  // base type code of the contents entry's value form
};

constexpr BaseTypeName kBaseTypes[] = {
    {"BOOLEAN", meta::BT_BOOLEAN},
    {"INTEGER", meta::BT_INTEGER},
    {"ENUMERATED", meta::BT_ENUMERATED},
    {"NULL", meta::BT_NULL},
    {"OBJECT_IDENTIFIER", meta::BT_OBJECT_IDENTIFIER},
    {"CharacterString", meta::BT_STRING},
    {"BIT_STRING", meta::BT_BIT_STRING},
    {"OCTET_STRING", meta::BT_OCTET_STRING},
};

constexpr std::string_view kUserExitName = "content_user_exit";

bool beginsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

int baseTypeCode(std::string_view value) {
    for (const BaseTypeName& b : kBaseTypes)
        if (beginsWith(value, b.name)) return b.code;
    return meta::BT_UNKNOWN;
}

// Type records whose contents entry gives the octets that are written: the
// stream encoders read `contlength` octets from the block.
bool readsContentOctets(unsigned code) {
    switch (code) {
        case meta::INTEGER:
        case meta::BOOLEAN:
        case meta::BIT_STRING:
        case meta::OCTET_STRING:
        case meta::OBJECT_IDENTIFIER:
        case meta::REAL:
        case meta::ENUMERATED:
        case meta::CharacterString:
            return true;
        default:
            return false;
    }
}

// A decimal number as atol reads it (leading white space and a sign allowed,
// no digits read as 0). False when it does not fit 64 bits.
bool readNumber(const std::string& value, long long& out) {
    errno = 0;
    out = std::strtoll(value.c_str(), nullptr, 10);
    return errno != ERANGE;
}

bool readInt32(const std::string& value, long long& out) {
    return readNumber(value, out) && out >= INT_MIN && out <= INT_MAX;
}

struct Line {
    char text[kLineChunk + 1];
    size_t length;
    bool complete;  // ends with the newline or at the end of the file
};

enum class ReadStatus { Line, End, Error };

// Reads up to kLineChunk characters, up to and including a newline.
ReadStatus readLine(FILE* file, Line& line) {
    line.length = 0;
    line.complete = false;
    while (line.length < kLineChunk) {
        int c = std::getc(file);
        if (c == EOF) {
            line.complete = true;
            break;
        }
        line.text[line.length++] = static_cast<char>(c);
        if (c == '\n') {
            line.complete = true;
            break;
        }
    }
    line.text[line.length] = '\0';
    if (std::ferror(file)) return ReadStatus::Error;
    return line.length == 0 ? ReadStatus::End : ReadStatus::Line;
}

// Reads the rest of a line longer than one piece, up to and including its
// newline, appending it to `into` when given.
bool readRestOfLine(FILE* file, std::string* into) {
    for (;;) {
        int c = std::getc(file);
        if (c == EOF) return !std::ferror(file);
        if (into != nullptr) into->push_back(static_cast<char>(c));
        if (c == '\n') return true;
    }
}

// A Content line continues on the next line when its 80th character is
// neither a blank nor the end of the line.
bool continues(const Line& line) {
    return line.length > kMarkIndex && line.text[kMarkIndex] != ' ' && line.text[kMarkIndex] != '\n';
}

class Reader {
public:
    Reader(FILE* file, contentsitem* contents, const moddef* module, ContentPool& pool, long long maxOccurrences,
           long long budget)
        : file_(file),
          contents_(contents),
          module_(module),
          pool_(pool),
          listSize_(module->tblsize, 0),
          maxOccurrences_(maxOccurrences),
          budget_(budget) {}

    int run();

private:
    enum class Mode { Items, SkipToItem, Occurrences };

    static int fail(int code, const char* text) {
        std::perror(text);
        return code;
    }

    int keywordLine(const Line& line);
    int itemValue(Keyword keyword, const std::string& value);
    int occurrenceValue(Keyword keyword, const std::string& value);
    template <class Slot>
    int slotValue(Keyword keyword, const std::string& value, Slot& slot);
    int makeContent(const std::string& value, unsigned char*& block);
    int makeOid(const std::string& value, unsigned char*& block);
    int repeatItem(contentsitem& entry, long long count);
    void dropContList(contentsitem& entry, int index);
    int finish();

    FILE* file_;
    contentsitem* contents_;
    const moddef* module_;
    ContentPool& pool_;
    std::vector<int> listSize_;  // ContList entries per contents entry
    long long maxOccurrences_;
    long long budget_;  // ContList entries that padding may add

    Mode mode_ = Mode::Items;
    int index_ = -1;           // entry named by the last TableIndex line
    int base_ = meta::BT_UNKNOWN;
    contlistitem* list_ = nullptr;  // ContList of the repeated item being read
    int occurrence_ = 0;
    int remaining_ = 0;
};

int Reader::run() {
    Line line;
    for (;;) {
        ReadStatus status = readLine(file_, line);
        if (status == ReadStatus::Error) return fail(kInputRead, "Error processing file");
        if (status == ReadStatus::End) {
            int rc = finish();
            if (rc != kInputOk) return rc;
            std::fputs("Array successfull filled. End of file reached.\n", stdout);
            return kInputOk;
        }
        if (mode_ == Mode::SkipToItem) {
            if (!line.complete && !readRestOfLine(file_, nullptr)) return fail(kInputRead, "Error processing file");
            if (beginsWith(std::string_view(line.text, line.length), "Item"))
                mode_ = remaining_ > 0 ? Mode::Occurrences : Mode::Items;
            continue;
        }
        if (line.text[0] == '*' || line.text[0] == '\n') {
            if (!line.complete && !readRestOfLine(file_, nullptr)) return fail(kInputRead, "Error processing file");
            continue;
        }
        int rc = keywordLine(line);
        if (rc != kInputOk) return rc;
    }
}

int Reader::keywordLine(const Line& line) {
    const char* colon = static_cast<const char*>(std::memchr(line.text, ':', line.length));
    if (colon == nullptr) return fail(kInputKeyword, "Identifier not recognized");
    size_t at = static_cast<size_t>(colon - line.text);
    std::string_view name(line.text, at);
    const KeywordName* found = nullptr;
    for (const KeywordName& k : kKeywords)
        if (beginsWith(name, k.name)) {
            found = &k;
            break;
        }
    if (found == nullptr) return fail(kInputKeyword, "Identifier not recognized");

    // The value starts after the colon and one separating character; a colon
    // directly followed by the newline (or the end) leaves it empty.
    std::string value;
    size_t start = at + 2;
    if (found->keyword == Keyword::Content && continues(line)) {
        if (start < kMarkIndex) value.assign(line.text + start, kMarkIndex - start);
        Line next;
        for (;;) {
            ReadStatus status = readLine(file_, next);
            if (status == ReadStatus::Error) return fail(kInputRead, "Error processing file");
            if (status == ReadStatus::End)
                return fail(kInputContinued, "End of file after a continued Content line");
            if (!continues(next)) {
                value.append(next.text, next.length);
                if (!next.complete && !readRestOfLine(file_, &value)) return fail(kInputRead, "Error processing file");
                break;
            }
            value.append(next.text, kMarkIndex);
        }
    } else {
        // Only Content lines continue in pieces; any other line longer than
        // one piece (the translator writes long Item names) is taken whole.
        std::string whole(line.text, line.length);
        if (!line.complete && !readRestOfLine(file_, &whole)) return fail(kInputRead, "Error processing file");
        bool empty = at + 1 >= whole.size() || whole[at + 1] == '\n';
        if (!empty && start < whole.size()) value = whole.substr(start);
    }

    return mode_ == Mode::Occurrences ? occurrenceValue(found->keyword, value) : itemValue(found->keyword, value);
}

int Reader::itemValue(Keyword keyword, const std::string& value) {
    if (keyword == Keyword::Item) return kInputOk;
    if (keyword == Keyword::BaseType) {
        base_ = baseTypeCode(value);
        return kInputOk;
    }
    if (keyword == Keyword::TableIndex) {
        long long index = 0;
        if (!readNumber(value, index) || index < 0 || index >= module_->tblsize)
            return fail(kInputValue, "TableIndex outside the contents array");
        index_ = static_cast<int>(index);
        // The value blocks stay the reader's (see ContentPool).
        contents_[index_].owned = 0;
        return kInputOk;
    }
    if (index_ < 0) return fail(kInputValue, "Item value before its TableIndex");
    contentsitem& entry = contents_[index_];
    switch (keyword) {
        case Keyword::NumOfContents: {
            long long count = 1;
            if (!value.empty() && !readNumber(value, count))
                return fail(kInputValue, "NumOfContents out of range");
            if (count != 1) return repeatItem(entry, count);
            dropContList(entry, index_);
            return kInputOk;
        }
        default:
            return slotValue(keyword, value, entry);
    }
}

int Reader::occurrenceValue(Keyword keyword, const std::string& value) {
    // Only a file that grows while it is read holds more occurrences than
    // its size allowed for.
    if (occurrence_ >= listSize_[index_]) return fail(kInputValue, "NumOfContents out of range");
    contlistitem& item = list_[occurrence_];
    switch (keyword) {
        case Keyword::Item:
        case Keyword::TableIndex:
            return kInputOk;
        case Keyword::BaseType:
            base_ = baseTypeCode(value);
            return kInputOk;
        case Keyword::NumOfContents: {
            long long count = 0;
            if (!readNumber(value, count) || count != 1)
                return fail(kInputOccurrence, "NumOfContent must be equal 1");
            return kInputOk;
        }
        case Keyword::ContLength:
        case Keyword::Content:
            return slotValue(keyword, value, item);
        case Keyword::UsrContent:
            slotValue(keyword, value, item);
            ++occurrence_;
            if (--remaining_ == 0) {
                mode_ = Mode::Items;
                list_ = nullptr;
            }
            return kInputOk;
    }
    return kInputOk;
}

// ContLength, Content and UsrContent fill the same three fields of a
// contents entry and of an occurrence's ContList entry.
template <class Slot>
int Reader::slotValue(Keyword keyword, const std::string& value, Slot& slot) {
    switch (keyword) {
        case Keyword::ContLength: {
            long long length = 0;
            if (!value.empty() && !readInt32(value, length)) return fail(kInputValue, "ContLength out of range");
            slot.contlength = static_cast<int>(length);
            return kInputOk;
        }
        case Keyword::Content:
            return makeContent(value, slot.content);
        case Keyword::UsrContent:
            slot.usrcontent = beginsWith(value, kUserExitName) ? contentUserExit : nullptr;
            return kInputOk;
        default:
            return kInputOk;
    }
}

// Sets up a repeated item of `count` occurrences and skips to its first
// occurrence block.
int Reader::repeatItem(contentsitem& entry, long long count) {
    if (count < 0 || count > INT_MAX) return fail(kInputValue, "NumOfContents out of range");
    dropContList(entry, index_);
    entry.contlength = static_cast<int>(count);
    if (count > 0) {
        // Every occurrence ends with a UsrContent line, so the file holds at
        // most maxOccurrences_ of them: the ContList gets room for those the
        // file can fill. Entries past them would stay empty; finish() adds
        // them where a SEQUENCE OF count reaches that far.
        long long size = count < maxOccurrences_ ? count : maxOccurrences_;
        if (size < 1) size = 1;
        contlistitem* list = nullptr;
        if (ZELallocateContListArray(static_cast<int>(size), &list) != 0)
            return fail(kInputMemory, "not enough memory for a ContList array");
        entry.contlist = list;
        listSize_[index_] = static_cast<int>(size);
    }
    list_ = entry.contlist;
    occurrence_ = 0;
    remaining_ = static_cast<int>(count);
    mode_ = Mode::SkipToItem;
    return kInputOk;
}

void Reader::dropContList(contentsitem& entry, int index) {
    std::free(entry.contlist);
    entry.contlist = nullptr;
    listSize_[index] = 0;
}

int Reader::makeContent(const std::string& value, unsigned char*& block) {
    block = nullptr;
    if (value.empty()) return kInputOk;
    unsigned char* made = nullptr;
    switch (base_) {
        case meta::BT_INTEGER:
        case meta::BT_ENUMERATED: {
            long long number = 0;
            if (!readInt32(value, number)) return fail(kInputValue, "INTEGER value out of range");
            made = pool_.allocate(4);
            if (made == nullptr) break;
            int length = 0;
            ZELlongtoINTEGER(static_cast<int>(number), made, &length);
            break;
        }
        case meta::BT_BOOLEAN:
            made = pool_.allocate(1);
            if (made != nullptr) made[0] = std::toupper(static_cast<unsigned char>(value[0])) == 'T' ? '1' : '0';
            break;
        case meta::BT_NULL:
            return kInputOk;
        case meta::BT_OBJECT_IDENTIFIER:
            return makeOid(value, block);
        case meta::BT_STRING:
            made = pool_.allocate(value.size());
            if (made != nullptr) std::memcpy(made, value.data(), value.size());
            break;
        default:
            // The characters and a terminating zero (the block is zero-filled).
            made = pool_.allocate(value.size() + 1);
            if (made != nullptr) std::memcpy(made, value.data(), value.size());
            break;
    }
    if (made == nullptr) return fail(kInputMemory, "not enough memory for a Content value");
    block = made;
    return kInputOk;
}

// OBJECT IDENTIFIER components are separated by blanks, periods or commas.
int Reader::makeOid(const std::string& value, unsigned char*& block) {
    int arcs[kMaxOidComponents + 1];
    int count = 0;
    std::string text = value;
    char* save = nullptr;
    for (char* token = strtok_r(text.data(), " .,\t\r\n", &save); token != nullptr;
         token = strtok_r(nullptr, " .,\t\r\n", &save)) {
        if (count == kMaxOidComponents)
            return fail(kInputValue, "OBJECT IDENTIFIER with more than 20 components");
        char* end = nullptr;
        errno = 0;
        long arc = std::strtol(token, &end, 10);
        if (end == token || errno == ERANGE || arc < 0 || arc > INT_MAX)
            return fail(kInputValue, "OBJECT IDENTIFIER component not valid");
        arcs[count++] = static_cast<int>(arc);
    }
    arcs[count] = -1;
    int entries = count < kMaxOidComponents ? count + 1 : count;
    // The whole value is converted into a scratch block that holds the
    // longest one, counting its octets from 0, so a long OBJECT IDENTIFIER
    // is neither cut short nor written past the value block.
    unsigned char octets[kOidScratch];
    int length = 0;
    if (ZELlngs2OID(arcs, octets, static_cast<int>(sizeof octets), &length, 1) != 0)
        return fail(kInputValue, "OBJECT IDENTIFIER value not valid");
    size_t size = static_cast<size_t>(3 * entries / 2);
    if (size < static_cast<size_t>(length)) size = static_cast<size_t>(length);
    unsigned char* made = pool_.allocate(size);
    if (made == nullptr) return fail(kInputMemory, "not enough memory for a Content value");
    std::memcpy(made, octets, static_cast<size_t>(length));
    block = made;
    return kInputOk;
}

// Checks and completes the filled array so that the encoder reads inside
// every block: ContList arrays get an entry for every occurrence that a
// SEQUENCE OF or SET OF count can select, and a value block must hold the
// ContLength octets that are written from it.
//
// Imported types are encoded with the offsets of their own module, which
// index the same array, so the record at an offset is looked up in every
// module of the list that starts with the module under test.
int Reader::finish() {
    const unsigned size = module_->tblsize;
    auto anyRecord = [this](unsigned offset, auto&& test) {
        for (const moddef* m = module_; m != nullptr; m = m->next)
            if (m->metatbl != nullptr && offset < m->tblsize && test(m->metatbl[offset])) return true;
        return false;
    };
    auto isSequenceOf = [](unsigned code) { return code == meta::SEQUENCE_OF || code == meta::SET_OF; };
    long long maxCount = 0;
    for (unsigned i = 0; i < size; ++i)
        if (contents_[i].contlength > maxCount && anyRecord(i, isSequenceOf)) maxCount = contents_[i].contlength;

    long long widened = 0;
    for (unsigned i = 0; i < size; ++i)
        if (contents_[i].contlist != nullptr && listSize_[i] < maxCount) ++widened;
    if (widened > 0 && (maxCount > budget_ || widened * maxCount > budget_))
        return fail(kInputValue, "SEQUENCE OF count out of range");

    for (unsigned i = 0; i < size; ++i) {
        contentsitem& entry = contents_[i];
        if (entry.contlist != nullptr && listSize_[i] < maxCount) {
            contlistitem* wider = nullptr;
            if (ZELallocateContListArray(static_cast<int>(maxCount), &wider) != 0)
                return fail(kInputMemory, "not enough memory for a ContList array");
            std::memcpy(wider, entry.contlist, sizeof(contlistitem) * static_cast<size_t>(listSize_[i]));
            std::free(entry.contlist);
            entry.contlist = wider;
            listSize_[i] = static_cast<int>(maxCount);
        }
        if (!anyRecord(i, readsContentOctets)) continue;
        if (entry.content != nullptr && entry.contlength > 0 &&
            static_cast<size_t>(entry.contlength) > pool_.sizeOf(entry.content))
            return fail(kInputValue, "ContLength larger than the Content");
        for (int k = 0; k < listSize_[i]; ++k) {
            const contlistitem& item = entry.contlist[k];
            if (item.content != nullptr && item.contlength > 0 &&
                static_cast<size_t>(item.contlength) > pool_.sizeOf(item.content))
                return fail(kInputValue, "ContLength larger than the Content");
        }
    }
    return kInputOk;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Counts against the file

namespace {

// Follows a type's records as the contents encoder reaches them: along a
// type's records up to the next head record, into every reference, and into a
// SEQUENCE OF or SET OF element once per count. CHOICE alternatives and
// optional components all count, so the result is an upper bound. A type met
// again while it is being walked (a recursive type) adds nothing more: the
// encoder's own depth limit ends such a walk.
class StructureWalk {
public:
    StructureWalk(const moddef* top, const contentsitem* contents, long long cap)
        : entries_(top->tblsize), contents_(contents), cap_(cap) {}

    long long type(const moddef* m, unsigned head) {
        if (m == nullptr || m->metatbl == nullptr || head >= m->tblsize || m->metatbl[head] != meta::TYPE_HEAD)
            return 1;
        const std::pair<const moddef*, unsigned> key{m, head};
        auto [it, fresh] = memo_.try_emplace(key, kOpen);
        if (!fresh) return it->second == kOpen ? 0 : it->second;
        const long long n = records(m, meta::after<meta::TYPE_HEAD>(static_cast<uint16_t>(head)), m->tblsize);
        memo_[key] = n;
        return n;
    }

private:
    static constexpr long long kOpen = -1;

    long long add(long long a, long long b) const { return a > cap_ - b ? cap_ + 1 : a + b; }
    long long times(long long count, long long n) const {
        if (count == 0 || n == 0) return 0;
        return n > cap_ / count ? cap_ + 1 : count * n;
    }
    // The elements a SEQUENCE OF or SET OF record asks for: the count in the
    // entry at its offset (imported modules' offsets index the same array).
    long long count(unsigned offset) const {
        if (offset >= entries_) return 0;
        const int n = contents_[offset].contlength;
        return n > 0 ? n : 0;
    }
    static const berimp* importFor(const moddef* m, unsigned modname, unsigned symname) {
        for (int i = 0; i < m->numimps; ++i)
            if (m->imports[i].modname == modname && m->imports[i].symname == symname) return &m->imports[i];
        return nullptr;
    }

    // The records of `m` from `at` up to `end` or the next head record.
    long long records(const moddef* m, unsigned at, unsigned end) {
        const mtok* t = m->metatbl;
        long long n = 0;
        while (at < end) {
            const uint8_t code = t[at];
            if (code == meta::TYPE_HEAD || code == meta::VALUE_HEAD || code == meta::TABLE_HEAD) break;
            const size_t size = meta::recordSize(t + at, m->tblsize - at);
            if (size == 0) break;
            n = add(n, 1);
            if (code == meta::SEQUENCE_OF || code == meta::SET_OF) {
                const unsigned last = meta::sequenceOf::end(t + at);
                if (last > at + size && last <= end) {
                    n = add(n, times(count(at), records(m, at + static_cast<unsigned>(size), last)));
                    at = last;
                    continue;
                }
            } else if (code == meta::LOCAL_REFERENCE) {
                n = add(n, type(m, meta::localRef::target(t + at)));
            } else if (code == meta::EXTERNAL_REFERENCE) {
                const berimp* imp = importFor(m, meta::externalRef::module(t + at), meta::externalRef::symbol(t + at));
                if (imp != nullptr && imp->module != nullptr) n = add(n, type(imp->module, imp->offset));
            }
            at += static_cast<unsigned>(size);
        }
        return n;
    }

    unsigned entries_;  // entries of the contents array
    const contentsitem* contents_;
    long long cap_;
    std::map<std::pair<const moddef*, unsigned>, long long> memo_;
};

}  // namespace

long long structureBound(const moddef* module, unsigned short typeOffset, const contentsitem* contents,
                         long long cap) {
    StructureWalk walk(module, contents, cap);
    return walk.type(module, typeOffset);
}

int checkCounts(const char* path, const moddef* module, unsigned short typeOffset, const contentsitem* contents) {
    const long long octets = fileOctets(path);
    const long long allowed = structureBudget(octets);
    if (structureBound(module, typeOffset, contents, allowed) <= allowed) return kInputOk;
    std::fprintf(stderr,
                 "SEQUENCE OF or SET OF counts too large for the input file: a file of %lld octets backs at most "
                 "%lld structures\n",
                 octets > 0 ? octets : 0, allowed);
    return kInputValue;
}

int readTestInput(const char* path, contentsitem* contents, const moddef* module, ContentPool& pool) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "r"));
    if (!file) {
        std::perror("Can't open input file \n");
        return kInputOpen;
    }
    long long octets = -1;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) octets = static_cast<long long>(info.st_size);
    const long long maxOccurrences = octets >= 0 ? octets / kOccurrenceMinBytes : kMinStructures;
    Reader reader(file.get(), contents, module, pool, maxOccurrences, structureBudget(octets));
    return reader.run();
}

}  // namespace zelttool
