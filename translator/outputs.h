// The writers of zeltable: module file, C data file, C header and test-tool
// input file. translate() feeds them events in reading order. Everything that
// belongs to one module block is collected in memory and reaches the files
// only when the block is complete (commitModule), so a damaged block never
// leaves a partial module behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "translator.h"

namespace zel::table {

struct ImportEntry {
    uint16_t module;
    uint16_t symbol;
};
struct ExportEntry {
    uint16_t name;
    uint16_t offset;
};

class Outputs {
public:
    explicit Outputs(const Streams& streams) : s_(streams) {}

    // Header of the table file (written at once).
    void versionLine();
    void symbolTableLength(uint16_t length);
    void symbolTableStart(std::string_view tableName);
    void symbolChar(char c, size_t nextOffset);
    void symbolTableEnd(const uint8_t* symbols, size_t length);
    void endMarker();

    // One module block (collected until commitModule).
    void moduleStart(std::string_view name);
    void passStart();
    void assignmentStart(std::string_view kind, std::string_view name, uint32_t offset);
    void recordStart(uint32_t offset);
    // rec holds the record as read (references still record indexes).
    void recordRead(const uint8_t* rec);
    // bytes: the translated record in the metatable.
    void recordFinished(const uint8_t* bytes, size_t size, uint32_t offset);
    // Closes the naming groups that end at index a. False when a group must
    // close while the name stack is empty.
    bool indexAdvanced(uint32_t a);
    void metatableEnd(const uint8_t* table, uint32_t size);
    void typeIndex(const std::vector<uint16_t>& index);
    void imports(const std::vector<ImportEntry>& entries);
    void exports(const std::vector<ExportEntry>& entries);
    void moduleEnd(uint16_t nameOffset, uint8_t tagging, uint32_t tableSize, size_t numIndex,
                   size_t numImports, size_t numExports);
    void commitModule();
    void discardModule();

private:
    const char* sym(uint16_t offset) const { return reinterpret_cast<const char*>(symbols_) + offset; }
    void datU16(uint16_t v);
    bool namingOn() const;

    Streams s_;
    const uint8_t* symbols_ = nullptr;
    std::string symbolTableId_;  // the symbol-table name as a C identifier
    std::string module_;         // module name as read
    std::string moduleId_;       // the module name as a C identifier

    // Buffers of the current module block.
    std::string dat_, c_, h_, t_;

    // Naming state of the header and test-tool writers.
    std::string prefix_;
    bool typeFlag_ = false;
    uint16_t name_ = 0;
    const char* base_ = "";
    uint16_t tag_ = 0;
    uint32_t tagEnd_ = 0;
    uint32_t groupEnd_ = 0;
    bool opensGroup_ = false;
    uint32_t outerEnd_ = 0;
    std::vector<std::pair<std::string, uint32_t>> stack_;  // lives for the whole run
};

}  // namespace zel::table
