// One catalogued file read as an archive with libarchive: every member's data
// unpacked and its check value tested, nothing written anywhere. The file is
// read once from the disk, in pieces of kPiece bytes through the library's read
// callback (seeks within the piece read last cost nothing), so memory stays
// the reader's two buffers and what the library keeps for one archive.
//
// Which files are archives is the library's to say, by their bytes: ZIP,
// LHA/LZH, RAR, 7z, CAB, tar and cpio, ISO 9660, ar, xar and WARC, each also
// compressed by gzip, bzip2, xz, lzip, compress, zstd or lz4, and a file
// compressed whole by one of those. Left out: mtree (whose entries name files
// of the host, which the library would open), the raw LZMA stream (it has no
// mark of its own, so any file could pass for one), and every compression the
// library would hand to another program. The formats of old boards that the
// library does not read (archive_kinds.h: ARJ, ARC, PAK, ZOO) are not tested.
//
// What a file is, in this order:
//   the first header cannot be read, or a compression cannot    => Damaged
//   bytes the library takes for no archive, of ARJ, ARC, ...   => NotTested
//   bytes the library takes for no archive, or for an archive
//   of no members, uncompressed (a file of zeros is an empty
//   tar to the library)                                        => NotAnArchive
//   a member whose data or check value is wrong, a header that
//   cannot be read, the archive cut off, a ZIP without the end
//   of its central directory (archive_kinds.h)                 => Damaged
//   a member the library cannot unpack (ZIP's shrink, reduce,
//   implode; an encrypted member), and a failure after it       => NotTested
//   more than the budget of members, or of bytes unpacked or
//   read                                                       => NotTested
//   a gzip member whose CRC-32 or length is wrong (gzip_check.h)=> Damaged
//   otherwise                                                  => Sound
// A damaged member makes the archive damaged whatever comes after it; the
// reader goes on past it while the library can, for the description.
//
// Failures: what the disk raises while the file is read is raised once the
// library has let go of the file; 7 "Out of memory" when the reader's own
// buffers cannot be had. The library's own lack of memory is its reason for
// a file not tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/archive_description.h"

namespace dl {

namespace host {
class BlockFile;
}

enum class ArchiveState {
  NotAnArchive,
  Sound,
  Damaged,
  NotTested,
};

struct ArchiveTest {
  ArchiveState state = ArchiveState::NotAnArchive;
  // The library's name of the format, and of the compressions around it
  // ("GNU tar format, gzip"); "ARJ" and the like for the formats it does not
  // read; "" for no archive.
  std::string format{};
  // Damaged, NotTested: why, in the library's words, after the member's name
  // where a member is at fault ("NUMS.TXT: ZIP bad CRC: 0x1 should be 0x2").
  std::string reason{};
  std::optional<ArchiveDescription> description{};
};

// What one file may cost; past any of them the reading stops and the file is
// not tested.
struct ArchiveBudget {
  std::uint64_t members = 65536;
  std::uint64_t unpacked_bytes = std::uint64_t{1} << 30;  // by all members together
  // Bytes read from the disk: this many times the file's size, and the extra
  // below, however often the library seeks back.
  std::uint64_t reads_per_size = 3;
  std::uint64_t extra_read_bytes = std::uint64_t{8} << 20;
};

enum class ArchiveReading {
  Whole,          // every member tested
  ToDescription,  // up to the end of the description member, for its text alone
};

class ArchiveReader {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  explicit ArchiveReader(ArchiveBudget budget = {});

  ArchiveTest read(host::BlockFile& file, ArchiveReading reading);

 private:
  ArchiveBudget budget_;
  std::vector<std::uint8_t> piece_;   // the file's bytes, as last read
  std::vector<std::uint8_t> output_;  // the gzip check's unpacked bytes, a ZIP's end
};

}  // namespace dl
