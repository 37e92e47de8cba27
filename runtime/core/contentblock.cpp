// Shared contents blocks (see contentblock.h).
#include "core/contentblock.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace zel {

struct ContentBlock {
    uint32_t pieces;  // carved pieces not yet released
    uint32_t size;    // octets after the header
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

namespace {

constexpr uint32_t kMinBlock = 256;
constexpr uint32_t kMaxBlock = 1u << 16;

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

ContentBlock* allocate(uint32_t size) {
    auto* b = static_cast<ContentBlock*>(std::malloc(sizeof(ContentBlock) + size));
    if (b == nullptr) return nullptr;
    b->pieces = 0;
    b->size = size;
    return b;
}

// Enters a block into the directory; false when no memory is available.
bool enter(ContentBlock* b) {
    Directory& d = directory();
    std::lock_guard<std::mutex> g(d.lock);
    try {
        d.blocks.emplace(reinterpret_cast<uintptr_t>(b->data()), b);
    } catch (...) {
        return false;
    }
    return true;
}

ContentBlock* blockOf(unsigned char* data) { return reinterpret_cast<ContentBlock*>(data) - 1; }

}  // namespace

unsigned char* newSharedBlock(uint32_t size) {
    ContentBlock* b = allocate(size);
    return b != nullptr ? b->data() : nullptr;
}

bool shareBlock(unsigned char* data, uint32_t pieces) {
    ContentBlock* b = blockOf(data);
    if (pieces == 0) {
        std::free(b);
        return true;
    }
    b->pieces = pieces;
    return enter(b);
}

void discardBlock(unsigned char* data) { std::free(blockOf(data)); }

unsigned char* ContentCarver::takeFromNewBlock(uint32_t n, uint32_t expect) {
    close();
    uint32_t size = expect < kMinBlock ? kMinBlock : expect > kMaxBlock ? kMaxBlock : expect;
    if (size < n) size = n;
    ContentBlock* b = allocate(size);
    if (b == nullptr) return nullptr;
    if (!enter(b)) {
        std::free(b);
        return nullptr;
    }
    block_ = b;
    next_ = b->data() + n;
    end_ = b->data() + size;
    pieces_ = 1;
    return b->data();
}

void ContentCarver::close() {
    if (block_ == nullptr) return;
    if (pieces_ == 0) drop(block_);
    else block_->pieces = pieces_;
    block_ = nullptr;
    next_ = end_ = nullptr;
    pieces_ = 0;
}

void ContentReleaser::releasePiece() {
    if (--last_->pieces != 0) return;
    drop(last_);
    last_ = nullptr;
    lo_ = size_ = 0;
}

void ContentReleaser::releaseOther(unsigned char* p) {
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
    releasePiece();
}

}  // namespace zel
