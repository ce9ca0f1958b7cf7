// Flushing the commands' output. A failed write sets the stream's error flag
// but leaves its reason only in errno at that moment, and a flush after it
// finds nothing left to write; so every flush goes through here and the
// first reason is kept for the final message.
#pragma once

#include <cstdio>

namespace velarin::cli {

// Flushes Out; false when this or an earlier write to it failed.
bool FlushOutput(std::FILE* Out);
// The errno of the first failed flush, or EIO when none set one.
int FirstOutputError();

}  // namespace velarin::cli
