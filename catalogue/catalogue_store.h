// The catalogue: entries 1 to N, each a FileKey and the drive letter it was
// found on. The count N belongs to the main sequence, not to the store.
#pragma once

#include "base/text_value.h"

namespace dl {

struct CatalogueEntry {
  TextValue key;
  TextValue drive;
};

class CatalogueStore {
 public:
  virtual ~CatalogueStore() = default;
  virtual void store_entry(int position, const TextValue& key, const TextValue& drive) = 0;
  // Entry P into `entry`, whose texts are overwritten in place: the sort and
  // the lookup read hundreds of thousands of entries, and a text rebuilt for
  // each would cost more than the read itself.
  virtual void read_entry(int position, CatalogueEntry& entry) = 0;
  // The most entries the store takes; the scan stops with "OVERFLOW" past it.
  virtual int capacity() const = 0;
  // Puts every entry stored so far where the store keeps them: a store may
  // hold the last ones back until then, and whoever reads its file (a check
  // of the files' contents) finds them there only after it. A failure to
  // store them (a full disk) raises here, or at a later store_entry(); the
  // scan calls it before anything else can fail.
  virtual void write_held() {}
};

}  // namespace dl
