#include "services/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "host/disk/disk.h"
#include "support/expect_code.h"

namespace dl {
namespace {

using test::code_of;

// The one file of a disk of `capacity` bytes (none: no end). A write that
// passes the end writes what fits and raises 61, as a full host disk does.
class FileOnDisk : public host::BlockFile {
 public:
  std::string bytes;
  std::optional<std::size_t> capacity;
  int extending_writes = 0;  // that reach past the file's end

  std::size_t read_at(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
    if (offset >= bytes.size()) return 0;
    std::size_t got = std::min<std::size_t>(count, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, got);
    return got;
  }
  void write_at(std::uint64_t offset, const std::uint8_t* from, std::size_t count) override {
    if (offset + count > bytes.size()) ++extending_writes;
    std::size_t fits = count;
    if (capacity) fits = offset >= *capacity ? 0 : std::min<std::size_t>(count, *capacity - offset);
    if (bytes.size() < offset + fits) bytes.resize(offset + fits, '\0');
    std::memcpy(bytes.data() + offset, from, fits);
    if (fits < count) raise(kDiskFull);
  }
  std::uint64_t size() override { return bytes.size(); }
  void set_signal_end(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
                      const std::uint8_t*, std::size_t count) override {
    ASSERT_EQ(count, 0u);
    signal_end_ = offset;
    held_ = held;
    held_count_ = held_count;
  }
  void close() override {}

  // The file as the signal handler, writing now, would leave it.
  std::string ended_by_signal() const {
    if (!signal_end_) return bytes;
    std::string file = bytes;
    file.resize(*signal_end_, '\0');
    return file.append(reinterpret_cast<const char*>(held_), held_count_);
  }

 private:
  std::optional<std::uint64_t> signal_end_;
  const std::uint8_t* held_ = nullptr;
  std::size_t held_count_ = 0;
};

// A record of the catalogue's shape whose bytes tell its number.
std::string record_text(int n) {
  char text[14];
  std::snprintf(text, sizeof text, "K%010d%c", n * 7919 % 100000, 'C' + n % 3);
  return text;
}

void put(RecordFile& records, int n, const std::string& text) {
  records.assign_field(0, text);
  records.write_record(n);
}

std::string get(RecordFile& records, int n) {
  records.read_record(n);
  return std::string(records.field_bytes(0));
}

// What the file holds after `count` records written one by one, each going to
// the file at once, then `rewrites` of some of them.
std::string written_one_by_one(const std::string& start, int count,
                               const std::vector<int>& rewrites) {
  FileOnDisk file;
  file.bytes = start;
  RecordFile records(file, 13);
  records.declare_fields({13});
  for (int n = 1; n <= count; ++n) put(records, n, record_text(n));
  for (int n : rewrites) put(records, n, record_text(-n));
  return file.bytes;
}

// Records written past the file's end are held and written 64 KiB at a time;
// meanwhile reads, rewrites and a signal see them as the file's, and the file
// ends byte for byte as when each was written on its own.
TEST(RecordFile, HeldAppendsAreWrittenTogether) {
  struct Case {
    std::string start;  // the file before
    int count;
    std::vector<int> rewrites;
    int extending_writes;  // by the end
  } cases[] = {
      {"", 0, {}, 0},
      {"", 1, {}, 1},
      {"", 10, {3, 10}, 1},
      {"", 5041, {1, 5041, 2000}, 1},  // 65533 bytes: within 64 KiB
      {"", 5042, {}, 2},
      {"", 30000, {1, 29999, 15000, 5042}, 6},
      {std::string(100, 'x'), 300, {1, 8, 300}, 1},  // record 8 straddles the end
      {std::string(7 * 128, 'x'), 300, {2, 69}, 1},  // so does record 69
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.size() << " bytes, " << c.count << " records");
    FileOnDisk file;
    file.bytes = c.start;
    {
      RecordFile records(file, 13);
      records.declare_fields({13});
      records.set_appends(RecordFile::Appends::Held);
      // The same records written at once, beside: a signal after any store
      // leaves the file as they have it.
      FileOnDisk at_once;
      at_once.bytes = c.start;
      RecordFile written(at_once, 13);
      written.declare_fields({13});
      auto store = [&](int n, const std::string& text) {
        put(records, n, text);
        put(written, n, text);
        if (c.count <= 5042 || n % 97 == 0) {
          ASSERT_EQ(file.ended_by_signal(), at_once.bytes) << n;
        }
      };
      for (int n = 1; n <= c.count; ++n) store(n, record_text(n));
      for (int n : c.rewrites) store(n, record_text(-n));
      const std::string expected = written_one_by_one(c.start, c.count, c.rewrites);
      EXPECT_EQ(file.ended_by_signal(), expected);
      for (int n = 1; n <= c.count; n += 97) {
        EXPECT_EQ(get(records, n), expected.substr((n - 1) * 13, 13)) << n;
      }
      EXPECT_EQ(get(records, c.count + 20), std::string(13, '\0'));
      records.finish();
      EXPECT_EQ(file.bytes, expected);
      EXPECT_EQ(file.ended_by_signal(), expected);
    }
    EXPECT_EQ(file.extending_writes, c.extending_writes);
  }
}

// A full disk under held appends is met at the latest by finish(), and the
// file then holds what fitted of the records, as when each block was written
// when it was due.
TEST(RecordFile, AFullDiskUnderHeldAppendsIsMetByFinishAtTheLatest) {
  const std::string all = written_one_by_one("", 30000, {});
  for (std::size_t capacity : {0, 100, 128, 4096, 65536, 65536 + 7 * 128 + 10, 300000}) {
    SCOPED_TRACE(capacity);
    FileOnDisk file;
    file.capacity = capacity;
    RecordFile records(file, 13);
    records.declare_fields({13});
    records.set_appends(RecordFile::Appends::Held);
    int code = -1;
    for (int n = 1; n <= 30000 && code == -1; ++n) {
      code = code_of([&] { put(records, n, record_text(n)); });
    }
    if (code == -1) code = code_of([&] { records.finish(); });
    EXPECT_EQ(code, kDiskFull);
    EXPECT_EQ(file.bytes, all.substr(0, capacity));
  }
}

}  // namespace
}  // namespace dl
