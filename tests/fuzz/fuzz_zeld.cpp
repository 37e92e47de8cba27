// ZELD streams: ZELdeczeld against a type of the compiled ZELD example
// schemas (with a tree array), the error value, the trace printer, and
// ZELenczeld of the decoded tree back to a memory sink.
//
// Input: selector (2 octets) picking the type, flags, the stream.
//   flags bit 0: 300-octet stream buffer instead of one larger than the input
//   flags bit 1: the read exit hands out 13 octets a call
//   flags bit 2: re-encode with segmented strings (segment mode 1)
//   flags bit 4: the read exit fails at the end of the input
//   flags bits 5-7: with a nonzero value n, a decode exit that accepts
//                   n - 1 values and fails on the next
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"

using namespace zelfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t length) {
    StreamInput in;
    if (!streamInput(input, length, true, ZEL_MIN_ZELD_DECODE_BUFFER, in)) return 0;
    const TypeRef& type = *in.type;
    const uint8_t flags = in.flags;

    Source src{in.data, in.size, 0, (flags & 2) ? size_t(13) : SIZE_MAX, (flags & 16) != 0};
    int remaining = (flags >> 5) - 1;
    ZELsetUsrDec((flags >> 5) != 0 ? decodeExit : nullptr, type.env);
    zelstruct** slots = nullptr;
    if (ZELallocateZelTreeArray(type.module, &slots) != 0) slots = nullptr;
    zelstruct* tree = nullptr;
    unsigned int count = 0;
    unsigned short offset = type.offset;
    zelerrorvalue error{nullptr, -1};
    int rc = ZELdeczeld(&tree, in.bufsize, &count, type.module, &offset, slots, &error, type.env, &remaining, &src);
    ZELsetUsrDec(nullptr, type.env);
    if (count > in.size) std::abort();  // consumed more than the stream holds
    if (error.value != nullptr && error.length > 0) {
        // The offending octets must be readable.
        volatile unsigned sum = 0;
        for (int i = 0; i < error.length; ++i) sum = sum + error.value[i];
    }
    if (rc == 0 && tree != nullptr) {
        ZELprintzel(tree, 0, kTraceBuffer, kTraceWidth, devNull(), 0);
        Sink sink;
        unsigned int written = 0;
        zelstruct* again = tree;
        if (ZELenczeld(&again, kZeldEncodeBuffer, &written, (flags & 4) ? 1 : 0, type.env, &sink) == 0 &&
            written != sink.out.size())
            std::abort();  // the count must tell the octets written
    }
    ZELfreezel(tree, type.env);
    ZELfreeZelTreeArray(slots);
    return 0;
}
