// The directory that zq_embed_resources puts in front of a module's resources, so that a tool can find
// them in the module file without loading it. The table of ZQ_ResourceEntry pointers is relocated at
// load time and its bytes in the file mean nothing; offsets from this header survive as they are.
//
//   offset  size
//   0       8    "ZQRESDIR"
//   8       4    number of entries
//   12      4    0
//   16      8    total bytes: header, entries and blocks
//   24      8    0
//   32      48   per entry: the name (upper case, zero-padded, at least one zero byte), the block's
//                offset from the header (a multiple of 16) and its size, each as 8 bytes
//   then the blocks in the order of the entries, which are sorted by name.
//
// Integers are little-endian. The header is aligned to 16 bytes in memory, so every block is too; the
// last block ends the directory.
#pragma once

#include <cstddef>

namespace zq_resource_directory {

inline constexpr char kMagic[8] = {'Z', 'Q', 'R', 'E', 'S', 'D', 'I', 'R'};
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kEntrySize = 48;
inline constexpr std::size_t kNameSize = 32;  // holds names of up to 31 characters
inline constexpr std::size_t kAlignment = 16;

}  // namespace zq_resource_directory
