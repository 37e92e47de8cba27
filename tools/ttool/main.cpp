// zelttool: round trip of one type through the runtime library. Loads a
// module file, fills a contents array from a TEST TOOL input file, encodes
// it into a ZEL structure tree and a BER or ZELD stream file, decodes the
// stream, writes the decoded tree again into "usrdec1.out" and compares the
// two streams octet by octet. Both trees are traced to the trace file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "banner.h"
#include "callargs.h"
#include "compare.h"
#include "testinput.h"
#include "zeled.h"

namespace {

using namespace zelttool;

constexpr char kTitle[] = "ZELTTOOL ASN.1 Encoder/Decoder Test Tool";
constexpr const char kTraceRule[] = "\n******************************************\n";
constexpr const char kDecodeOutput[] = "usrdec1.out";

// ZELD strings are written in segments.
constexpr unsigned char kSegmented = 1;

// The values are handed unchanged to ZELencode and ZELprintzel, so they must stay the numbers the
// library uses.
enum Encoding : unsigned char { kBer = 0, kZeld = 1 };

// The library calls this with the FILE* that was given to the encoder as its last argument, and
// gets back the number of octets written.
int writeStreamExit(unsigned char* data, unsigned int length, void* stream) {
    return static_cast<int>(std::fwrite(data, 1, length, static_cast<FILE*>(stream)));
}

// Counterpart for the decoders. At the end of the file the count falls below `length`, down to 0.
int readStreamExit(unsigned char* data, unsigned int length, void* stream) {
    return static_cast<int>(std::fread(data, 1, length, static_cast<FILE*>(stream)));
}

// Names in a tree may be null, and printf must not get a null pointer for %s.
const char* text(const char* s) { return s != nullptr ? s : ""; }

void usage() {
    std::fputs("\n Syntax:\n\tZELTTOOL parameters\n", stdout);
    std::fputs("\twhere parameters are in the order:\n", stdout);
    std::fputs("\t1. name of .DAT file\n", stdout);
    std::fputs("\t2. name of .IMP file\n", stdout);
    std::fputs("\t3. name of trace file\n", stdout);
    std::fputs("\t4. name of encoded data stream file\n", stdout);
    std::fputs("\t5. type of encoding (ber or zeld)\n", stdout);
    std::fputs("\t6. name of type to be codified\n", stdout);
    std::fputs("\t7. name of content file\n", stdout);
}

// One run of the tool. Everything it opens or receives is released by the
// destructor, whichever step the run ends at.
class Run {
public:
    // The names are borrowed from argv, which lasts as long as the program. argv[5] is left out
    // because main has already turned it into `encoding`. The caller must have checked that all
    // seven parameters are there.
    Run(char** argv, Encoding encoding)
        : datFile_(argv[1]),
          inputFile_(argv[2]),
          traceName_(argv[3]),
          streamName_(argv[4]),
          typeName_(argv[6]),
          contentName_(argv[7]),
          encoding_(encoding) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run();

    int execute();

private:
    int openFiles();
    int loadModule();
    void encodeContents();
    void trace(const char* title, zelstruct* tree);
    void writeStream(zelstruct* tree, FILE* stream, unsigned char** keep);
    int decodeStream();
    bool reopen(FILE*& file, const char* name, const char* mode);
    void releaseTree(zelstruct*& tree);

    const char* datFile_;
    const char* inputFile_;
    const char* traceName_;
    const char* streamName_;
    const char* typeName_;
    const char* contentName_;
    Encoding encoding_;

    // Null means "not opened" or "already released" for every pointer here. The destructor relies
    // on it, so a step that releases something early must also reset the pointer.
    FILE* trace_ = nullptr;
    FILE* stream_ = nullptr;
    FILE* decodeOut_ = nullptr;
    zelenv* env_ = nullptr;
    moddef* module_ = nullptr;
    unsigned short typeIndex_ = 0;
    contentsitem* contents_ = nullptr;
    // Owns the value blocks that the entries of contents_ point to; the reader marks those entries
    // as not owned.
    ContentPool pool_;
    zelstruct* tree_ = nullptr;
    unsigned char* encodeBuffer_ = nullptr;  // stream buffers handed back by the
    unsigned char* decodeBuffer_ = nullptr;  // BER codec; the trees point into them
    unsigned char* reencodeBuffer_ = nullptr;
};

// The order matters: the tree goes before the buffers it points into, and the contents array goes
// while module_ is still loaded, because freeing it needs the module. The environment comes last
// of the library objects.
Run::~Run() {
    if (env_ != nullptr) ZELfreezel(tree_, env_);
    std::free(encodeBuffer_);
    std::free(decodeBuffer_);
    std::free(reencodeBuffer_);
    if (contents_ != nullptr) ZELfreeContentsArray(module_, contents_);
    pool_.release();
    if (env_ != nullptr) {
        // Unloading changes the list, so the loop asks for the first module again each time until
        // none is left.
        moddef* module = nullptr;
        char* name = nullptr;
        while (ZELfirstmodule(&module, &name, &env_->modules) == 0) ZELunloadmodule(module, &env_->modules);
        ZELfreeEnvironment(env_);
    }
    if (trace_ != nullptr) std::fclose(trace_);
    if (stream_ != nullptr) std::fclose(stream_);
    // The content user exit closes this file itself after its last piece and clears the shared
    // pointer. Asking contentFile() instead of keeping a copy here avoids closing it twice.
    if (contentFile() != nullptr) {
        std::fclose(contentFile());
        setContentFile(nullptr);
    }
    if (decodeOut_ != nullptr) std::fclose(decodeOut_);
}

// Stops at the first file that cannot be opened and leaves those already open to the destructor.
int Run::openFiles() {
    trace_ = std::fopen(traceName_, "w");
    if (trace_ == nullptr) {
        std::fputs("open enc/dec trace file failed\n", stdout);
        return -1;
    }
    stream_ = std::fopen(streamName_, "wb");
    if (stream_ == nullptr) {
        std::fputs("open input/output encoded data stream file failed\n", stdout);
        return -1;
    }
    // The word NULL as the seventh parameter means that there is no content file; the content user
    // exit then reports it as not available if it is called.
    if (std::strcmp(contentName_, "NULL") != 0) {
        FILE* content = std::fopen(contentName_, "rb");
        if (content == nullptr) {
            std::fputs("open content file failed\n", stdout);
            return -1;
        }
        setContentFile(content);
    }
    decodeOut_ = std::fopen(kDecodeOutput, "w");
    if (decodeOut_ == nullptr) {
        std::fputs("open decoding user-exit output file failed\n", stdout);
        return -1;
    }
    return 0;
}

// Each step needs the one before: the environment holds the module list, the type is looked up in
// the loaded module, and the contents array is allocated for that module.
int Run::loadModule() {
    if (ZELinitEnvironment(&env_) != 0) {
        std::fputs("no enough storage for the environment\n", stdout);
        return -1;
    }
    // The loader's code is passed up to become the exit code, of which a parent sees only the low
    // 8 bits: -3 for a file that cannot be opened arrives as 253.
    int rc = ZELreaddatfile(datFile_, &env_->modules);
    if (rc != ZEL_LOAD_OK) {
        std::printf("ZELreaddatfile return code: %i\n", rc);
        return rc;
    }
    rc = ZELresolveallimports(&env_->modules);
    if (rc != 0) {
        std::printf("ZELresolveallimports return code: %i\n", rc);
        ZELPrintUnresolvedImports(stdout, &env_->modules);
        return rc;
    }
    // Must be set before any stream is written or read, since the codecs reach the files through
    // these two exits.
    ZELsetUsrWrite(writeStreamExit, env_);
    ZELsetUsrRead(readStreamExit, env_);
    char* name = nullptr;
    rc = ZELfirstmodule(&module_, &name, &env_->modules);
    if (rc != 0) {
        std::printf("\nZELfirstmodule return code: %i\n", rc);
        return -1;
    }
    rc = ZELfindtype(module_, typeName_, &typeIndex_);
    if (rc != 0) {
        std::printf("\nType not found; rc = %i\n", rc);
        return -1;
    }
    if (ZELallocateContentsArray(module_, &contents_) != 0) {
        std::fputs("no enough storage for contents pointers array\n", stdout);
        return -1;
    }
    return 0;
}

void Run::encodeContents() {
    // Each call gets its own copy of the type index: a failing call leaves
    // the error offset in it.
    unsigned short index = typeIndex_;
    // The return code is only printed. execute() goes by tree_, so a tree left by a failing call
    // is still traced and written.
    int rc = ZELencode(module_, &index, contents_, &tree_, encoding_, env_, nullptr);
    if (rc != 0) {
        std::printf("\nZELencode return code: %i\n", rc);
        std::printf("\nmetatable type index where error occurred: %i\n", index);
    }
}

// The title is written even without a tree, so the trace file shows that the step was reached.
void Run::trace(const char* title, zelstruct* tree) {
    std::fputs(kTraceRule, trace_);
    std::fputs(title, trace_);
    std::fputs(kTraceRule, trace_);
    if (tree != nullptr) ZELprintzel(tree, 0, kTraceBuffer, kTraceWidth, trace_, encoding_);
}

// Writes `tree` to `stream`. A BER buffer handed back by the encoder is kept
// at `keep`: the tree's `encoding` fields point into it.
void Run::writeStream(zelstruct* tree, FILE* stream, unsigned char** keep) {
    // The encoders take the address of a tree pointer. Giving them a copy keeps `tree` at the root
    // for the messages below.
    zelstruct* failed = tree;
    unsigned int length = 0;
    int rc;
    if (encoding_ == kBer) {
        rc = ZELencber(&failed, kStreamBuffer, keep, &length, 0, env_, stream);
        if (rc != 0) std::printf("\nZELencber return code: %i\n", rc);
    } else {
        rc = ZELenczeld(&failed, kStreamBuffer, &length, kSegmented, env_, stream);
        if (rc != 0) std::printf("\nZELenczeld return code: %i\n", rc);
    }
    if (rc != 0) {
        std::printf("module name: %s\n", text(tree->modname));
        std::printf("type name: %s\n", text(tree->typname));
    }
    std::printf("\nnumber of encoded bytes: %lu\n", static_cast<unsigned long>(length));
}

// Closing first pushes buffered output into the file, so that it can be read back. When the open
// fails, `file` is left null and the destructor does not close the old stream a second time.
bool Run::reopen(FILE*& file, const char* name, const char* mode) {
    std::fclose(file);
    file = std::fopen(name, mode);
    if (file == nullptr) {
        std::fputs("\nopen file failed\n", stdout);
        return false;
    }
    return true;
}

// The reset keeps the destructor from freeing the same tree again, and lets the decoder start from
// an empty tree_.
void Run::releaseTree(zelstruct*& tree) {
    ZELfreezel(tree, env_);
    tree = nullptr;
}

// BER takes two calls: ZELdecber builds a tree from the octets alone, then ZELdecode matches it
// with the type. ZELdeczeld gets the module and type index and does its work in one call.
int Run::decodeStream() {
    unsigned int length = 0;
    if (encoding_ == kBer) {
        // The local octet only marks "no buffer". If `buffer` points elsewhere after the call, the
        // decoder has handed back a block that must be freed. It is stored before the return code
        // is tested, so it is released after a failure too.
        unsigned char inPlace = 0;
        unsigned char* buffer = &inPlace;
        int rc = ZELdecber(&tree_, kStreamBuffer, &length, &buffer, env_, stream_);
        if (buffer != &inPlace) decodeBuffer_ = buffer;
        if (rc != 0) {
            std::printf("\nZELdecber return code: %i\n", rc);
            std::printf("\nnumber of decoded bytes: %u\n", length);
            return -1;
        }
        std::printf("\nnumber of decoded bytes: %u\n", length);
        // Copies again, as in encodeContents(): the call may change both, while typeIndex_ and the
        // root in tree_ must stay as they are.
        unsigned short index = typeIndex_;
        zelstruct* matched = tree_;
        rc = ZELdecode(module_, &index, &matched, nullptr, env_, nullptr);
        if (rc != 0) {
            std::printf("\nZELdecode return code: %i\n", rc);
            std::printf("metatable type index where error occurred: %i\n", index);
            std::printf("module name: %s\n", matched != nullptr ? text(matched->modname) : "");
            std::printf("type name: %s\n", matched != nullptr ? text(matched->typname) : "");
        }
        std::fputs("\nZELdecode OK\n", stdout);
        return 0;
    }
    unsigned short index = typeIndex_;
    zelerrorvalue error{};
    int rc = ZELdeczeld(&tree_, kStreamBuffer, &length, module_, &index, nullptr, &error, env_, nullptr, stream_);
    if (rc != 0) {
        std::printf("\nZELdeczeld return code: %i\n", rc);
        std::printf("module name: %s\n", tree_ != nullptr ? text(tree_->modname) : "");
        std::printf("type name: %s\n", tree_ != nullptr ? text(tree_->typname) : "");
    }
    std::printf("\nnumber of decoded bytes: %lu\n", static_cast<unsigned long>(length));
    return 0;
}

// Runs the round trip in two halves that share tree_: contents to tree to stream file, then stream
// file to tree to second file. Everything from the first half is released in between, so the
// decoded tree can come only from the file. An early return is fine at any step, as the destructor
// releases the rest.
int Run::execute() {
    int rc = openFiles();
    if (rc != 0) return rc;
    rc = loadModule();
    if (rc != 0) return rc;
    rc = readTestInput(inputFile_, contents_, module_, pool_);
    if (rc != 0) return rc;
    // Compares the number of structures the counts could ask for with what the size of the input
    // file backs. It has to run before encoding, so that a short file with a huge count does not
    // grow a huge tree.
    rc = checkCounts(inputFile_, module_, typeIndex_, contents_);
    if (rc != 0) return rc;

    encodeContents();
    if (tree_ == nullptr) {
        // Nothing was built: there is no tree to trace, write or compare.
        std::fputs("\nno ZEL structures tree was built\n", stdout);
        return -1;
    }
    std::printf("\nlength of encoded data: %ld\n", static_cast<long>(tree_->loc));
    trace("\n** trace of encoded ZEL structures tree **\n", tree_);
    writeStream(tree_, stream_, &encodeBuffer_);

    // The tree goes first because its `encoding` fields point into the buffer freed next.
    releaseTree(tree_);
    std::free(encodeBuffer_);
    encodeBuffer_ = nullptr;
    ZELfreeContentsArray(module_, contents_);
    contents_ = nullptr;
    pool_.release();
    // The octets just written must reach the file before the decoder reads it, and reading has to
    // start at the first one.
    if (!reopen(stream_, streamName_, "rb")) return -1;

    rc = decodeStream();
    if (rc != 0) return rc;

    trace("\n** trace of decoded ZEL structures tree **\n", tree_);
    // The ZELD branch of decodeStream() returns 0 even when decoding fails, so there may be no
    // tree here. The second file then stays empty.
    if (tree_ != nullptr) writeStream(tree_, decodeOut_, &reencodeBuffer_);

    releaseTree(tree_);
    std::free(decodeBuffer_);
    decodeBuffer_ = nullptr;
    std::free(reencodeBuffer_);
    reencodeBuffer_ = nullptr;
    // Decoding has moved stream_ forward, and decodeOut_ was open for writing only; after this
    // both stand at their first octet, as the comparison needs.
    if (!reopen(stream_, streamName_, "rb") || !reopen(decodeOut_, kDecodeOutput, "r")) return -1;

    compareStreams(stream_, decodeOut_, stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer alone, without the banner.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        // Only the two options get here, and the character after the dashes tells them apart: 'h'
        // for help, 'v' for version.
        if (argv[1][2] == 'h')
            usage();
        else
            zeltools::printTitle(kTitle);
        return 0;
    }
    zeltools::printBanner(kTitle, "ZELTTOOL");

    // No parameter, "?" first, or fewer than the seven parameters.
    if (argc < 8 || std::strcmp(argv[1], "?") == 0) {
        usage();
        return 0;
    }
    Encoding encoding;
    if (std::strcmp(argv[5], "ber") == 0)
        encoding = kBer;
    else if (std::strcmp(argv[5], "zeld") == 0)
        encoding = kZeld;
    else {
        std::fputs("invalid type of encoding parameter\n", stdout);
        return -1;
    }
    int rc;
    {
        // The inner block ends the run before main returns: the destructor has then closed the
        // files and unloaded the modules, and only the result is left.
        Run run(argv, encoding);
        rc = run.execute();
    }
    std::fflush(stdout);
    return rc;
}
