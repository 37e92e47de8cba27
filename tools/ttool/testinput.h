// The TEST TOOL input file: a text file of item blocks that fills a contents
// array for ZELencode, and the content user exit that hands out an item's
// value in pieces from a separate content file.
//
// Line format (at most 80 characters and the newline; longer lines are read
// in pieces of 81 characters):
//   "*..." or an empty line          comment
//   "Keyword: value"                 keyword line; the value runs to the end
//                                    of the line and keeps its newline
// Keywords, recognised by their beginning in this order: Item, TableIndex,
// BaseType, NumOfContents, ContLength, Content, UsrContent.
//
// The value blocks handed to the contents array stay the reader's: entries
// are filled with `owned` 0 and the blocks are released by the ContentPool
// after the tree that refers to them is gone. One block may be shared by
// several structures (a type reached twice through references), so handing
// it to the tree would release it twice.
#pragma once

#include <cstddef>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "zeled.h"

namespace zelttool {

// Results of readTestInput; every nonzero one is also the tool's exit code.
enum InputResult : int {
    kInputOk = 0,
    kInputOpen = 1,        // "Can't open input file \n"
    kInputMemory = 2,      // no memory for a value block or a ContList array
    kInputRead = 3,        // "Error processing file"
    kInputKeyword = 4,     // "Identifier not recognized"
    kInputValue = 5,       // a value the contents array cannot take
    kInputOccurrence = 6,  // "NumOfContent must be equal 1"
    kInputContinued = 7,   // end of file right after a continued Content line
};

// Owner of the value blocks that the reader creates. Blocks come from
// mallocate and are released with free() when the pool goes.
class ContentPool {
public:
    ContentPool() = default;
    ContentPool(const ContentPool&) = delete;
    ContentPool& operator=(const ContentPool&) = delete;
    ~ContentPool() { release(); }

    // A new zero-filled block of `size` octets (at least one), or null.
    unsigned char* allocate(size_t size);
    // The size of a block made by allocate(), 0 for any other pointer.
    size_t sizeOf(const unsigned char* block) const;
    void release();

private:
    std::vector<unsigned char*> blocks_;
    std::unordered_map<const unsigned char*, size_t> sizes_;
};

// Reads the TEST TOOL input file at `path` into `contents`, the contents
// array of `module` (one entry per metatable octet). The modules linked
// after `module` are those whose types it imports: their offsets index the
// same array, and their records are consulted when the array is checked.
// Prints
// "Array successfull filled. End of file reached.\n" on standard output and
// returns 0 at the end of the file. On an error it writes the error's text to
// standard error as perror does and returns the InputResult.
int readTestInput(const char* path, contentsitem* contents, const struct moddef* module, ContentPool& pool);

// SEQUENCE OF and SET OF counts that the input file cannot back. Every
// element that a count asks for costs memory in the trees, however little
// of the file it takes (one Content line can serve a million elements, and
// nested counts multiply), so the run is refused before encoding when the
// type could take more structures than the file at `path` has octets
// (kMinStructures are always allowed).
constexpr long long kMinStructures = 1 << 16;

// Upper bound of the structures ZELencode builds for the type whose head
// record is at `typeOffset` of `module`, with the SEQUENCE OF and SET OF
// counts found in `contents`; every record reached counts as one structure
// per repetition. Results above `cap` are given as `cap` + 1.
long long structureBound(const struct moddef* module, unsigned short typeOffset, const contentsitem* contents,
                         long long cap);

// kInputOk when the counts fit the file at `path`; otherwise writes a line to
// standard error and returns kInputValue.
int checkCounts(const char* path, const struct moddef* module, unsigned short typeOffset,
                const contentsitem* contents);

// The content user exit: hands out the content file in pieces of up to 10
// octets. Returns nonzero when no content file is open (none was given, or
// it has been read to its end and closed already).
int contentUserExit(unsigned char** piece, unsigned int* length, unsigned char* last);

// The content file that contentUserExit reads, or null. The exit closes the
// file when it has been read to its end; contentFile() is then null.
void setContentFile(FILE* file);
FILE* contentFile();

}  // namespace zelttool
