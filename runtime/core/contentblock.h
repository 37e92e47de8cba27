// Shared contents blocks: the contents of many primitive structures of
// decoded trees, carved out of a few larger blocks instead of one heap block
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
// A block's count is atomic: the copies of whole elements (SharedCopy) of
// the trees that one thread decodes lie side by side in that thread's
// current block, and those trees may be released on other threads. The
// directory is shared too (and locked); it changes only when a block is made
// or goes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

struct ContentBlock;

// Carves the contents of one decode out of stretches of the calling thread's
// current block (the one SharedCopy uses), so that a decode neither makes a
// block nor enters one into the directory. Not shared between threads.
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
    // carve (the octets still in the stream buffer); it sizes a new stretch.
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
    // Hands back what is left of the stretch and gives the block the count
    // of its pieces.
    void close();

    ContentBlock* block_ = nullptr;
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
    uint32_t pieces_ = 0;
};

// Room for the copy of one whole element, whose contents become pieces: the
// decoder copies the element into the `size` octets at data() (null when no
// memory is available), points structures into them and then shares the
// room with the number of those pieces, after which ZELfreezel releases them
// like any other. Short elements lie in the calling thread's current block
// (no allocation and no directory entry for each), long ones get a block of
// their own. Room that is not shared, or shared with no pieces, is given
// back.
class SharedCopy {
 public:
    explicit SharedCopy(uint32_t size);
    SharedCopy(const SharedCopy&) = delete;
    SharedCopy& operator=(const SharedCopy&) = delete;
    ~SharedCopy() {
        if (data_ != nullptr) giveBack();
    }

    unsigned char* data() const { return data_; }
    // The structures pointing into the room now own `pieces` pieces of it.
    void share(uint32_t pieces);

 private:
    void giveBack();

    ContentBlock* block_ = nullptr;
    unsigned char* data_ = nullptr;
    uint32_t size_ = 0;
    bool own_ = false;  // a block of its own
};

// Releases owned contents blocks during one ZELfreezel. Not shared between
// threads; remembers the block it found last, since the pieces of one tree
// come from few blocks, and takes the pieces released from it off the
// block's count at once when it moves on to another block, or at its end.
class ContentReleaser {
 public:
    ContentReleaser() = default;
    ContentReleaser(const ContentReleaser&) = delete;
    ContentReleaser& operator=(const ContentReleaser&) = delete;
    ~ContentReleaser() {
        if (last_ != nullptr) settle();
    }

    // Releases the owned contents block `p`: a carved piece leaves its block
    // (which goes back to the heap with its last piece), any other block is
    // freed.
    void release(unsigned char* p) {
        const auto at = reinterpret_cast<uintptr_t>(p);
        if (at - lo_ < size_) [[likely]] {
            ++released_;
            return;
        }
        releaseOther(p);
    }

 private:
    // Takes the pieces released from the remembered block off its count.
    void settle();
    void releaseOther(unsigned char* p);

    ContentBlock* last_ = nullptr;
    uintptr_t lo_ = 0;
    uintptr_t size_ = 0;     // 0 while no block is remembered
    uint32_t released_ = 0;  // pieces of last_ released and not yet counted off
};

}  // namespace zel
