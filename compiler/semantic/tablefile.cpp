// Table-file writer of zelasn1.
//
// Layout (every line ends with a newline, numbers decimal):
//   <the version line, zel::kVersionLine>
//   symbol table len: <total of length + 1 over all names>
//   symbol table name: <first module written in the source, or GLOBAL-MODULE>
//   <each name of the symbol table, one per line, in offset order>
//   then per module that has assignments:
//   module: <name>
//   number of elements: <record count>
//   -2 type: <name>    followed by one line per record of the assignment
//   -2 value: <name>   (type, then value, then table assignments)
//   -2 table: <name>
//   -1
//   types/values/tables: <count>   followed by the head record indexes
//   imports: <count>   followed by "<module offset> <symbol offset>" lines:
//                      IMPORTS symbols clause by clause, then qualified
//                      references in source order
//   exports: <count>   followed by "<symbol offset> <head index or 0>"
//   Module: <name>
//   <offset of the module name>
//   explicit | implicit
#include "semantic/tablefile.h"

#include <cstdlib>
#include <string>

#include "common/metatable.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/tree.h"
#include "grammar/macros.h"
#include "semantic/semantic.h"

namespace {

template <class T, class F>
void forEach(ListCell* list, F f) {
  for (ListCell* c = list; c; c = c->next)
    if (c->item) f(static_cast<T*>(c->item));
}

// Calls f(kind word, name, fragments) for every assignment of `m` in the
// order of the file: types, then values, then tables.
template <class F>
void forEachAssignment(ModuleNode* m, F f) {
  forEach<TypeAssignment>(m->types, [&](TypeAssignment* a) { f("type", a->nameToken.text, a->fragments); });
  forEach<ValueAssignment>(m->values, [&](ValueAssignment* a) { f("value", a->nameToken.text, a->fragments); });
  forEach<TableAssignment>(m->tables, [&](TableAssignment* a) { f("table", a->nameToken.text, a->fragments); });
}

void appendNumber(std::string& out, long long n) {
  out += std::to_string(n);
}

// The head record of an exported assignment (0 when unresolved).
unsigned headIndex(const ExportEntry* e) {
  if (!e->definition) return 0;
  FragmentItem* head = nullptr;
  switch (e->kind) {
    case 1: head = static_cast<TypeAssignment*>(e->definition)->fragments; break;
    case 0: head = static_cast<ValueAssignment*>(e->definition)->fragments; break;
    default: head = static_cast<TableAssignment*>(e->definition)->fragments; break;
  }
  return head ? head->recordIndex : 0;
}

void writeBlock(Compilation& comp, ModuleNode* m, std::string& out) {
  out += "module: ";
  out += m->nameToken.text;
  out += "\nnumber of elements: ";
  appendNumber(out, m->recordCount);
  out += "\n";
  forEachAssignment(m, [&](const char* word, const char* name, FragmentItem* chain) {
    if (comp.aborted()) return;
    out += "-2 ";
    out += word;
    out += ": ";
    out += name;
    out += "\n";
    for (FragmentItem* f = chain; f; f = f->next) {
      if (!f->record) continue;  // position markers are no lines
      if (f->record[0] > zel::meta::kMaxRecordCode) {
        reportMessage(comp, ZELC0402, 0, 0, "genfrags", "", "");
        abortCompilation(comp, 1);
        return;
      }
      zel::meta::formatRecord(f->record, zel::meta::kMaxRecordSize, out);
    }
  });
  out += "-1\ntypes/values/tables: ";
  appendNumber(out, m->assignmentCount);
  out += "\n";
  forEachAssignment(m, [&](const char*, const char*, FragmentItem* chain) {
    appendNumber(out, chain ? chain->recordIndex : 0);
    out += "\n";
  });

  std::string lines;
  long long imports = 0;
  forEach<ImportClause>(m->imports, [&](ImportClause* clause) {
    uint16_t moduleOffset = symbolOffset(comp, clause->moduleToken.text);
    forEach<ImportSymbol>(clause->symbols, [&](ImportSymbol* s) {
      if (importsMacro(comp, s->token.text, clause->moduleToken.text)) return;  // nothing to resolve
      appendNumber(lines, moduleOffset);
      lines += " ";
      appendNumber(lines, symbolOffset(comp, s->token.text));
      lines += "\n";
      ++imports;
    });
  });
  forEach<Reference>(m->externalRefs, [&](Reference* r) {
    appendNumber(lines, symbolOffset(comp, r->moduleToken.text));
    lines += " ";
    appendNumber(lines, symbolOffset(comp, r->nameToken.text));
    lines += "\n";
    ++imports;
  });
  out += "imports: ";
  appendNumber(out, imports);
  out += "\n";
  out += lines;

  lines.clear();
  long long exports = 0;
  forEach<ExportEntry>(m->exports, [&](ExportEntry* e) {
    if (e->kind == kSymbolMacro) return;  // macros have no records
    appendNumber(lines, symbolOffset(comp, e->nameToken.text));
    lines += " ";
    appendNumber(lines, headIndex(e));
    lines += "\n";
    ++exports;
  });
  out += "exports: ";
  appendNumber(out, exports);
  out += "\n";
  out += lines;

  out += "Module: ";
  out += m->nameToken.text;
  out += "\n";
  appendNumber(out, symbolOffset(comp, m->nameToken.text));
  out += m->explicitTags ? "\nexplicit\n" : "\nimplicit\n";
}

}  // namespace

void numberRecords(Compilation& comp) {
  forEach<ModuleNode>(comp.tree.modules, [](ModuleNode* m) {
    uint32_t counter = 0;
    int32_t assignments = 0;
    forEachAssignment(m, [&](const char*, const char*, FragmentItem* chain) {
      ++assignments;
      for (FragmentItem* f = chain; f; f = f->next) {
        f->recordIndex = static_cast<uint16_t>(counter);
        if (f->record) ++counter;
      }
    });
    m->assignmentCount = assignments;
    m->recordCount = static_cast<int32_t>(counter);
    forEach<PatchEntry>(m->patches, [](PatchEntry* p) {
      if (p->field && p->target) zel::meta::put16(p->field, 0, p->target->recordIndex);
    });
  });
}

int writeTableFile(Compilation& comp, std::FILE* out) {
  numberRecords(comp);

  // The module blocks are formatted first: every name they print is then
  // surely registered before the symbol table is written.
  std::string blocks;
  forEach<ModuleNode>(comp.tree.modules, [&](ModuleNode* m) {
    if (m->assignmentCount > 0) writeBlock(comp, m, blocks);
  });
  // A record the writer cannot format ends the compilation before anything
  // is written.
  if (comp.aborted()) return 0;

  uint32_t length = symbolTotalLength(comp);
  if (length > zel::meta::kMaxSymbolTableSize) {
    std::string total = std::to_string(length);
    std::string limit = std::to_string(zel::meta::kMaxSymbolTableSize);
    reportMessage(comp, ZELC0202, 0, 0, total.c_str(), limit.c_str());
  }

  const char* tableName = "GLOBAL-MODULE";
  if (comp.tree.modules && comp.tree.modules->next && comp.tree.modules->next->item)
    tableName = static_cast<ModuleNode*>(comp.tree.modules->next->item)->nameToken.text;

  std::string head;
  head += zel::kVersionLine;
  head += "\nsymbol table len: ";
  appendNumber(head, length);
  head += "\nsymbol table name: ";
  head += tableName;
  head += "\n";
  for (size_t i = 0, n = symbolCount(comp); i < n; ++i) {
    head += symbolName(comp, i);
    head += "\n";
  }
  std::fwrite(head.data(), 1, head.size(), out);
  std::fwrite(blocks.data(), 1, blocks.size(), out);
  std::fflush(out);
  return 0;
}
