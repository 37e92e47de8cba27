// A small reader of the table-file text for the tests: the symbol table and,
// per module block, every assignment's record lines rendered with their name
// fields replaced by the quoted names, so that expected records can be
// written independently of the order in which names were registered.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/metatable.h"

namespace zeltest {

// parseTableText reads the text from top to bottom, first the symbol table and then one block per
// module, and returns everything in a ParsedTable. The symbol table has to come first because
// later lines refer to names by byte offset, which nameAt looks up in byOffset. Record lines go
// through renderRecord, which uses the field descriptions of the metatable to tell names from
// numbers. Parsing stops at the first line that does not fit, with ok left false and the line
// quoted in error.
struct TableAssignmentRecords {
  std::string kind;  // "type", "value" or "table"
  std::string name;
  std::vector<std::string> records;  // rendered: names quoted, numbers as written
};

struct TableModule {
  std::string name;
  // The count as the file states it; the parser does not compare it with the records it reads, so
  // a test that cares must do so.
  int elements = 0;
  std::vector<TableAssignmentRecords> assignments;
  std::vector<int> heads;
  std::vector<std::pair<std::string, std::string>> imports;  // module, symbol names
  std::vector<std::pair<std::string, int>> exports;          // symbol name, head index
  std::string tagging;
};

struct ParsedTable {
  bool ok = false;
  std::string error;
  long symbolLength = 0;
  std::string symbolTableName;
  std::vector<std::string> symbols;
  // Keys are byte offsets into the symbol table reduced to 16 bits.
  std::map<unsigned, std::string> byOffset;
  std::vector<TableModule> modules;

  // Returns the first match in file order, so a name used in two modules yields the earlier one.
  // The pointer refers into this object and is valid only as long as it is.
  const TableAssignmentRecords* find(const std::string& name) const {
    for (const auto& m : modules)
      for (const auto& a : m.assignments)
        if (a.name == name) return &a;
    return nullptr;
  }
};

// An unknown offset is rendered as a question mark and the number, which shows up in a comparison
// instead of ending the test.
inline std::string nameAt(const ParsedTable& t, long offset) {
  auto it = t.byOffset.find(static_cast<unsigned>(offset));
  return it == t.byOffset.end() ? "?" + std::to_string(offset) : "\"" + it->second + "\"";
}

// Renders one record line: each name field becomes the quoted name.
inline std::string renderRecord(const ParsedTable& t, const std::string& line) {
  std::istringstream in(line);
  long code = -1;
  in >> code;
  // The code must be in range before it is used to look up the record description.
  if (code < 0 || code > zel::meta::kMaxRecordCode) return "bad:" + line;
  const auto& info = zel::meta::recordInfo(static_cast<uint8_t>(code));
  std::string out = std::to_string(code);
  long v;
  // The description decides field by field; what remains on the line after the described fields is
  // copied as numbers.
  for (int i = 0; i < info.fieldCount && in >> v; ++i)
    out += " " + (info.fields[i].kind == zel::meta::FieldKind::Name ? nameAt(t, v) : std::to_string(v));
  while (in >> v) out += " " + std::to_string(v);  // data bytes of variable records
  return out;
}

inline ParsedTable parseTableText(const std::string& text) {
  ParsedTable t;
  std::istringstream in(text);
  std::string line;
  // The result keeps what was parsed before the failure.
  auto fail = [&](const std::string& why) {
    t.error = why + " at: " + line;
    return t;
  };
  if (!std::getline(in, line) || line != "Kodrex version 1.00 - 4172-309") return fail("version");
  if (!std::getline(in, line) || line.rfind("symbol table len: ", 0) != 0) return fail("len");
  t.symbolLength = std::stol(line.substr(18));
  if (!std::getline(in, line) || line.rfind("symbol table name: ", 0) != 0) return fail("name");
  t.symbolTableName = line.substr(19);
  // Each name takes its length plus one byte. With GLOBAL-MODULE, A, Far and X the offsets are 0,
  // 14, 16 and 20, and the total is 22.
  long used = 0;
  while (used < t.symbolLength && std::getline(in, line)) {
    t.byOffset.emplace(static_cast<unsigned>(used) & 0xFFFF, line);  // first name wins after a wrap
    t.symbols.push_back(line);
    used += static_cast<long>(line.size()) + 1;
  }
  // Fails when the text ends early or when the stated length falls inside a name.
  if (used != t.symbolLength) return fail("symbol table body");
  std::vector<std::string> raw;
  while (std::getline(in, line)) {
    if (line.rfind("module: ", 0) != 0) return fail("module line");
    TableModule m;
    m.name = line.substr(8);
    if (!std::getline(in, line) || line.rfind("number of elements: ", 0) != 0) return fail("elements");
    m.elements = std::stoi(line.substr(20));
    // A line of -1 ends the records of the module, and one starting with -2 opens the next
    // assignment.
    while (std::getline(in, line) && line != "-1") {
      if (line.rfind("-2 ", 0) == 0) {
        size_t colon = line.find(": ");
        if (colon == std::string::npos) return fail("assignment line");
        m.assignments.push_back({line.substr(3, colon - 3), line.substr(colon + 2), {}});
      } else {
        if (m.assignments.empty()) return fail("record before assignment");
        raw.push_back(line);
        m.assignments.back().records.push_back(renderRecord(t, line));
      }
    }
    if (!std::getline(in, line) || line.rfind("types/values/tables: ", 0) != 0) return fail("tvt");
    int count = std::stoi(line.substr(21));
    for (int i = 0; i < count && std::getline(in, line); ++i) m.heads.push_back(std::stoi(line));
    if (!std::getline(in, line) || line.rfind("imports: ", 0) != 0) return fail("imports");
    count = std::stoi(line.substr(9));
    for (int i = 0; i < count && std::getline(in, line); ++i) {
      std::istringstream l(line);
      long a, b;
      l >> a >> b;
      m.imports.push_back({t.byOffset[static_cast<unsigned>(a)], t.byOffset[static_cast<unsigned>(b)]});
    }
    if (!std::getline(in, line) || line.rfind("exports: ", 0) != 0) return fail("exports");
    count = std::stoi(line.substr(9));
    for (int i = 0; i < count && std::getline(in, line); ++i) {
      std::istringstream l(line);
      long a, b;
      l >> a >> b;
      m.exports.push_back({t.byOffset[static_cast<unsigned>(a)], static_cast<int>(b)});
    }
    if (!std::getline(in, line) || line != "Module: " + m.name) return fail("Module line");
    // The block closes with its module name twice, as text and as an offset; both must agree with
    // the name that opened it.
    if (!std::getline(in, line) || nameAt(t, std::stol(line)) != "\"" + m.name + "\"") return fail("module offset");
    if (!std::getline(in, line) || (line != "explicit" && line != "implicit")) return fail("tagging");
    m.tagging = line;
    t.modules.push_back(m);
  }
  t.ok = true;
  return t;
}

}  // namespace zeltest
