// Arguments zelttool makes its library calls with; the fuzz targets that
// follow the tool's steps use the same.
#pragma once

namespace zelttool {

// Stream buffer of ZELencber, ZELenczeld, ZELdecber and ZELdeczeld.
constexpr unsigned kStreamBuffer = 1000;
// Buffer and line width of the trace printer.
constexpr int kTraceBuffer = 400;
constexpr int kTraceWidth = 79;

}  // namespace zelttool
