#include "audit/content_check.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "audit/file_contents.h"
#include "audit/finding.h"
#include "audit/findings.h"
#include "audit/repeated_contents.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "catalogue/catalogue_store.h"
#include "scan/file_key.h"
#include "services/console.h"

namespace dl {
namespace {

// A catalogued file as the checks hold it while they run: its key and drive
// as the catalogue has them, 13 bytes, so that 32,767 files take little room.
struct CataloguedFile {
  std::array<char, 12> key;
  char drive;
};

TextValue key_of(const CataloguedFile& file) { return TextValue(file.key.begin(), file.key.end()); }

// The files checked, known by their index: where the Disk finds each, and
// what its lines say of it.
struct FileList {
  int count = 0;
  std::function<StoredFile(int file)> stored;
  std::function<Finding(int file)> said;
};

// The reads of the comparing, at their steps.
struct Reads {
  ContentReader& reader;
  const FileList& files;
  std::vector<Reading>& readings;
  // A file's first open tells whether it may be read; a later one that is
  // refused only keeps it out of the comparing, as a file gone is.
  std::vector<bool> opened;

  void note(int file, Reading reading) {
    if (reading == Reading::NotReadable && !opened[file]) readings[file] = reading;
    opened[file] = true;
  }
  std::optional<ContentHash> hash(int file,
                                  FileHash (ContentReader::*read_hash)(const StoredFile&)) {
    return at(1420, [&]() -> std::optional<ContentHash> {
      const FileHash hash = (reader.*read_hash)(files.stored(file));
      note(file, hash.reading);
      if (hash.reading != Reading::Readable) return std::nullopt;
      return hash.hash;
    });
  }
  std::optional<FileEnds> ends(int file,
                               const std::function<bool(const ContentHash&)>& tail_wanted) {
    return at(1420, [&]() -> std::optional<FileEnds> {
      FileEnds ends;
      const Reading reading = reader.ends_of(files.stored(file), tail_wanted, ends);
      note(file, reading);
      if (reading != Reading::Readable) return std::nullopt;
      return ends;
    });
  }
  bool same(int first, int second) {
    return at(1430, [&] {
      const Comparison comparison = reader.same_bytes(files.stored(first), files.stored(second));
      note(first, comparison.first);
      note(second, comparison.second);
      return comparison.same;
    });
  }
};

void check_files(const ContentChecks& checks, host::Disk& disk, const FileList& files,
                 Findings& findings, Console& console) {
  if (checks.same_content) at(1400, [&] { console.line_with_count("COMPARING CONTENTS"); });

  const auto count = static_cast<std::size_t>(files.count);
  ContentReader reader(disk);
  // A file's size, 0 for one that is gone or may not be read.
  std::vector<std::uint64_t> sizes;
  std::vector<Reading> readings;
  // For each file, the earlier file of the same bytes; -1 for none.
  std::vector<int> earliest;
  at(1410, [&] {
    guard_memory(kOutOfMemory, [&] {
      sizes.reserve(count);
      readings.reserve(count);
      earliest.assign(count, -1);
    });
  });
  for (int file = 0; file < files.count; ++file) {
    at(1410, [&] {
      const FileSize size = reader.size_of(files.stored(file));
      readings.push_back(size.reading);
      sizes.push_back(size.reading == Reading::Readable ? size.bytes : 0);
    });
  }
  // Whether a file may be read is asked of every file that no compare opens.
  const std::vector<bool> read = at(1410, [&] {
    return guard_memory(kOutOfMemory, [&] {
      return checks.same_content ? files_to_read(sizes) : std::vector<bool>(count, false);
    });
  });
  for (int file = 0; file < files.count; ++file) {
    if (read[static_cast<std::size_t>(file)] || readings[file] != Reading::Readable) continue;
    at(1410, [&] { readings[file] = reader.access(files.stored(file)); });
  }

  if (checks.same_content) {
    Reads reads{reader, files, readings, at(1420, [&] {
                  return guard_memory(kOutOfMemory,
                                      [&] { return std::vector<bool>(count, false); });
                })};
    // Each function holds one reference, which takes no allocation.
    ContentProbe probe{
        .ends_of =
            [&reads](int file, const std::function<bool(const ContentHash&)>& tail_wanted) {
              return reads.ends(file, tail_wanted);
            },
        .tail_of = [&reads](int file) { return reads.hash(file, &ContentReader::tail_of); },
        .hash_of = [&reads](int file) { return reads.hash(file, &ContentReader::hash_of); },
        .same_bytes = [&reads](int first, int second) { return reads.same(first, second); },
        .files_done = [&console](int done) { console.update_count(done, CountUpdate::Paced); }};
    at(1420, [&] {
      earliest = guard_memory(kOutOfMemory, [&] { return find_repeated_contents(sizes, probe); });
      console.update_count(files.count, CountUpdate::Final);
    });
  }

  for (int file = 0; file < files.count; ++file) {
    at(1440, [&] {
      Finding finding;
      if (readings[file] == Reading::NotReadable) {
        finding = files.said(file);
        finding.kind = FindingKind::NotReadable;
      } else if (checks.empty && readings[file] == Reading::Readable && sizes[file] == 0) {
        finding = files.said(file);
        finding.kind = FindingKind::EmptyOnDisk;
      } else if (earliest[file] >= 0) {
        finding = files.said(file);
        const Finding earlier = files.said(earliest[file]);
        finding.kind = FindingKind::SameContent;
        finding.earlier_key = earlier.key;
        finding.earlier_drive = earlier.drive;
        finding.earlier_area = earlier.area;
        finding.earlier_host_name = earlier.host_name;
      } else {
        return;
      }
      findings.record(finding);
    });
  }
}

}  // namespace

void check_contents(const ContentChecks& checks, host::Disk& disk, CatalogueStore& store, int count,
                    Findings& findings, Console& console) {
  std::vector<CataloguedFile> catalogued;
  at(1410, [&] {
    guard_memory(kOutOfMemory, [&] { catalogued.reserve(static_cast<std::size_t>(count)); });
  });
  for (int position = 1; position <= count; ++position) {
    at(1410, [&] {
      CatalogueEntry entry;
      store.read_entry(position, entry);
      assert(entry.key.size() == 12 && entry.drive.size() == 1);
      CataloguedFile& file = catalogued.emplace_back();
      std::copy(entry.key.begin(), entry.key.end(), file.key.begin());
      file.drive = entry.drive[0];
    });
  }
  // Each function holds one reference, which takes no allocation.
  FileList files{
      .count = count,
      .stored =
          [&catalogued](int file) {
            const CataloguedFile& catalogued_file = catalogued[static_cast<std::size_t>(file)];
            // The scan found the file by the drive's letter in either case.
            const auto drive = static_cast<unsigned char>(catalogued_file.drive);
            return StoredFile{static_cast<char>(ascii_upper(drive)),
                              dos_name_of_key(key_of(catalogued_file))};
          },
      .said =
          [&catalogued](int file) {
            const CataloguedFile& catalogued_file = catalogued[static_cast<std::size_t>(file)];
            return Finding{.key = key_of(catalogued_file),
                           .drive = TextValue(1, catalogued_file.drive)};
          }};
  check_files(checks, disk, files, findings, console);
}

void check_contents(const ContentChecks& checks, host::Disk& disk, std::vector<CheckedFile> files,
                    Findings& findings, Console& console) {
  FileList list{.count = static_cast<int>(files.size()),
                .stored = [&files](int file) { return files[static_cast<std::size_t>(file)].file; },
                .said = [&files](int file) { return files[static_cast<std::size_t>(file)].said; }};
  check_files(checks, disk, list, findings, console);
}

}  // namespace dl
