// Fuzzes the archive reader: any bytes as a catalogued file must end in a
// test of it (sound, damaged, not tested or no archive), never in a failure, a
// crash, a hang or a huge allocation, whatever headers, sizes and nesting the
// bytes claim; the reason and the description keep their rules. A smaller
// budget than a run's keeps each input quick; the rules that cut off are the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audit/archive_description.h"
#include "audit/archive_reader.h"
#include "base/failure.h"
#include "support/fake_disk.h"

namespace {

using namespace dl;

void check(const ArchiveTest& test) {
  const bool has_reason =
      test.state == ArchiveState::Damaged || test.state == ArchiveState::NotTested;
  if (has_reason == test.reason.empty()) std::abort();
  if (test.state == ArchiveState::NotAnArchive && (test.description || !test.format.empty())) {
    std::abort();
  }
  if (test.description) {
    if (test.description->lines.size() > static_cast<std::size_t>(kDescriptionLines)) std::abort();
    for (const TextValue& line : test.description->lines) {
      if (line.size() > static_cast<std::size_t>(kDescriptionWidth)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::FakeDisk disk;
  disk.put('C', "FILE.ZIP", std::string(reinterpret_cast<const char*>(data), size));
  static ArchiveReader reader(
      ArchiveBudget{.members = 4096, .unpacked_bytes = std::uint64_t{64} << 20});
  try {
    for (ArchiveReading reading : {ArchiveReading::Whole, ArchiveReading::ToDescription}) {
      std::unique_ptr<host::BlockFile> file = disk.open('C', "FILE.ZIP", host::Access::Read);
      check(reader.read(*file, reading));
      file->close();
    }
  } catch (const Failure&) {
    std::abort();
  }
  return 0;
}
