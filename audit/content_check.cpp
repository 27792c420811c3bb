#include "audit/content_check.h"

#include <cassert>
#include <cstdint>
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

void check_contents(const ContentChecks& checks, host::Disk& disk, CatalogueStore& store, int count,
                    Findings& findings, Console& console) {
  std::vector<CheckedFile> files;
  at(1410,
     [&] { guard_memory(kOutOfMemory, [&] { files.reserve(static_cast<std::size_t>(count)); }); });
  for (int position = 1; position <= count; ++position) {
    at(1410, [&] {
      CatalogueEntry entry;
      store.read_entry(position, entry);
      assert(entry.drive.size() == 1);
      // The scan found the file by the drive's letter in either case.
      StoredFile file{static_cast<char>(ascii_upper(static_cast<unsigned char>(entry.drive[0]))),
                      dos_name_of_key(entry.key)};
      files.push_back(
          {std::move(file), Finding{.key = std::move(entry.key), .drive = std::move(entry.drive)}});
    });
  }
  check_contents(checks, disk, std::move(files), findings, console);
}

void check_contents(const ContentChecks& checks, host::Disk& disk, std::vector<CheckedFile> files,
                    Findings& findings, Console& console) {
  if (checks.same_content) at(1400, [&] { console.line_with_count("COMPARING CONTENTS"); });

  ContentReader reader(disk);
  std::vector<std::optional<std::uint64_t>> sizes;
  std::vector<Reading> readings;
  // For each file, the earlier file of the same bytes; -1 for none.
  std::vector<int> earliest;
  at(1410, [&] {
    guard_memory(kOutOfMemory, [&] {
      sizes.reserve(files.size());
      readings.reserve(files.size());
      earliest.assign(files.size(), -1);
    });
  });
  for (const CheckedFile& checked : files) {
    at(1410, [&] {
      const FileSize size = reader.size_of(checked.file);
      sizes.push_back(size.reading == Reading::Readable ? std::optional(size.bytes) : std::nullopt);
      readings.push_back(size.reading);
    });
  }

  if (checks.same_content) {
    ContentProbe probe{
        .hash_of =
            [&](int file) { return at(1420, [&] { return reader.hash_of(files[file].file); }); },
        .same_bytes =
            [&](int first, int second) {
              return at(1430,
                        [&] { return reader.same_bytes(files[first].file, files[second].file); });
            },
        .files_done = [&](int done) { console.update_count(done, CountUpdate::Paced); }};
    at(1420, [&] {
      earliest = guard_memory(kOutOfMemory, [&] { return find_repeated_contents(sizes, probe); });
      console.update_count(static_cast<int>(files.size()), CountUpdate::Final);
    });
  }

  for (std::size_t file = 0; file < files.size(); ++file) {
    at(1440, [&] {
      Finding finding = files[file].said;
      if (readings[file] == Reading::NotReadable) {
        finding.kind = FindingKind::NotReadable;
      } else if (checks.empty && sizes[file] == std::uint64_t{0}) {
        finding.kind = FindingKind::EmptyOnDisk;
      } else if (earliest[file] >= 0) {
        const Finding& earlier = files[static_cast<std::size_t>(earliest[file])].said;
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

}  // namespace dl
