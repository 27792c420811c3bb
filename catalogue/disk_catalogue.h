// The catalogue of dlaudit: one 13-byte record of the work file "BBS.TMP" per
// entry, on channel 2, with no record held in memory.
//
//   record P at file bytes (P-1)*13 .. (P-1)*13+12
//   bytes 1-12  FileKey, blank-filled (a longer text is cut)
//   byte  13    drive letter (a blank for an empty text)
#pragma once

#include "catalogue/catalogue_store.h"

namespace dl {

class Channels;

class DiskCatalogue : public CatalogueStore {
 public:
  static constexpr int kChannel = 2;
  // Record numbers of the work file run to 32767.
  static constexpr int kCapacity = 32767;

  explicit DiskCatalogue(Channels& channels);

  // Steps 25 and 26: opens "BBS.TMP" as channel 2 and declares its two fields.
  void open();
  // True once step 25 has opened (or made) the work file: only then is it this
  // run's to delete. A BBS.TMP that step 25 failed on belongs to someone else.
  bool opened() const { return opened_; }

  void store_entry(int position, const TextValue& key, const TextValue& drive) override;
  CatalogueEntry read_entry(int position) override;
  int capacity() const override { return kCapacity; }

 private:
  Channels& channels_;
  bool opened_ = false;
};

}  // namespace dl
