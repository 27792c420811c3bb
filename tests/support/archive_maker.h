// Archives made in memory for tests, with libarchive's writer.
//
//   std::string zip = test::make_archive(test::ArchiveKind::ZipDeflated,
//                                        {{"README.TXT", "hello"}, {"file_id.diz", "A tool"}});
//
// Members are regular files; a name with "/" stands in a directory of the
// archive. Whatever the writer refuses fails the test that asked (an
// exception, which GoogleTest reports).
#pragma once

#include <string>
#include <vector>

namespace dl::test {

enum class ArchiveKind {
  ZipStored,
  ZipDeflated,
  ZipEncrypted,  // deflated, then ZipCrypto with the passphrase "secret"
  SevenZip,
  Cpio,
  TarGzip,
  TarBzip2,
  TarXz,
  Gzip,        // one file compressed whole, deflated
  GzipStored,  // the same with deflate's stored blocks, so any byte can change
};

struct Member {
  std::string name;
  std::string bytes;
};

std::string make_archive(ArchiveKind kind, const std::vector<Member>& members);

// The offset of the first `needle` in `bytes` at or after `from`; fails the
// test that asked when there is none.
std::size_t offset_of(const std::string& bytes, const std::string& needle, std::size_t from = 0);

}  // namespace dl::test
