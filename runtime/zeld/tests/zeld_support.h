// Helpers of the ZELD stream tests: an environment with memory exits, the
// encode and decode calls on memory streams, a contents-array filler for the
// compiled example schemas, and a structural comparison of two trees.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/metatable.h"
#include "runtime/tests/exit_env.h"
#include "zeled.h"

namespace zeldtest {

namespace meta = zel::meta;
using Bytes = std::vector<unsigned char>;

// Memory source for the read exit; hands out at most `chunk` octets a call
// and counts the octets handed out.
struct Source {
    Bytes data;
    size_t pos = 0;
    size_t chunk = SIZE_MAX;
    int calls = 0;
};

inline int readExit(unsigned char* buf, unsigned int max, void* ud) {
    auto* s = static_cast<Source*>(ud);
    ++s->calls;
    size_t n = s->data.size() - s->pos;
    if (n > max) n = max;
    if (n > s->chunk) n = s->chunk;
    if (n > 0) std::memcpy(buf, s->data.data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// Memory sink for the write exit; remembers the size of every call, and call
// number `failAt` writes one octet less than asked.
struct Sink {
    Bytes out;
    std::vector<unsigned> calls;
    int failAt = 0;
};

inline int writeExit(unsigned char* buf, unsigned int len, void* ud) {
    auto* s = static_cast<Sink*>(ud);
    s->calls.push_back(len);
    unsigned n = static_cast<int>(s->calls.size()) == s->failAt && len > 0 ? len - 1 : len;
    s->out.insert(s->out.end(), buf, buf + n);
    return static_cast<int>(n);
}

// An environment with the memory exits above (see exit_env.h).
using Env = zeltest_env::ExitEnv<readExit, writeExit>;

// Releases a tree at the end of a scope.
struct Freer {
    zelenv* env;
    zelstruct* tree;
    ~Freer() { ZELfreezel(tree, env); }
};

// A structure made for a test tree (no tag record), owned contents copied
// from `contents`.
inline zelstruct* node(zelenv* env, uint8_t cls, int tagnum, const Bytes& contents, int idlen, int log,
                       int basetype = meta::BT_OCTET_STRING) {
    zelstruct* z = nullptr;
    unsigned char* block = nullptr;
    if (!contents.empty()) {
        block = static_cast<unsigned char*>(mallocate(contents.size()));
        std::memcpy(block, contents.data(), contents.size());
    }
    ZELnewzel(&z, nullptr, nullptr, nullptr, cls, tagnum, 0, block, static_cast<int>(contents.size()), 1, nullptr,
              env);
    z->idlen = idlen;
    z->log = log;
    z->basetype = basetype;
    return z;
}

// A constructed structure over `kids` (loc = the sum of their logs).
inline zelstruct* parent(zelenv* env, uint8_t cls, int tagnum, std::vector<zelstruct*> kids, int idlen,
                         int prefix) {
    zelstruct* z = nullptr;
    ZELnewzel(&z, nullptr, nullptr, nullptr, cls, tagnum, 1, nullptr, 0, 1, nullptr, env);
    zelstruct* tail = nullptr;
    int loc = 0;
    for (zelstruct* k : kids) {
        k->parent = z;
        if (tail == nullptr) z->child = k;
        else tail->next = k;
        tail = k;
        loc += k->log;
    }
    z->loc = loc;
    z->log = loc + prefix;
    z->idlen = idlen;
    z->basetype = meta::BT_SEQUENCE;
    return z;
}

inline Bytes filled(size_t n, unsigned char first = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(first + i);
    return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes `tree` as a ZELD stream; the result code goes to *rc.
inline Bytes encode(zelenv* env, zelstruct* tree, int* rc, unsigned bufsize = 512, unsigned char segmode = 0,
                    Sink* sinkOut = nullptr, zelstruct** failed = nullptr) {
    Sink local;
    Sink& sink = sinkOut != nullptr ? *sinkOut : local;
    zelstruct* t = tree;
    unsigned count = 0;
    *rc = ZELenczeld(&t, bufsize, &count, segmode, env, &sink);
    if (failed != nullptr) *failed = t;
    if (*rc == 0 && count != sink.out.size()) *rc = 99;  // the count must tell the octets written
    return sink.out;
}

struct Decoded {
    int rc = 0;
    zelstruct* tree = nullptr;
    unsigned count = 0;
    unsigned short offset = 0;  // typeindex after the call
    Bytes error;                // the error value's octets
    bool errorSet = false;
};

// Decodes one value of the type at `offset` from `stream`.
inline Decoded decode(zelenv* env, moddef* mod, unsigned short offset, const Bytes& stream, unsigned bufsize = 300,
                      size_t chunk = SIZE_MAX, zelstruct** treearray = nullptr, void* exituser = nullptr) {
    Source src;
    src.data = stream;
    src.chunk = chunk;
    Decoded d;
    d.offset = offset;
    zelerrorvalue ev{nullptr, -1};
    d.rc = ZELdeczeld(&d.tree, bufsize, &d.count, mod, &d.offset, treearray, &ev, env, exituser, &src);
    if (ev.length >= 0) {
        d.errorSet = true;
        if (ev.value != nullptr) d.error.assign(ev.value, ev.value + ev.length);
    }
    return d;
}

// The contents octets of a structure, segments concatenated.
inline Bytes valueOf(const zelstruct* z) {
    Bytes v;
    if (z->contents != nullptr) v.assign(z->contents, z->contents + (z->loc > 0 ? z->loc : 0));
    for (const zelsegment* s = z->segments; s != nullptr; s = s->segnext) v.insert(v.end(), s->segdata, s->segdata + s->seglen);
    return v;
}

// Structural difference between two trees ("" when they agree): classes,
// identifiers (bit 8 of a ZELSEGISS identifier's third octet aside), forms,
// lengths, values and shape.
inline std::string treeDiff(const zelstruct* a, const zelstruct* b, const std::string& path = "root") {
    std::ostringstream o;
    for (int i = 0; a != nullptr || b != nullptr; ++i, a = a->next, b = b->next) {
        std::string here = path + "/" + std::to_string(i);
        if (a == nullptr || b == nullptr) return here + ": one tree has fewer structures";
        int ta = a->tagnum, tb = b->tagnum;
        if (a->tagclass == meta::CLASS_ZELSEGISS) {
            ta &= ~0x80;
            tb &= ~0x80;
        }
        if (a->tagclass != b->tagclass || ta != tb || a->form != b->form || a->loc != b->loc || a->log != b->log ||
            valueOf(a) != valueOf(b)) {
            o << here << " (" << (a->typname ? a->typname : "?") << "): class " << int(a->tagclass) << "/"
              << int(b->tagclass) << " tag " << a->tagnum << "/" << b->tagnum << " form " << int(a->form) << "/"
              << int(b->form) << " loc " << a->loc << "/" << b->loc << " log " << a->log << "/" << b->log;
            return o.str();
        }
        std::string d = treeDiff(a->child, b->child, here);
        if (!d.empty()) return d;
    }
    return "";
}

// Fills a contents array with a value for every element of a type: strings
// sized to their tags (fixed lengths exactly, segmented ones over several
// segments), two occurrences per SEQUENCE OF, the first alternative of each
// CHOICE. Components named in `skip` are left absent.
class Filler {
 public:
    Filler(moddef* mod, contentsitem* contents, std::set<std::string> skip, int stringLength = 5,
           int segmentedLength = 150)
        : mod_(mod), contents_(contents), skip_(std::move(skip)), stringLength_(stringLength),
          segmentedLength_(segmentedLength) {}
    ~Filler() {
        for (unsigned char* b : blocks_) std::free(b);
    }
    void fill(uint16_t off) { walk(off, nullptr, 0); }

 private:
    const unsigned char* rec(uint16_t off) const { return mod_->metatbl + off; }
    std::string nameOf(uint16_t off) const { return mod_->symtbl + meta::get16(rec(off), 2); }

    void set(uint16_t off, const Bytes& v) {
        unsigned char* b = static_cast<unsigned char*>(std::malloc(v.size() + 1));
        std::memcpy(b, v.data(), v.size());
        blocks_.push_back(b);
        contents_[off].content = b;
        contents_[off].contlength = static_cast<int>(v.size());
        contents_[off].owned = 0;
    }
    void marker(uint16_t off, int count = -1) {
        static unsigned char present = 1;
        contents_[off].content = &present;
        contents_[off].contlength = count;
    }

    void walk(uint16_t off, const unsigned char* tag, int depth) {
        if (depth > 40) return;
        const unsigned char* r = rec(off);
        const int cls = tag != nullptr ? static_cast<int>(tag[4]) : static_cast<int>(meta::CLASS_UNIVERSAL);
        const int V = tag != nullptr ? meta::get32(tag, 8) : -1;
        switch (r[0]) {
            case meta::TYPE_HEAD: walk(off + 4, tag, depth + 1); break;
            case meta::IMPLICIT_TAG: walk(off + 24, tag != nullptr ? tag : r, depth + 1); break;
            case meta::LOCAL_REFERENCE: walk(meta::get16(r, 4), tag, depth + 1); break;
            case meta::INTEGER:
            case meta::ENUMERATED: {
                int n = cls == meta::CLASS_ZELFLEN ? V : 2;
                Bytes v(static_cast<size_t>(n), 0);
                if (n > 0) v[static_cast<size_t>(n - 1)] = static_cast<unsigned char>(1 + off % 100);
                set(off, v);
                break;
            }
            case meta::BOOLEAN: set(off, {0xFF}); break;
            case meta::NULL_TYPE: marker(off, 0); break;
            case meta::OCTET_STRING:
            case meta::CharacterString: {
                int n = stringLength_;
                if (cls == meta::CLASS_ZELFLEN) n = V;
                if (cls == meta::CLASS_ZELSEGLL || cls == meta::CLASS_ZELSEGISS) n = segmentedLength_;
                set(off, filled(static_cast<size_t>(n), static_cast<unsigned char>('A' + off % 26)));
                break;
            }
            case meta::SEQUENCE:
            case meta::SET: {
                marker(off);
                uint16_t c = off + 8;
                while (rec(c)[0] != meta::SEQUENCE_END) {
                    const unsigned char* comp = rec(c);
                    uint16_t first = comp[0] == meta::DEFAULT_COMPONENT ? c + 6 : c + 4;
                    uint16_t end = meta::get16(comp, comp[0] == meta::DEFAULT_COMPONENT ? 4 : 2);
                    if (!skip_.count(nameOf(first))) walk(first, nullptr, depth + 1);
                    c = end;
                }
                break;
            }
            case meta::SEQUENCE_OF:
            case meta::SET_OF: {
                marker(off, 2);
                uint16_t first = off + 6;
                if (rec(first)[0] == meta::SIZE_CONSTRAINT) first = meta::get16(rec(first), 2);
                walk(first, nullptr, depth + 1);
                break;
            }
            case meta::CHOICE:
                walk(off + 6 + 4, nullptr, depth + 1);
                break;
            default: break;
        }
    }

    moddef* mod_;
    contentsitem* contents_;
    std::set<std::string> skip_;
    int stringLength_;
    int segmentedLength_;
    std::vector<unsigned char*> blocks_;
};

}  // namespace zeldtest
