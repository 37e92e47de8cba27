// Pieces shared by the fuzz targets and the seed maker: the example schemas
// compiled at build time, the list of their types that an input's selector
// picks from, memory read and write exits, and an in-memory file with a path
// for the readers that open files by name.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/metatable.h"
#include "common/records.h"
#include "fuzz_streams.h"
#include "tools/ttool/callargs.h"
#include "zeled.h"

namespace zelfuzz {

// Input layout of the stream targets (BER, ZELD) and the test-tool target:
// two selector octets (little-endian; the type is selector % number of
// types), one flag octet, then the payload.
constexpr size_t kPrefix = 3;

// The trace printer's arguments are zelttool's (zelttool::kTraceBuffer,
// kTraceWidth); the targets' own encoders write through these buffers.
using zelttool::kTraceBuffer;
using zelttool::kTraceWidth;
constexpr unsigned kBerEncodeBuffer = 4096;
constexpr unsigned kZeldEncodeBuffer = 512;

// Memory source for the read exit; hands out at most `chunk` octets a call.
struct Source {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    size_t chunk = SIZE_MAX;
    bool failAtEnd = false;  // at the end, fail (-1) instead of answering 0
};

inline int readExit(unsigned char* buf, unsigned int max, void* userdata) {
    auto* s = static_cast<Source*>(userdata);
    if (s == nullptr) return 0;
    if (s->failAtEnd && s->pos == s->size) return -1;
    size_t n = s->size - s->pos;
    if (n > max) n = max;
    if (n > s->chunk) n = s->chunk;
    if (n > 0) std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// Decode exit that accepts `remaining` values and fails on the next one
// (a negative count accepts all); its user data is an int counter.
inline int decodeExit(unsigned short, zelstruct*, unsigned char*, int, void* userdata) {
    auto* remaining = static_cast<int*>(userdata);
    if (remaining == nullptr || *remaining < 0) return 0;
    return (*remaining)-- == 0 ? 1 : 0;
}

// Memory sink for the write exit.
struct Sink {
    std::vector<unsigned char> out;
};

inline int writeExit(unsigned char* buf, unsigned int length, void* userdata) {
    auto* s = static_cast<Sink*>(userdata);
    if (s == nullptr) return static_cast<int>(length);
    s->out.insert(s->out.end(), buf, buf + length);
    return static_cast<int>(length);
}

struct SchemaFile {
    const char* name;  // examples/<name>.asn, compiled into <name>.dat
    bool zeld;         // compiled with /ZELD
};
inline constexpr SchemaFile kSchemaFiles[] = {
    {"x509-certificates", false}, {"all-constructs", false},       {"kerberos-tickets", false},
    {"snmp-smi-and-messages", false}, {"zeld-payment-records", true}, {"record-layout-zeld", true},
};

// One type of a loaded schema.
struct TypeRef {
    int schema;          // index into kSchemaFiles
    zelenv* env;         // environment holding the schema's modules
    moddef* module;      // module defining the type
    unsigned short offset;
    std::string name;
};

inline std::string schemaPath(const char* name, const char* ext) {
    return std::string(ZEL_FUZZ_SCHEMA_DIR) + "/" + name + ext;
}

// Every schema loaded once per process, each into its own environment with
// its imports resolved. A schema that does not load is a build fault, not an
// input's: the process stops with a message.
class Schemas {
 public:
    static const Schemas& get() {
        static const Schemas all;
        return all;
    }
    // The types of the BER schemas (zeld false) or of the ZELD schemas, in
    // schema order, module-list order, then index order.
    const std::vector<TypeRef>& types(bool zeld) const { return zeld ? zeld_ : ber_; }
    // All types of both kinds, BER schemas first.
    const std::vector<TypeRef>& all() const { return all_; }

    // The position of a type in `list`, -1 when absent.
    static int find(const std::vector<TypeRef>& list, int schema, const moddef* module, const std::string& name) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].schema == schema && list[i].module == module && list[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    zelenv* env(int schema) const { return envs_[static_cast<size_t>(schema)]; }

    ~Schemas() {
        for (zelenv* env : envs_) {
            while (env->modules != nullptr) ZELunloadmodule(env->modules, &env->modules);
            ZELfreeEnvironment(env);
        }
    }
    Schemas(const Schemas&) = delete;
    Schemas& operator=(const Schemas&) = delete;

 private:
    Schemas() {
        int n = 0;
        for (const SchemaFile& f : kSchemaFiles) {
            zelenv* env = nullptr;
            std::string path = schemaPath(f.name, ".dat");
            if (ZELinitEnvironment(&env) != 0 || ZELreaddatfile(path.c_str(), &env->modules) != 0 ||
                ZELresolveallimports(&env->modules) != 0) {
                std::fprintf(stderr, "fuzz: cannot load %s\n", path.c_str());
                std::exit(2);
            }
            ZELsetUsrRead(readExit, env);
            ZELsetUsrWrite(writeExit, env);
            envs_.push_back(env);
            for (moddef* m = env->modules; m != nullptr; m = m->next) {
                for (int i = 0; i < m->numtypes; ++i) {
                    unsigned short off = m->typeidx[i];
                    if (off >= m->tblsize || m->metatbl[off] != zel::meta::TYPE_HEAD) continue;
                    std::string name = m->symtbl + zel::meta::head::name(m->metatbl + off);
                    TypeRef t{n, env, m, off, name};
                    (f.zeld ? zeld_ : ber_).push_back(t);
                }
            }
            ++n;
        }
        all_ = ber_;
        all_.insert(all_.end(), zeld_.begin(), zeld_.end());
    }

    std::vector<zelenv*> envs_;
    std::vector<TypeRef> ber_, zeld_, all_;
};

inline const TypeRef& pick(const std::vector<TypeRef>& list, const uint8_t* data) {
    return list[(static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % list.size()];
}

// The input of a stream target taken apart: the type its selector picks
// among the BER types (zeld false) or the ZELD types, the flag octet, the
// stream, and the stream buffer: `minBuffer` when flag bit 0 is set, else
// `minBuffer` more than the stream.
struct StreamInput {
    const TypeRef* type;
    uint8_t flags;
    const uint8_t* data;
    size_t size;
    unsigned bufsize;
};

// False for an input shorter than the prefix or longer than 1 MiB.
inline bool streamInput(const uint8_t* data, size_t size, bool zeld, unsigned minBuffer, StreamInput& in) {
    const Schemas& schemas = Schemas::get();
    if (size < kPrefix || size > (1u << 20)) return false;
    in.type = &pick(schemas.types(zeld), data);
    in.flags = data[2];
    in.data = data + kPrefix;
    in.size = size - kPrefix;
    in.bufsize = (in.flags & 1) ? minBuffer : static_cast<unsigned>(in.size) + minBuffer;
    return true;
}

// An anonymous in-memory file reachable by a path, rewritten per input.
class MemFile {
 public:
    MemFile() {
        fd_ = memfd_create("zelfuzz", 0);
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::exit(2);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemFile() { close(fd_); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    // Replaces the contents; returns the path to open.
    const char* set(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0) std::exit(2);
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::exit(2);
            done += static_cast<size_t>(n);
        }
        return path_.c_str();
    }

 private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace zelfuzz
