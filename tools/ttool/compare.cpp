/*
 * Walks two open streams in step and stops at the first difference in value or length; both must
 * stand at their first octet.
 */
#include "compare.h"

namespace zelttool {

bool compareStreams(FILE* encoded, FILE* decoded, FILE* out) {
    for (int position = 1;; ++position) {
        int a = std::getc(encoded);
        int b = std::getc(decoded);
        // The end tests come first, so the comparison below sees only real octets. Two empty files
        // match at once.
        if (a == EOF && b == EOF) {
            std::fputs("\n THE STREAMS MATCH.\n", out);
            return true;
        }
        if (a == EOF) {
            std::fputs("End of file of encoded data stream file reached.\n", out);
            std::fputs("End of file of decoded data stream file NOT reached.\n", out);
            std::fputs("\n The streams do NOT match \n", out);
            return false;
        }
        if (b == EOF) {
            std::fputs("End of file of encoded data stream NOT file reached.\n", out);
            std::fputs("End of file of decoded data stream file reached.\n", out);
            std::fputs("\n The streams do NOT match \n", out);
            return false;
        }
        // For "AB" against "AC" the second round stops here and reports position 2.
        if (a != b) {
            std::fputs("The encoded data stream does NOT match the", out);
            std::fprintf(out, "decoded data stream in position %i \n", position);
            return false;
        }
    }
}

}  // namespace zelttool
