#include "catalogue/catalogue_sort.h"

#include <cassert>
#include <cstdint>
#include <vector>

#include "base/failure.h"

namespace dl {
namespace {

// An entry as the sort holds it. The key's 12 bytes are kept as two integers
// that order as the bytes do, unsigned and big-endian, so that one comparison
// of the text ordering is two integer comparisons.
struct SortRecord {
  std::uint64_t head;  // key bytes 1-8
  std::uint32_t tail;  // key bytes 9-12
  char drive;
  std::uint16_t place;  // the position it was read from
};

constexpr int kKeyWidth = 12;

std::uint64_t big_endian(const char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

SortRecord record_of(const CatalogueEntry& entry, int place) {
  // Both stores give what the scan stored: a FileKey and a drive letter.
  assert(entry.key.size() == kKeyWidth && entry.drive.size() == 1);
  return SortRecord{.head = big_endian(entry.key.data(), 8),
                    .tail = static_cast<std::uint32_t>(big_endian(entry.key.data() + 8, 4)),
                    .drive = entry.drive[0],
                    .place = static_cast<std::uint16_t>(place)};
}

// The texts of a record, into texts that keep their storage.
void entry_of(const SortRecord& record, CatalogueEntry& entry) {
  entry.key.resize(kKeyWidth);
  for (int i = 0; i < 8; ++i) entry.key[i] = static_cast<char>(record.head >> (56 - 8 * i));
  for (int i = 0; i < 4; ++i) entry.key[8 + i] = static_cast<char>(record.tail >> (24 - 8 * i));
  entry.drive.assign(1, record.drive);
}

bool greater(const SortRecord& a, const SortRecord& b) {
  return a.head > b.head || (a.head == b.head && a.tail > b.tail);
}

}  // namespace

void sort_catalogue(CatalogueStore& store, int count) {
  const int first_gap = count / 2;  // step 280
  if (first_gap <= 0) return;       // step 290: nothing is read or written

  // Steps 325 and 328 read: every entry once, in the order in which the
  // first gap's pass first meets it, each at the step that reads it there
  // (entry J at 325, entry J + G at 328).
  std::vector<SortRecord> records = at(325, [&] { return std::vector<SortRecord>(count + 1); });
  CatalogueEntry entry;
  for (int outer = first_gap + 1; outer <= count; ++outer) {
    const int inner = outer - first_gap;
    if (inner <= first_gap) {
      at(325, [&] { store.read_entry(inner, entry); });
      records[inner] = record_of(entry, inner);
    }
    at(328, [&] { store.read_entry(outer, entry); });
    records[outer] = record_of(entry, outer);
  }

  // Steps 300-370 in memory, comparison for comparison. The entry that walks
  // back by the gap is held aside while the greater ones move up past it: each
  // exchange of steps 1360-1365 leaves it where the next comparison finds it.
  for (int gap = first_gap; gap > 0; gap /= 2) {          // steps 280, 290, 360, 370
    for (int outer = gap + 1; outer <= count; ++outer) {  // step 300
      const SortRecord walking = records[outer];
      int inner = outer - gap;                                 // step 310
      while (inner > 0 && greater(records[inner], walking)) {  // steps 320, 331
        records[inner + gap] = records[inner];                 // steps 1360-1365
        inner -= gap;                                          // step 1366
      }
      records[inner + gap] = walking;
    }
  }

  // Step 1362 writes: each entry that the sort moved, once, in the order of
  // the positions.
  for (int position = 1; position <= count; ++position) {
    const SortRecord& record = records[position];
    if (record.place == position) continue;
    at(1362, [&] {
      entry_of(record, entry);
      store.store_entry(position, entry.key, entry.drive);
    });
  }
}

}  // namespace dl
