// Environments, the module list, import resolution and the unresolved-imports
// report.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/internal.h"

namespace zel {
namespace {

// Default exits.
int defaultEncodeExit(zelenccontext, zelencpos*, unsigned char, int, unsigned char, unsigned char*) {
    return ZEL_ENCODE_EXIT_DEFAULT;
}

// Writes octet by octet to stdout and stops at the first failure, so a return value below length
// tells the caller how many octets got out.
int defaultWriteExit(unsigned char* buffer, unsigned int length, void*) {
    unsigned int written = 0;
    while (written < length) {
        if (std::fputc(buffer[written], stdout) == EOF) break;
        ++written;
    }
    return static_cast<int>(written);
}

// Blocks until maxlength octets have arrived or stdin ends. A short count therefore means end of
// input or a read error, and 0 means nothing was left.
int defaultReadExit(unsigned char* buffer, unsigned int maxlength, void*) {
    unsigned int stored = 0;
    while (stored < maxlength) {
        int c = std::fgetc(stdin);
        if (c == EOF) break;
        buffer[stored++] = static_cast<unsigned char>(c);
    }
    return static_cast<int>(stored);
}

// Registry of library-allocated modules. Only the loader and the unloader
// touch it; the mutex keeps environments on different threads apart.
std::mutex registryLock;
// The set is built on first use, so it exists however early a module is registered. Callers hold
// registryLock while they use the reference.
std::unordered_set<const moddef*>& registry() {
    static std::unordered_set<const moddef*> loaded;
    return loaded;
}

// Per-call lookup cache for import resolution: module names in list order
// (first wins, as a walk from the head finds it) and each supplying module's
// exports by name (first entry wins, as a search in order finds it).
class ResolveCache {
public:
    // The keys are views of the modules' own name strings, not copies, so a cache must not outlive
    // a change to the list or the release of a module in it.
    explicit ResolveCache(moddef** head) {
        for (moddef* m = *head; m != nullptr; m = m->next) modules_.try_emplace(m->modname, m);
    }
    moddef* module(std::string_view name) const {
        auto it = modules_.find(name);
        return it == modules_.end() ? nullptr : it->second;
    }
    // Export offset of `sym` in `mod`, or -1.
    int exportOffset(moddef* mod, std::string_view sym) {
        // A supplier's exports are indexed at its first query only; later queries for the same
        // module find the entry present and go straight to the search.
        auto [it, fresh] = exports_.try_emplace(mod);
        if (fresh) {
            for (int i = 0; i < mod->numexps; ++i)
                it->second.try_emplace(nameAt(mod, mod->exports[i].name), mod->exports[i].offset);
        }
        // Offsets are 16-bit and unsigned, so -1 cannot be mistaken for one; 0 is a valid offset.
        auto e = it->second.find(sym);
        return e == it->second.end() ? -1 : e->second;
    }

private:
    std::unordered_map<std::string_view, moddef*> modules_;
    std::unordered_map<moddef*, std::unordered_map<std::string_view, uint16_t>> exports_;
};

// Resolves the imports of one module afresh. An import that finds no supplier does not stop the
// loop, so the others are still set and the result only tells that at least one is open.
int resolveWith(moddef* mod, ResolveCache& cache) {
    int result = 0;
    for (int i = 0; i < mod->numimps; ++i) {
        berimp& imp = mod->imports[i];
        // Cleared before the lookup, so that an import resolved earlier does not keep pointing at
        // a module that no longer supplies the symbol.
        imp.module = nullptr;
        imp.offset = 0;
        const char* modName = nameAt(mod, imp.modname);
        const char* sym = nameAt(mod, imp.symname);
        moddef* from = cache.module(modName);
        if (from != nullptr) {
            int off = cache.exportOffset(from, sym);
            if (off >= 0) {
                imp.module = from;
                imp.offset = static_cast<unsigned short>(off);
            } else {
                // The supplier does not export the symbol, so its own definitions are searched by
                // name. In ASN.1 a value name begins with a lower-case letter; any other name is
                // tried as a type first and then as a table.
                unsigned short found = 0;
                bool ok;
                // The cast keeps a char with its top bit set from reaching islower as a negative
                // number, for which its behaviour is undefined.
                if (std::islower(static_cast<unsigned char>(sym[0])))
                    ok = ZELfindval(from, sym, &found) == 0;
                else
                    ok = ZELfindtype(from, sym, &found) == 0 || ZELfindtbl(from, sym, &found) == 0;
                if (ok) {
                    imp.module = from;
                    imp.offset = found;
                }
            }
        }
        if (imp.module == nullptr) result = ZEL_RESOLVE_UNRESOLVED;
    }
    return result;
}

void writeReportHeader(FILE* stream) {
    std::fputs(kStars, stream);
    std::fputs(kBanner, stream);
    // The time text brings its own newline, so the one in the format adds an empty line after it.
    std::fprintf(stream, "\nList of unresolved imported symbols generated on %s\n", currentTimeText().text);
    std::fputs(kStars, stream);
    std::fputs("\n", stream);
}

}  // namespace

TimeText currentTimeText() {
    // localtime_r need not read the time zone itself; reading it once, on
    // the first call of any thread, keeps later calls free of shared writes.
    static std::once_flag zoneRead;
    std::call_once(zoneRead, [] { tzset(); });
    TimeText t{};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // asctime_r fails only for years of more than four digits.
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, t.text) == nullptr) std::strcpy(t.text, "\n");
    return t;
}

void registerLoaded(const moddef* mod) {
    std::lock_guard<std::mutex> guard(registryLock);
    registry().insert(mod);
}

// The test and the removal are one step under the lock, so only one caller gets true for a
// registration and goes on to free the module.
bool unregisterLoaded(const moddef* mod) {
    std::lock_guard<std::mutex> guard(registryLock);
    return registry().erase(mod) != 0;
}

// Names stay unique within a list because a duplicate is refused before anything is linked. A new
// module becomes the head, so the list runs from newest to oldest.
int addChecked(moddef* module, moddef** head) {
    for (moddef* m = *head; m != nullptr; m = m->next)
        if (std::strcmp(m->modname, module->modname) == 0) return ZEL_LOAD_DUPLICATE;
    module->next = *head;
    *head = module;
    return 0;
}

}  // namespace zel

using namespace zel;

extern "C" {

ZELEXPORT int ZELinitEnvironment(zelenv** env) {
    auto* e = static_cast<zelenv*>(mallocate(sizeof(zelenv)));
    *env = e;
    if (e == nullptr) return ZEL_ENV_NOMEM;
    // No decode exit is set here; decexit stays as mallocate left it until ZELsetUsrDec stores
    // one.
    e->encexit = defaultEncodeExit;
    e->writeexit = defaultWriteExit;
    e->readexit = defaultReadExit;
    return 0;
}

// Releases the environment record and the structures on its free node list.
// Modules still in the list are not touched: they may be the application's.
ZELEXPORT int ZELfreeEnvironment(zelenv* env) {
    if (env == nullptr) return 0;
    zelstruct* z = env->freelist;
    while (z != nullptr) {
        // Read before the free, since the link lies inside the structure being released.
        zelstruct* next = z->next;
        std::free(z);
        z = next;
    }
    std::free(env);
    return 0;
}

ZELEXPORT int ZELaddmodule(moddef* module, moddef** head) {
    if (head == nullptr) return ZEL_LOAD_BADMODULE;
    // Checked before linking, so a refused module leaves the list as it was. The module is not
    // registered as loaded, so unloading it later only unlinks it.
    int rc = checkModule(module, SIZE_MAX);
    if (rc != 0) return rc;
    return addChecked(module, head);
}

ZELEXPORT moddef* ZELfindmodule(const char* name, moddef** head) {
    if (name == nullptr || head == nullptr) return nullptr;
    for (moddef* m = *head; m != nullptr; m = m->next)
        if (std::strcmp(m->modname, name) == 0) return m;
    return nullptr;
}

ZELEXPORT int ZELfirstmodule(moddef** module, char** name, moddef** head) {
    moddef* first = head != nullptr ? *head : nullptr;
    // Both outputs are written for an empty list too, as null, so the caller never reads stale
    // values.
    if (module != nullptr) *module = first;
    if (name != nullptr) *name = first != nullptr ? first->modname : nullptr;
    return first != nullptr ? 0 : ZEL_FIRST_EMPTY;
}

ZELEXPORT int ZELunloadmodule(moddef* module, moddef** head) {
    if (module == nullptr) return 0;
    if (head == nullptr) return ZEL_UNLOAD_NOT_LISTED;
    // Unlink.
    bool found = false;
    // Walks the links rather than the modules, so the head is removed in the same way as any later
    // entry.
    for (moddef** link = head; *link != nullptr; link = &(*link)->next) {
        if (*link == module) {
            *link = module->next;
            found = true;
            break;
        }
    }
    // Clear the imports that designate it and count the sharers of its
    // symbol table.
    int sharers = 0;
    // The module is already unlinked here, so it does not count itself as a sharer. The walk also
    // clears imports when the module was not found in the list.
    for (moddef* m = *head; m != nullptr; m = m->next) {
        if (m->symtbl == module->symtbl) ++sharers;
        for (int i = 0; i < m->numimps; ++i) {
            if (m->imports[i].module == module) {
                m->imports[i].module = nullptr;
                m->imports[i].offset = 0;
            }
        }
    }
    if (!found) return ZEL_UNLOAD_NOT_LISTED;
    module->next = nullptr;
    if (unregisterLoaded(module)) {
        // With two modules on one symbol table, unloading the first counts one sharer and keeps
        // the table; unloading the second counts none and frees it.
        if (sharers == 0) std::free(module->symtbl);
        std::free(module->metatbl);
        std::free(module->typeidx);
        std::free(module->imports);
        std::free(module->exports);
        // Freed last, because the pointers to its parts are read from it.
        std::free(module);
    }
    return 0;
}

ZELEXPORT int ZELresolveimports(moddef* module, moddef** head) {
    if (module == nullptr || head == nullptr) return ZEL_RESOLVE_UNRESOLVED;
    ResolveCache cache(head);
    return resolveWith(module, cache);
}

ZELEXPORT int ZELresolveallimports(moddef** head) {
    if (head == nullptr) return 0;
    // One cache serves the whole list, so a module that supplies many others has its exports
    // indexed once.
    ResolveCache cache(head);
    int lowest = 0;
    for (moddef* m = *head; m != nullptr; m = m->next) {
        int rc = resolveWith(m, cache);
        if (rc < lowest) lowest = rc;
    }
    return lowest;
}

// Only reports what the last resolution left behind and resolves nothing itself. A null head gives
// just the two totals, both 0.
ZELEXPORT int ZELPrintUnresolvedImports(FILE* stream, moddef** head) {
    if (stream == nullptr) return ZEL_REPORT_NULL;
    int total = 0;
    int unresolved = 0;
    for (moddef* m = head != nullptr ? *head : nullptr; m != nullptr; m = m->next) {
        writeReportHeader(stream);
        std::fprintf(stream, "Checking module: %s... ", m->modname);
        int count = 0;
        for (int i = 0; i < m->numimps; ++i) {
            const berimp& imp = m->imports[i];
            if (imp.module != nullptr) continue;
            std::fprintf(stream, "\n--->%s.%s", nameAt(m, imp.modname), nameAt(m, imp.symname));
            ++count;
        }
        if (count != 0)
            std::fprintf(stream, "\n    %i unresolved references found\n\n", count);
        else
            std::fputs("\t ok\n", stream);
        total += m->numimps;
        unresolved += count;
    }
    std::fprintf(stream, "\n%i total imported symbols\n", total);
    std::fprintf(stream, "%i unresolved imported symbols\n", unresolved);
    return 0;
}

ZELEXPORT zelencexit ZELsetUsrEnc(zelencexit fn, zelenv* env) {
    if (env != nullptr) env->encexit = fn;
    return fn;
}

// Returns fn even when env is null and nothing was stored, as the other setters here do.
ZELEXPORT zeldecexit ZELsetUsrDec(zeldecexit fn, zelenv* env) {
    if (env != nullptr) env->decexit = fn;
    return fn;
}

ZELEXPORT zelwriteexit ZELsetUsrWrite(zelwriteexit fn, zelenv* env) {
    if (env != nullptr) env->writeexit = fn;
    return fn;
}

ZELEXPORT zelreadexit ZELsetUsrRead(zelreadexit fn, zelenv* env) {
    if (env != nullptr) env->readexit = fn;
    return fn;
}

}  // extern "C"
