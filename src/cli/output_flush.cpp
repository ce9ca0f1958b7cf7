#include "output_flush.h"

#include <cerrno>

namespace velarin::cli {
namespace {
int gFirstError = 0;
}  // namespace

bool FlushOutput(std::FILE* Out) {
  errno = 0;
  const bool flushed = std::fflush(Out) == 0 && !std::ferror(Out);
  if (!flushed && gFirstError == 0) gFirstError = errno;
  return flushed;
}

void KeepOutputError(std::FILE* Out) {
  if (std::ferror(Out) && gFirstError == 0) gFirstError = errno;
}

int FirstOutputError() { return gFirstError != 0 ? gFirstError : EIO; }

}  // namespace velarin::cli
