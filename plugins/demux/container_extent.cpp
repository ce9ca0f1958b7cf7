#include "container_extent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace zeb_demux {
namespace {

// Enough top-level elements for any real file; a walk that needs more is
// reading something that is not a container structure.
constexpr int kMaxElements = 100000;

class TFileBytes {
 public:
  explicit TFileBytes(const std::string& FileName) : FHandle(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (FHandle >= 0 && ::fstat(FHandle, &info) == 0) FSize = info.st_size;
  }
  ~TFileBytes() {
    if (FHandle >= 0) ::close(FHandle);
  }
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  int64_t Size() const { return FSize; }
  // False unless all Count bytes at Offset are in the file.
  bool Read(int64_t Offset, uint8_t* Data, size_t Count) const {
    return FHandle >= 0 && Offset >= 0 && ::pread(FHandle, Data, Count, Offset) == static_cast<ssize_t>(Count);
  }

 private:
  int FHandle = -1;
  int64_t FSize = -1;
};

uint64_t BigEndian(const uint8_t* Data, int Count) {
  uint64_t value = 0;
  for (int i = 0; i < Count; ++i) value = value << 8 | Data[i];
  return value;
}

uint64_t LittleEndian(const uint8_t* Data, int Count) {
  uint64_t value = 0;
  for (int i = Count - 1; i >= 0; --i) value = value << 8 | Data[i];
  return value;
}

// One top-level element: its header says how far it reaches. Answers the
// element's end, or -1 when the header is not readable or leaves the size open.
using TElementEnd = int64_t (*)(const TFileBytes& File, int64_t At);

// The end of the last element of a run of elements from the file's start:
// beyond the file's size when the last one was cut.
int64_t WalkElements(const TFileBytes& File, TElementEnd End) {
  int64_t at = 0;
  for (int i = 0; i < kMaxElements && at < File.Size(); ++i) {
    const int64_t next = End(File, at);
    if (next <= at) return -1;
    at = next;
  }
  return at;
}

// ISO boxes: 32-bit size and type, a 64-bit size after them when the first is 1.
int64_t BoxEnd(const TFileBytes& File, int64_t At) {
  uint8_t header[16];
  if (!File.Read(At, header, 8)) return -1;
  uint64_t size = BigEndian(header, 4);
  if (size == 0) return -1;  // reaches to the end of the file, whatever it is
  if (size == 1) {
    if (!File.Read(At + 8, header + 8, 8)) return -1;
    size = BigEndian(header + 8, 8);
  }
  return size < 8 || size > INT64_MAX / 2 ? -1 : At + static_cast<int64_t>(size);
}

// RIFF chunks (RIFF, and the AVIX chunks of large AVI files): a four-letter
// code and a 32-bit size, padded to an even length. A live writer leaves the
// size 0 or all ones.
int64_t ChunkEnd(const TFileBytes& File, int64_t At) {
  uint8_t header[8];
  if (!File.Read(At, header, 8)) return -1;
  for (int i = 0; i < 4; ++i)
    if (header[i] < 0x20 || header[i] > 0x7E) return -1;
  const uint64_t size = LittleEndian(header + 4, 4);
  if (size == 0 || size == 0xFFFFFFFF) return -1;
  return At + 8 + static_cast<int64_t>(size + (size & 1));
}

// EBML elements: an identifier and a size, each a variable-length number
// whose leading zero bits give its length; a size of all ones is unknown.
int64_t EbmlElementEnd(const TFileBytes& File, int64_t At) {
  uint8_t header[12];
  const int64_t available = File.Size() - At;
  const size_t count = static_cast<size_t>(available < 12 ? available : 12);
  if (count < 2 || !File.Read(At, header, count)) return -1;
  const auto length = [](uint8_t First) {
    for (int bits = 1; bits <= 8; ++bits)
      if (First & (0x80 >> (bits - 1))) return bits;
    return 0;
  };
  const int idLength = length(header[0]);
  if (idLength == 0 || idLength > 4 || static_cast<size_t>(idLength) >= count) return -1;
  const int sizeLength = length(header[idLength]);
  if (sizeLength == 0 || static_cast<size_t>(idLength + sizeLength) > count) return -1;
  uint64_t size = header[idLength] & (0xFF >> sizeLength);
  for (int i = 1; i < sizeLength; ++i) size = size << 8 | header[idLength + i];
  const uint64_t unknown = (uint64_t{1} << (7 * sizeLength)) - 1;
  if (size == unknown || size > INT64_MAX / 2) return -1;
  return At + idLength + sizeLength + static_cast<int64_t>(size);
}

// ASF objects: a 16-byte GUID and a 64-bit size that counts the header.
int64_t AsfObjectEnd(const TFileBytes& File, int64_t At) {
  uint8_t header[24];
  if (!File.Read(At, header, 24)) return -1;
  const uint64_t size = LittleEndian(header + 16, 8);
  return size < 24 || size > INT64_MAX / 2 ? -1 : At + static_cast<int64_t>(size);
}

int64_t Walk(const std::string& FileName, TElementEnd End) {
  const TFileBytes file(FileName);
  return file.Size() < 0 ? -1 : WalkElements(file, End);
}

// MXF: the header partition pack at the start names the offset of the footer
// partition once the writer knew it; the file reaches at least past the
// footer's key.
int64_t MxfLength(const std::string& FileName) {
  const TFileBytes file(FileName);
  static const uint8_t kPartitionKey[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01,
                                          0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02};
  uint8_t pack[64];
  if (!file.Read(0, pack, sizeof pack) || std::memcmp(pack, kPartitionKey, sizeof kPartitionKey) != 0) return -1;
  // A BER length after the 16-byte key: one byte, or 0x80 + the count of bytes that follow.
  const int lengthBytes = pack[16] < 0x80 ? 1 : 1 + (pack[16] & 0x7F);
  if (lengthBytes > 9) return -1;
  // Major and minor version, KAG size, this and the previous partition, then the footer's offset.
  const int footerAt = 16 + lengthBytes + 2 + 2 + 4 + 8 + 8;
  const uint64_t footer = BigEndian(pack + footerAt, 8);
  return footer == 0 || footer > INT64_MAX / 2 ? -1 : static_cast<int64_t>(footer) + 16;
}

struct TDeclaration {
  const char* FormatName;
  TElementEnd Element;  // null: MXF's own rule
};

const TDeclaration kDeclarations[] = {
    {"mov,mp4,m4a,3gp,3g2,mj2", BoxEnd},
    {"avi", ChunkEnd},
    {"wav", ChunkEnd},
    {"matroska,webm", EbmlElementEnd},
    {"asf", AsfObjectEnd},
    {"asf_o", AsfObjectEnd},
    {"mxf", nullptr},
};

}  // namespace

int64_t DeclaredLength(const std::string& FileName, const char* FormatName) {
  if (FormatName == nullptr) return -1;
  for (const TDeclaration& declaration : kDeclarations)
    if (std::strcmp(declaration.FormatName, FormatName) == 0)
      return declaration.Element ? Walk(FileName, declaration.Element) : MxfLength(FileName);
  return -1;
}

bool CutShort(const std::string& FileName, const char* FormatName) {
  struct stat info {};
  if (::stat(FileName.c_str(), &info) != 0) return false;
  return DeclaredLength(FileName, FormatName) > info.st_size;
}

}  // namespace zeb_demux
