// Shared contents blocks (see contentblock.h).
#include "core/contentblock.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

namespace zel {

struct ContentBlock {
    std::atomic<uint32_t> pieces;  // carved pieces not yet released (and a thread's hold, see Room)
    uint32_t size;                 // octets after the header
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

namespace {

constexpr uint32_t kMinBlock = 256;
// A thread's block for the copies of whole elements, and the longest copy
// made in it (longer ones get a block of their own).
constexpr uint32_t kRoomBlock = 1u << 17;
constexpr uint32_t kMaxRoom = kRoomBlock / 4;

// The live blocks by the address of their first octet of data.
struct Directory {
    std::mutex lock;
    std::map<uintptr_t, ContentBlock*> blocks;

    // The block whose data holds `at`, or null. Called with the lock held.
    ContentBlock* find(uintptr_t at) {
        auto it = blocks.upper_bound(at);
        if (it == blocks.begin()) return nullptr;
        --it;
        return at - it->first < it->second->size ? it->second : nullptr;
    }
};

Directory& directory() {
    static Directory d;
    return d;
}

void drop(ContentBlock* b) {
    {
        Directory& d = directory();
        std::lock_guard<std::mutex> g(d.lock);
        d.blocks.erase(reinterpret_cast<uintptr_t>(b->data()));
    }
    std::free(b);
}

// A new block of `size` octets with the count `pieces`, entered into the
// directory; null when no memory is available.
ContentBlock* make(uint32_t size, uint32_t pieces) {
    auto* b = static_cast<ContentBlock*>(std::malloc(sizeof(ContentBlock) + size));
    if (b == nullptr) return nullptr;
    new (&b->pieces) std::atomic<uint32_t>(pieces);
    b->size = size;
    Directory& d = directory();
    std::lock_guard<std::mutex> g(d.lock);
    try {
        d.blocks.emplace(reinterpret_cast<uintptr_t>(b->data()), b);
    } catch (...) {
        std::free(b);
        return nullptr;
    }
    return b;
}

// Takes n pieces off a block's count; the last goes back to the heap.
void settlePieces(ContentBlock* b, uint32_t n) {
    if (b->pieces.fetch_sub(n, std::memory_order_acq_rel) == n) drop(b);
}

// The calling thread's current block for copies of whole elements. The
// thread holds one count of it while it is current, so that it stays when
// every tree in it has gone; it is then filled again from the start.
struct Room {
    ContentBlock* block = nullptr;
    unsigned char* next = nullptr;
    unsigned char* end = nullptr;

    Room() = default;
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    ~Room() { retire(); }

    void retire() {
        if (block != nullptr) settlePieces(block, 1);
        block = nullptr;
        next = end = nullptr;
    }

    unsigned char* take(uint32_t n) {
        if (block != nullptr) [[likely]] {
            // Only the thread's hold left: no piece of it is in use.
            if (block->pieces.load(std::memory_order_acquire) == 1) next = block->data();
            if (static_cast<uint32_t>(end - next) >= n) [[likely]] {
                unsigned char* p = next;
                next += n;
                return p;
            }
            retire();
        }
        ContentBlock* b = make(kRoomBlock, 1);
        if (b == nullptr) return nullptr;
        block = b;
        next = b->data() + n;
        end = b->data() + kRoomBlock;
        return b->data();
    }

    // Hands back the octets from `from` to `to` of block `b`, when they are
    // the last the thread took.
    void giveBack(ContentBlock* b, unsigned char* from, unsigned char* to) {
        if (block == b && next == to) next = from;
    }
};

thread_local Room tRoom;

}  // namespace

SharedCopy::SharedCopy(uint32_t size) : size_(size) {
    if (size <= kMaxRoom) [[likely]] {
        Room& room = tRoom;
        data_ = room.take(size);
        block_ = room.block;
        return;
    }
    ContentBlock* b = make(size, 0);
    if (b == nullptr) return;
    block_ = b;
    data_ = b->data();
    own_ = true;
}

void SharedCopy::share(uint32_t pieces) {
    if (pieces == 0) {
        giveBack();
    } else {
        block_->pieces.fetch_add(pieces, std::memory_order_relaxed);
        data_ = nullptr;
    }
}

void SharedCopy::giveBack() {
    if (own_) {
        drop(block_);
    } else {
        // The room is the last the thread took, unless an exit decoded
        // meanwhile; then it stays unused until the block is filled again.
        tRoom.giveBack(block_, data_, data_ + size_);
    }
    data_ = nullptr;
}

unsigned char* ContentCarver::takeFromNewBlock(uint32_t n, uint32_t expect) {
    close();
    uint32_t size = expect < kMinBlock ? kMinBlock : expect > kMaxRoom ? kMaxRoom : expect;
    if (size < n) size = n;
    // A stretch of the thread's current block, which the carver holds by one
    // count until it closes: the block is neither filled again nor gone
    // while its pieces are not yet counted, even when an exit decodes
    // meanwhile or the thread retires the block.
    Room& room = tRoom;
    unsigned char* p = room.take(size);
    if (p == nullptr) return nullptr;
    block_ = room.block;
    block_->pieces.fetch_add(1, std::memory_order_relaxed);
    next_ = p + n;
    end_ = p + size;
    pieces_ = 1;
    return p;
}

void ContentCarver::close() {
    if (block_ == nullptr) return;
    // The stretch not carved goes back to the thread, then the hold becomes
    // the count of the pieces.
    tRoom.giveBack(block_, next_, end_);
    if (pieces_ != 1) {
        if (pieces_ == 0) settlePieces(block_, 1);
        else block_->pieces.fetch_add(pieces_ - 1, std::memory_order_release);
    }
    block_ = nullptr;
    next_ = end_ = nullptr;
    pieces_ = 0;
}

void ContentReleaser::settle() { settlePieces(last_, released_); }

void ContentReleaser::releaseOther(unsigned char* p) {
    if (last_ != nullptr) {
        settle();
        last_ = nullptr;
        lo_ = size_ = 0;
    }
    ContentBlock* b;
    {
        Directory& d = directory();
        std::lock_guard<std::mutex> g(d.lock);
        b = d.find(reinterpret_cast<uintptr_t>(p));
    }
    if (b == nullptr) {
        std::free(p);
        return;
    }
    last_ = b;
    lo_ = reinterpret_cast<uintptr_t>(b->data());
    size_ = b->size;
    released_ = 1;
}

}  // namespace zel
