/*
 * Builds a whole archive in a string by driving libarchive's writer. make_archive sets up a writer
 * for the asked kind and opens it onto append, which adds each block it is handed to the result.
 * It then writes a header and the bytes for each member in turn, and closes. Format, filter and
 * options have to be set before the open, in that order. check turns a failed status into an
 * exception.
 */
#include "support/archive_maker.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace dl::test {
namespace {

// ARCHIVE_WARN still passes; only the codes below it, ARCHIVE_FAILED and ARCHIVE_FATAL, throw. The
// error string can be null, hence the "?".
void check(struct archive* archive, int result, const char* what) {
  if (result < ARCHIVE_WARN) {
    const char* reason = archive_error_string(archive);
    throw std::runtime_error(std::string(what) + ": " + (reason ? reason : "?"));
  }
}

la_ssize_t append(struct archive*, void* data, const void* bytes, size_t length) {
  static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), length);
  return static_cast<la_ssize_t>(length);
}

}  // namespace

std::string make_archive(ArchiveKind kind, const std::vector<Member>& members) {
  std::unique_ptr<struct archive, int (*)(struct archive*)> owner(archive_write_new(),
                                                                  archive_write_free);
  struct archive* a = owner.get();
  switch (kind) {
    case ArchiveKind::ZipStored:
      check(a, archive_write_set_format_zip(a), "zip");
      check(a, archive_write_set_options(a, "zip:compression=store"), "store");
      break;
    case ArchiveKind::ZipDeflated:
      check(a, archive_write_set_format_zip(a), "zip");
      check(a, archive_write_set_options(a, "zip:compression=deflate"), "deflate");
      break;
    case ArchiveKind::ZipEncrypted:
      check(a, archive_write_set_format_zip(a), "zip");
      check(a, archive_write_set_options(a, "zip:encryption=zipcrypt"), "zipcrypt");
      check(a, archive_write_set_passphrase(a, "secret"), "passphrase");
      break;
    case ArchiveKind::SevenZip: check(a, archive_write_set_format_7zip(a), "7zip"); break;
    case ArchiveKind::Cpio: check(a, archive_write_set_format_cpio_newc(a), "cpio"); break;
    case ArchiveKind::TarGzip:
      check(a, archive_write_set_format_pax_restricted(a), "tar");
      check(a, archive_write_add_filter_gzip(a), "gzip");
      break;
    case ArchiveKind::TarBzip2:
      check(a, archive_write_set_format_pax_restricted(a), "tar");
      check(a, archive_write_add_filter_bzip2(a), "bzip2");
      break;
    case ArchiveKind::TarXz:
      check(a, archive_write_set_format_pax_restricted(a), "tar");
      check(a, archive_write_add_filter_xz(a), "xz");
      break;
    case ArchiveKind::Gzip:
    case ArchiveKind::GzipStored:
      check(a, archive_write_set_format_raw(a), "raw");
      check(a, archive_write_add_filter_gzip(a), "gzip");
      // The level is an option of the gzip filter, so it can only be set once that filter has been
      // added.
      if (kind == ArchiveKind::GzipStored) {
        check(a, archive_write_set_options(a, "gzip:compression-level=0"), "level");
      }
      break;
  }
  // Whole blocks of padding would hide where the data ends.
  check(a, archive_write_set_bytes_in_last_block(a, 1), "last block");
  std::string out;
  check(a, archive_write_open2(a, &out, nullptr, append, nullptr, nullptr), "open");
  for (const Member& member : members) {
    std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(
        archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size()));
    // A constant time keeps the clock out of the member headers.
    archive_entry_set_mtime(entry.get(), 946684800, 0);
    check(a, archive_write_header(a, entry.get()), "header");
    if (!member.bytes.empty()) {
      la_ssize_t put = archive_write_data(a, member.bytes.data(), member.bytes.size());
      // A byte count is no status code, so a short or failed write is passed to check as
      // ARCHIVE_FATAL to make it throw.
      if (put != static_cast<la_ssize_t>(member.bytes.size())) check(a, ARCHIVE_FATAL, "data");
    }
  }
  // Closing writes what follows the last member, such as a zip's central directory, and flushes
  // the filters; until then the string is incomplete.
  check(a, archive_write_close(a), "close");
  return out;
}

// To find a later match, pass a `from` beyond the start of the earlier one: in "PKPK", "PK" is at
// 0 and, from 1, at 2.
std::size_t offset_of(const std::string& bytes, const std::string& needle, std::size_t from) {
  const std::size_t at = bytes.find(needle, from);
  if (at == std::string::npos) throw std::runtime_error("no '" + needle + "' in the bytes");
  return at;
}

}  // namespace dl::test
