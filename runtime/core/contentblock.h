// Shared contents blocks: the contents of many primitive structures of one
// decoded tree, carved out of a few larger blocks instead of one heap block
// each.
//
// Every carved piece is owned by its structure (`owned` = 1) exactly like a
// block of its own: ZELfreezel releases it, in any order and in any part of
// the tree. A block counts the pieces not yet released and goes back to the
// heap with the last of them. Which pointers are carved is known from a
// process-wide directory of the live blocks (address ranges), so that a tree
// may be released with any environment, or none, and on another thread than
// the one that decoded it; every other owned contents pointer is a block of
// its own and is released with free().
//
// A block and its count belong to the tree whose contents it holds, which is
// used by one thread at a time; only the directory is shared (and locked).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

struct ContentBlock;

// Carves the contents of one decode. Not shared between threads.
class ContentCarver {
 public:
    // Pieces up to this size are carved; larger contents get a block of their own.
    static constexpr uint32_t kMaxPiece = 1024;

    ContentCarver() = default;
    ContentCarver(const ContentCarver&) = delete;
    ContentCarver& operator=(const ContentCarver&) = delete;
    ~ContentCarver() { close(); }

    // A piece of n octets (0 < n <= kMaxPiece), or null when no memory is
    // available. `expect` is how many more octets the decode will probably
    // carve (the octets still in the stream buffer); it sizes a new block.
    unsigned char* take(uint32_t n, uint32_t expect) {
        if (static_cast<uint32_t>(end_ - next_) >= n) [[likely]] {
            unsigned char* p = next_;
            next_ += n;
            ++pieces_;
            return p;
        }
        return takeFromNewBlock(n, expect);
    }
    // Hands back the piece that the last take() returned (a structure for it
    // could not be made).
    void untake(unsigned char* p) {
        next_ = p;
        --pieces_;
    }

 private:
    unsigned char* takeFromNewBlock(uint32_t n, uint32_t expect);
    // Gives the current block its count of pieces (releasing it when none
    // was carved).
    void close();

    ContentBlock* block_ = nullptr;
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
    uint32_t pieces_ = 0;
};

// A shared block made in one piece: the decoder copies an element into the
// `size` octets that newSharedBlock returns (null when no memory is
// available), points `pieces` structures into them and then shares the
// block, after which ZELfreezel releases it with the last of those. A block
// that is not shared is discarded. shareBlock releases a block of no pieces
// at once, and fails (discarding nothing) only when no memory is available.
unsigned char* newSharedBlock(uint32_t size);
bool shareBlock(unsigned char* data, uint32_t pieces);
void discardBlock(unsigned char* data);

// Releases owned contents blocks during one ZELfreezel. Not shared between
// threads; remembers the block it found last, since the pieces of one tree
// come from few blocks.
class ContentReleaser {
 public:
    ContentReleaser() = default;
    ContentReleaser(const ContentReleaser&) = delete;
    ContentReleaser& operator=(const ContentReleaser&) = delete;

    // Releases the owned contents block `p`: a carved piece leaves its block
    // (which goes back to the heap with its last piece), any other block is
    // freed.
    void release(unsigned char* p) {
        const auto at = reinterpret_cast<uintptr_t>(p);
        if (at - lo_ < size_) [[likely]] {
            releasePiece();
            return;
        }
        releaseOther(p);
    }

 private:
    void releasePiece();
    void releaseOther(unsigned char* p);

    ContentBlock* last_ = nullptr;
    uintptr_t lo_ = 0;
    uintptr_t size_ = 0;  // 0 while no block is remembered
};

}  // namespace zel
