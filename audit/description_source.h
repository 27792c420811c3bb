// Where the description of a catalogued file comes from, for the line the fix
// plan adds for it: its FILE_ID.DIZ when it is an archive that holds one.
#pragma once

#include "base/text_value.h"

namespace dl {

class DescriptionSource {
 public:
  virtual ~DescriptionSource() = default;
  // The first line of the description of the file of `key` on `drive`, code
  // page 437; empty when it has none.
  virtual TextValue first_line(const TextValue& drive, const TextValue& key) = 0;
};

// Every file without a description.
class NoDescriptions : public DescriptionSource {
 public:
  TextValue first_line(const TextValue&, const TextValue&) override { return TextValue(); }
};

}  // namespace dl
