// Flushing the commands' output. A failed write sets the stream's error flag
// but leaves its reason only in errno at that moment, and a flush after it
// finds nothing left to write; so every flush goes through here and the
// first reason is kept for the final message.
#pragma once

#include <cstdio>

namespace velarin::cli {

// Flushes Out; false when this or an earlier write to it failed.
bool FlushOutput(std::FILE* Out);
// Right after a write to Out: when it failed, and nothing failed before, its
// errno is kept as the reason (a buffer that fills writes within the call).
void KeepOutputError(std::FILE* Out);
// The errno of the first failed write or flush, or EIO when none set one.
int FirstOutputError();

}  // namespace velarin::cli
