// Helpers of the BER tests: an environment that cleans up after itself,
// memory read and write exits, and the independent structure oracle
// (openssl asn1parse) with the expected structure of a tree.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/tests/exit_env.h"
#include "zeled.h"

namespace zeltest {

// Memory source for the read exit; hands out at most `chunk` octets a call.
struct Source {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    size_t chunk = SIZE_MAX;
    int calls = 0;
};

inline int readExit(unsigned char* buf, unsigned int max, void* ud) {
    auto* s = static_cast<Source*>(ud);
    ++s->calls;
    size_t n = s->size - s->pos;
    if (n > max) n = max;
    if (n > s->chunk) n = s->chunk;
    if (n > 0) std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// Memory sink for the write exit; `failAt` > 0 makes call number failAt
// write one octet less than asked.
struct Sink {
    std::vector<unsigned char> out;
    int calls = 0;
    int failAt = 0;
};

inline int writeExit(unsigned char* buf, unsigned int len, void* ud) {
    auto* s = static_cast<Sink*>(ud);
    ++s->calls;
    unsigned int n = (s->failAt == s->calls && len > 0) ? len - 1 : len;
    s->out.insert(s->out.end(), buf, buf + n);
    return static_cast<int>(n);
}

// An environment with the memory exits above (see exit_env.h).
using Env = zeltest_env::ExitEnv<readExit, writeExit>;

// Encodes `tree` through the write exit; returns the octets (empty on failure,
// with the result in *rc).
inline std::vector<unsigned char> encodeTree(zelenv* env, zelstruct* tree, bool indefinite, int* rc = nullptr,
                                             unsigned bufsize = 4096) {
    Sink sink;
    unsigned char* kept = nullptr;
    unsigned int count = 0;
    zelstruct* t = tree;
    int r = ZELencber(&t, bufsize, &kept, &count, indefinite ? 1 : 0, env, &sink);
    std::free(kept);
    if (rc != nullptr) *rc = r;
    if (r != 0) return {};
    return sink.out;
}

// Decodes a stream; the caller releases the tree. In place, the stream
// buffer is returned in *buffer for the caller to release after the tree.
inline int decodeStream(zelenv* env, const std::vector<unsigned char>& bytes, bool inPlace, zelstruct** tree,
                        unsigned char** buffer, unsigned bufsize = 4096, size_t chunk = SIZE_MAX,
                        unsigned int* consumed = nullptr) {
    Source src{bytes.data(), bytes.size(), 0, chunk};
    unsigned char flag = inPlace ? 1 : 0;
    unsigned char* io = &flag;
    unsigned int count = 0;
    int rc = ZELdecber(tree, bufsize, &count, &io, env, &src);
    if (consumed != nullptr) *consumed = count;
    if (io == &flag) io = nullptr;
    if (buffer != nullptr) *buffer = io;
    else std::free(io);
    return rc;
}

// ---------------------------------------------------------------------------
// Structure oracle
// ---------------------------------------------------------------------------

// One element of a BER stream: where it starts, its depth, header octets,
// contents length (-1 indefinite), form and tag.
struct Element {
    long offset, depth, header, length;
    bool constructed;
    std::string tag;
    bool operator==(const Element&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Element& e) {
    return os << e.offset << ":d=" << e.depth << " hl=" << e.header << " l=" << e.length
              << (e.constructed ? " cons " : " prim ") << e.tag;
}

// The tag as openssl asn1parse names it.
inline std::string tagName(int cls, long num) {
    static const char* const kUniversal[31] = {
        "EOC", "BOOLEAN", "INTEGER", "BIT STRING", "OCTET STRING", "NULL", "OBJECT", "OBJECT DESCRIPTOR",
        "EXTERNAL", "REAL", "ENUMERATED", nullptr, "UTF8STRING", nullptr, nullptr, nullptr, "SEQUENCE", "SET",
        "NUMERICSTRING", "PRINTABLESTRING", "T61STRING", "VIDEOTEXSTRING", "IA5STRING", "UTCTIME",
        "GENERALIZEDTIME", "GRAPHICSTRING", "VISIBLESTRING", "GENERALSTRING", "UNIVERSALSTRING", nullptr,
        "BMPSTRING"};
    switch (cls) {
        case 0: return "cont [ " + std::to_string(num) + " ]";
        case 2: return "appl [ " + std::to_string(num) + " ]";
        case 3: return "priv [ " + std::to_string(num) + " ]";
        default:
            if (num >= 0 && num <= 30 && kUniversal[num] != nullptr) return kUniversal[num];
            return "<ASN1 " + std::to_string(num) + ">";
    }
}

// The elements that openssl asn1parse finds in `bytes` (end-of-contents
// markers left out). *ok is false when it reported an error.
inline std::vector<Element> oracleParse(const std::vector<unsigned char>& bytes, bool* ok) {
    char path[] = "/tmp/zelber-oracle-XXXXXX";
    int fd = mkstemp(path);
    std::vector<Element> out;
    *ok = false;
    if (fd < 0) return out;
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        unlink(path);
        return out;
    }
    close(fd);
    std::string cmd = std::string("openssl asn1parse -inform DER -i -in ") + path + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    if (p != nullptr) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        int status = pclose(p);
        *ok = status == 0;
    }
    unlink(path);
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        long offset = 0, depth = 0, header = 0;
        char len[16] = {0}, form[8] = {0};
        int used = 0;
        if (std::sscanf(l.c_str(), " %ld:d=%ld hl=%ld l=%15s %7s%n", &offset, &depth, &header, len, form, &used) != 5 ||
            (std::strcmp(form, "cons:") != 0 && std::strcmp(form, "prim:") != 0)) {
            *ok = false;  // an error message
            continue;
        }
        std::string rest = l.substr(static_cast<size_t>(used));
        rest = rest.substr(0, rest.find(':'));
        while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
        while (!rest.empty() && rest.back() == ' ') rest.pop_back();
        Element e{offset, depth, header, std::strcmp(len, "inf") == 0 ? -1 : std::atol(len), form[0] == 'c', rest};
        const std::string dump = "[HEX DUMP]";
        if (e.tag.size() >= dump.size() && e.tag.compare(e.tag.size() - dump.size(), dump.size(), dump) == 0) {
            e.tag.erase(e.tag.size() - dump.size());
            while (!e.tag.empty() && e.tag.back() == ' ') e.tag.pop_back();
        }
        if (e.tag == "EOC" && !e.constructed && e.length == 0) continue;
        out.push_back(e);
    }
    return out;
}

inline long idOctets(long num) {
    if (static_cast<unsigned long>(num) < 31) return 1;
    long n = 1;
    for (unsigned long v = static_cast<unsigned long>(num); v != 0; v >>= 7) ++n;
    return n;
}
inline long lengthOctets(long len) {
    if (len < 128) return 1;
    long n = 1;
    for (unsigned long v = static_cast<unsigned long>(len); v != 0; v >>= 8) ++n;
    return n;
}

// The elements a stream written from `tree` must hold; returns the total
// length of the structure and its siblings' part.
inline long expectedElements(const zelstruct* z, long offset, long depth, bool indefinite, std::vector<Element>& out) {
    bool indef = indefinite && z->form == 1;
    long hl = idOctets(z->tagnum) + (indef ? 1 : lengthOctets(z->loc));
    out.push_back({offset, depth, hl, indef ? -1 : z->loc, z->form == 1, tagName(z->tagclass, z->tagnum)});
    long body = 0;
    if (z->form == 1) {
        for (const zelstruct* c = z->child; c != nullptr; c = c->next)
            body += expectedElements(c, offset + hl + body, depth + 1, indefinite, out);
        if (indef) body += 2;
    } else {
        body = z->loc;
    }
    return hl + body;
}

inline std::vector<Element> expectedElements(const zelstruct* tree, bool indefinite) {
    std::vector<Element> out;
    expectedElements(tree, 0, 0, indefinite, out);
    return out;
}

}  // namespace zeltest
