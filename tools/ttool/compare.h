// Octet-by-octet comparison of the encoded stream file with the stream that
// was written again from the decoded tree.
#pragma once

#include <cstdio>

namespace zelttool {

// Reads one octet from each file at a time, positions counted from 1, and
// prints the outcome to `out`. Returns true when the streams match.
bool compareStreams(FILE* encoded, FILE* decoded, FILE* out);

}  // namespace zelttool
