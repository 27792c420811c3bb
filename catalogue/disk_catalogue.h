// The catalogue of dlaudit: one 13-byte record of the work file "BBS.TMP" per
// entry, on channel 2. Every record is read from the file and written to it;
// only the records stored past the file's end are held, up to 64 KiB, until
// write_held() (record_file.h). An entry of the record's widths is copied
// straight between its texts and the mapped file; any other, and any the
// mapping does not take, goes through the record buffer, to which two views
// are bound once, at step 26, so that after a record read through the
// channel they show that record.
//
//   record P at file bytes (P-1)*13 .. (P-1)*13+12
//   bytes 1-12  FileKey, blank-filled (a longer text is cut)
//   byte  13    drive letter (a blank for an empty text)
#pragma once

#include <string_view>

#include "catalogue/catalogue_store.h"

namespace dl {

class Channels;

class DiskCatalogue : public CatalogueStore {
 public:
  static constexpr int kChannel = 2;
  static constexpr int kRecordLength = 13;
  static constexpr int kKeyWidth = 12;
  static constexpr int kDriveWidth = 1;
  // Record numbers of the work file run to 32767.
  static constexpr int kCapacity = 32767;
  // The work file, in the current directory of the current drive.
  static constexpr const char* kFileName = "BBS.TMP";

  explicit DiskCatalogue(Channels& channels);

  // Steps 25 and 26: opens "BBS.TMP" as channel 2 and declares its two fields.
  // The areas of --areas take keys of another width (area_catalogue_key.h):
  // their records are `key_width` + 1 bytes.
  void open(int key_width = kKeyWidth);
  // True once step 25 has opened (or made) the work file: only then is it this
  // run's to delete. A BBS.TMP that step 25 failed on belongs to someone else.
  bool opened() const { return opened_; }
  // Deletes the work file, closed by then (step 930); one that is gone
  // already is no failure.
  void remove();

  void store_entry(int position, const TextValue& key, const TextValue& drive) override;
  void read_entry(int position, CatalogueEntry& entry) override;
  int capacity() const override { return kCapacity; }
  // The records held back past the file's end (record_file.h).
  void write_held() override;

 private:
  // Where the record is not wholly in the mapped file, or the texts are not
  // the record's widths: through channel 2's record buffer.
  [[gnu::noinline]] void store_through_channel(int position, const TextValue& key,
                                               const TextValue& drive);
  [[gnu::noinline]] void read_through_channel(int position, CatalogueEntry& entry);

  Channels& channels_;
  bool opened_ = false;
  int key_width_ = kKeyWidth;
  std::string_view key_field_;    // bytes 1-12 of channel 2's record buffer
  std::string_view drive_field_;  // byte 13
};

}  // namespace dl
