// Writes the binary seeds of the stream and test-tool fuzz targets, each
// with the selector and flag octets the targets expect:
//   testinput/  every examples/*.tti for the type its first line names
//   ber/, zeld/ the stream of every example type, from a contents array
//               filled by the test-tool reader (*.tti) or by the filler of
//               the ZELD tests (every other type), plus a few installed
//               certificates for the certificate type
//
//   zel_fuzz_make_seeds <examples dir> <seed dir>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "certs.h"
#include "fuzz_support.h"
#include "testinput.h"
#include "zeld_support.h"

using namespace zelfuzz;
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

std::string outDir;
int written = 0;

void writeSeed(const std::string& target, const std::string& name, int selector, unsigned char flags,
               const Bytes& payload) {
    Bytes bytes{static_cast<unsigned char>(selector & 0xFF), static_cast<unsigned char>(selector >> 8), flags};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    std::string path = outDir + "/" + target + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    ++written;
}

std::string safeName(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// Encodes the type from a filled contents array and writes the stream seeds
// (BER: definite lengths; ZELD: both segment modes).
void writeStreams(const TypeRef& t, contentsitem* contents, const std::string& name) {
    const bool zeld = kSchemaFiles[t.schema].zeld;
    const Schemas& s = Schemas::get();
    unsigned short off = t.offset;
    zelstruct* tree = nullptr;
    if (ZELencode(t.module, &off, contents, &tree, zeld ? 1 : 0, t.env, nullptr) == 0 && tree != nullptr) {
        int selector = Schemas::find(s.types(zeld), t.schema, t.module, t.name);
        for (unsigned char segmode : {0, 1}) {
            if (!zeld && segmode == 1) break;
            Sink sink;
            unsigned int count = 0;
            zelstruct* at = tree;
            int rc;
            if (zeld) {
                rc = ZELenczeld(&at, kZeldEncodeBuffer, &count, segmode, t.env, &sink);
            } else {
                unsigned char* kept = nullptr;
                rc = ZELencber(&at, kBerEncodeBuffer, &kept, &count, 0, t.env, &sink);
                std::free(kept);
            }
            if (rc == 0 && !sink.out.empty())
                writeSeed(zeld ? "zeld" : "ber", name + (segmode ? "_seg" : ""), selector,
                          static_cast<unsigned char>(segmode ? 4 : 0), sink.out);
        }
    }
    ZELfreezel(tree, t.env);
}

void fromTestInputs(const std::string& examples) {
    const Schemas& s = Schemas::get();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(examples))
        if (e.path().extension() == ".tti") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::string base = p.stem().string();
        int schema = -1;
        for (size_t i = 0; i < std::size(kSchemaFiles); ++i)
            if (base == kSchemaFiles[i].name) schema = static_cast<int>(i);
        std::ifstream in(p);
        std::string first;
        std::getline(in, first);
        const std::string key = "* zelttool type: ";
        if (schema < 0 || first.rfind(key, 0) != 0) continue;
        std::string typeName = first.substr(key.size());
        // The tool fills the array of the first module of the list.
        moddef* module = s.env(schema)->modules;
        int index = Schemas::find(s.all(), schema, module, typeName);
        if (index < 0) continue;
        const TypeRef& t = s.all()[static_cast<size_t>(index)];
        std::ifstream whole(p, std::ios::binary);
        std::stringstream text;
        text << whole.rdbuf();
        std::string body = text.str();
        writeSeed("testinput", base, index, 0, Bytes(body.begin(), body.end()));

        contentsitem* contents = nullptr;
        if (ZELallocateContentsArray(module, &contents) != 0) continue;
        {
            zelttool::ContentPool pool;
            if (zelttool::readTestInput(p.c_str(), contents, module, pool) == zelttool::kInputOk)
                writeStreams(t, contents, "tti_" + safeName(base));
            ZELfreeContentsArray(module, contents);
        }
    }
}

void fromFiller() {
    for (const TypeRef& t : Schemas::get().all()) {
        contentsitem* contents = nullptr;
        if (ZELallocateContentsArray(t.module, &contents) != 0) continue;
        {
            zeldtest::Filler filler(t.module, contents, {});
            filler.fill(t.offset);
            writeStreams(t, contents, std::string(kSchemaFiles[t.schema].name) + "_" + safeName(t.name));
        }
        ZELfreeContentsArray(t.module, contents);
    }
}

void fromCertificates() {
    const Schemas& s = Schemas::get();
    int index = -1;
    for (size_t i = 0; i < s.types(false).size() && index < 0; ++i)
        if (s.types(false)[i].name == "Certificate") index = static_cast<int>(i);
    if (index < 0) return;
    std::vector<zeltest::Cert> certs = zeltest::loadCerts();
    for (size_t i = 0; i < certs.size() && i < 4; ++i)
        writeSeed("ber", "cert_" + safeName(certs[i].name), index, 0, certs[i].der);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zel_fuzz_make_seeds <examples dir> <seed dir>\n", stderr);
        return 2;
    }
    outDir = argv[2];
    // The reader reports on standard output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    fromTestInputs(argv[1]);
    fromFiller();
    fromCertificates();
    std::fprintf(stderr, "%d seeds written\n", written);
    return written > 0 ? 0 : 1;
}
