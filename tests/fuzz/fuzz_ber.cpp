// BER streams: ZELdecber in copy and in-place mode through a read exit over
// the input, ZELdecode of the tree against a compiled example type (with a
// tree array), the trace printer, ZELencber back to a memory sink, release.
//
// Input: selector (2 octets) picking the type, flags, the stream.
//   flags bit 0: 150-octet stream buffer instead of one larger than the input
//   flags bit 1: the read exit hands out 7 octets a call
//   flags bit 2: re-encode with indefinite lengths
//   flags bit 3: trace in the second format
//   flags bit 4: the read exit fails at the end of the input
//   flags bits 5-7: with a nonzero value n, a decode exit that accepts
//                   n - 1 values and fails on the next
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"

using namespace zelfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t length) {
    StreamInput in;
    if (!streamInput(input, length, false, ZEL_MIN_BER_BUFFER, in)) return 0;
    const TypeRef& type = *in.type;
    const uint8_t flags = in.flags;

    for (unsigned char inPlace : {0, 1}) {
        Source src{in.data, in.size, 0, (flags & 2) ? size_t(7) : SIZE_MAX, (flags & 16) != 0};
        unsigned char flag = inPlace;
        unsigned char* io = &flag;
        unsigned int count = 0;
        zelstruct* tree = nullptr;
        int rc = ZELdecber(&tree, in.bufsize, &count, &io, type.env, &src);
        if (io == &flag) io = nullptr;
        if (count > in.size) std::abort();  // consumed more than the stream holds
        if (rc == 0 && tree != nullptr) {
            zelstruct** slots = nullptr;
            if (ZELallocateZelTreeArray(type.module, &slots) != 0) slots = nullptr;
            unsigned short offset = type.offset;
            zelstruct* at = tree;
            int remaining = (flags >> 5) - 1;
            ZELsetUsrDec((flags >> 5) != 0 ? decodeExit : nullptr, type.env);
            ZELdecode(type.module, &offset, &at, slots, type.env, &remaining);
            ZELsetUsrDec(nullptr, type.env);
            ZELprintzel(tree, 0, kTraceBuffer, kTraceWidth, devNull(), (flags & 8) ? 1 : 0);
            Sink sink;
            unsigned char* kept = nullptr;
            unsigned int written = 0;
            zelstruct* again = tree;
            if (ZELencber(&again, kBerEncodeBuffer, &kept, &written, (flags & 4) ? 1 : 0, type.env, &sink) == 0 &&
                written != sink.out.size())
                std::abort();  // the count must tell the octets written
            std::free(kept);
            ZELfreeZelTreeArray(slots);
        }
        ZELfreezel(tree, type.env);
        std::free(io);
    }
    return 0;
}
