#include "services/text_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "host/disk/disk.h"
#include "support/expect_code.h"

namespace dl {
namespace {

using test::code_of;

// Text as finish() leaves it: the end mark, then 0x00 to a whole block.
std::string closed(std::string text) {
  text += '\x1a';
  text.resize((text.size() + 127) / 128 * 128, '\0');
  return text;
}

// The one file of a disk of `capacity` bytes (none: no end). A write that
// passes the end writes what fits and raises 61, as a full host disk does.
// Room is taken ahead while `takes_room` is set and the disk has it.
class FileOnDisk : public host::BlockFile {
 public:
  std::string bytes;
  std::optional<std::size_t> capacity;
  bool takes_room = true;
  // Room is promised whether the disk has it or not, and a write that does
  // not fit writes nothing, as some file systems do.
  bool promises_room_it_lacks = false;
  int writes = 0;
  int failing_write = 0;  // this write raises 72 and writes nothing
  // Runs after each write's bytes are in the file.
  std::function<void()> after_write;

  std::size_t read_at(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
    if (offset >= bytes.size()) return 0;
    std::size_t got = std::min<std::size_t>(count, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, got);
    return got;
  }
  void write_at(std::uint64_t offset, const std::uint8_t* from, std::size_t count) override {
    if (++writes == failing_write) raise(kDiskMediaError);
    std::size_t fits = count;
    if (capacity) fits = offset >= *capacity ? 0 : std::min<std::size_t>(count, *capacity - offset);
    if (promises_room_it_lacks && fits < count) fits = 0;
    if (bytes.size() < offset + fits) bytes.resize(offset + fits, '\0');
    std::memcpy(bytes.data() + offset, from, fits);
    if (fits < count) raise(kDiskFull);
    if (after_write) after_write();
  }
  std::uint64_t size() override { return bytes.size(); }
  void set_signal_end(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
                      const std::uint8_t* last, std::size_t count) override {
    end_offset_ = offset;
    held_ = held;
    held_count_ = held_count;
    last_.assign(reinterpret_cast<const char*>(last), count);
  }
  bool make_room(std::uint64_t offset, std::size_t count) override {
    return takes_room && (!capacity || offset + count <= *capacity || promises_room_it_lacks);
  }
  void close() override {}

  // The file as the signal handler, writing now, would leave it.
  std::string ended_by_signal() const {
    std::string file = bytes;
    file.resize(end_offset_, '\0');
    file.append(reinterpret_cast<const char*>(held_), held_count_);
    return file + last_;
  }

  // Whether the signal handler, writing now, would leave the file as `text`
  // closed: the file's bytes before the signal end (`whole`: all of them,
  // else only their count), then the held bytes as they are at this moment,
  // then the copy.
  bool ends_by_signal_as(const std::string& text, bool whole) const {
    const std::size_t held_end = end_offset_ + held_count_;
    if (end_offset_ > bytes.size() || held_end > text.size()) return false;
    if (whole && bytes.compare(0, end_offset_, text, 0, end_offset_) != 0) return false;
    if (held_count_ > 0 && std::memcmp(held_, text.data() + end_offset_, held_count_) != 0) {
      return false;
    }
    return last_ == closed(text.substr(held_end));
  }

 private:
  std::uint64_t end_offset_ = 0;
  const std::uint8_t* held_ = nullptr;
  std::size_t held_count_ = 0;
  std::string last_;
};

// Lines of 30 to 329 bytes with their line ends: some fill more than a block.
std::string line_number(int n) {
  return std::string(28 + n * 7 % 300, static_cast<char>('A' + n % 26)) + "\r\n";
}

TEST(TextWriter, BlocksAreWrittenTogether) {
  for (int count : {0, 1, 1000, 5000, 20000}) {
    FileOnDisk file;
    TextWriter writer(file);
    std::string text;
    for (int n = 0; n < count; ++n) {
      writer.write(line_number(n));
      text += line_number(n);
    }
    writer.finish();
    EXPECT_EQ(file.bytes, closed(text)) << count;
    // 64 KiB at a time, and the rest with the end mark.
    EXPECT_EQ(file.writes, static_cast<int>(text.size() / 65536) + 1) << count;
  }
}

// A disk that fills up is met at the byte where it was met when each block
// was written as soon as it was due: the write() that makes due the first
// block without room raises 61, and the file holds what fits of the blocks up
// to that one. So it is whether the disk lets room be taken ahead or not.
// Meanwhile, and inside every write, a signal would end the file with every
// line written before the write() under way.
TEST(TextWriter, AFullDiskIsMetWhereEachBlockOnItsOwnMeetsIt) {
  std::string text;
  for (int n = 0; n < 12000; ++n) text += line_number(n);
  for (bool takes_room : {true, false}) {
    for (std::size_t capacity :
         {0, 100, 128, 4096, 65536, 65536 + 7 * 128 + 10, 2 * 65536 + 64, 300000, 540000}) {
      SCOPED_TRACE(testing::Message() << capacity << (takes_room ? " taking room" : ""));
      // Block capacity / 128 is the first that does not fit; it is due when
      // the first byte after it arrives.
      const std::size_t due_at = (capacity / 128 + 1) * 128;
      FileOnDisk file;
      file.capacity = capacity;
      file.takes_room = takes_room;
      std::string complete;
      file.after_write = [&] { EXPECT_TRUE(file.ends_by_signal_as(complete, true)); };
      TextWriter writer(file);
      int code = -1;
      for (int n = 0; code < 0; ++n) {
        code = code_of([&] { writer.write(line_number(n)); });
        if (code < 0) {
          complete += line_number(n);
          EXPECT_TRUE(file.ends_by_signal_as(complete, false)) << n;
        } else {
          EXPECT_LE(complete.size(), due_at);
          EXPECT_GT(complete.size() + line_number(n).size(), due_at);
        }
      }
      EXPECT_EQ(code, kDiskFull);
      EXPECT_EQ(file.bytes, text.substr(0, capacity));
    }
  }
}

// Room promised and not there after all: the held blocks that find no room
// written together are written one by one, so the file ends with every
// whole block that fits.
TEST(TextWriter, HeldBlocksWithoutRoomAreWrittenOneByOne) {
  FileOnDisk file;
  file.capacity = 10000;
  file.promises_room_it_lacks = true;
  TextWriter writer(file);
  std::string text;
  for (int n = 0; text.size() < 20000; ++n) {
    writer.write(line_number(n));
    text += line_number(n);
  }
  EXPECT_EQ(code_of([&] { writer.finish(); }), kDiskFull);
  EXPECT_EQ(file.bytes, text.substr(0, 10000 / 128 * 128));
}

// Once the writer is gone (its channel closed, or dropped after a full disk),
// a signal leaves the file as it is, and reads none of the writer's memory.
TEST(TextWriter, AWriterGoneLeavesTheFileToTheSignalAsItIs) {
  FileOnDisk file;
  {
    TextWriter writer(file);
    for (int n = 0; n < 100; ++n) writer.write(line_number(n));
  }
  EXPECT_EQ(file.ended_by_signal(), file.bytes);
}

// A write of held blocks that fails leaves them pending: the next write()
// writes them, and the file ends with every byte up to the failing block's
// end and all that came after.
TEST(TextWriter, AFailedWriteOfHeldBlocksIsWrittenLater) {
  FileOnDisk file;
  file.failing_write = 1;
  TextWriter writer(file);
  std::string text;
  int n = 0;
  while (code_of([&] { writer.write(line_number(n)); }) < 0) text += line_number(n++);
  EXPECT_EQ(file.bytes, "");
  // The failing write() filled the 64 KiB that were to be written.
  text += line_number(n).substr(0, 65536 - text.size());
  ASSERT_EQ(text.size(), 65536u);
  writer.write("AFTER\r\n");
  writer.finish();
  EXPECT_EQ(file.bytes, closed(text + "AFTER\r\n"));
}

}  // namespace
}  // namespace dl
