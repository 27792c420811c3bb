// The line the fix plan adds to a listing for a file that no listing names,
// in the listing's own way of naming files, with the file's size and date:
//   dotted    "NEW.ARC            17  03-07-94  Upload of the week"
//   columnar  "NEW      ARC       17  03-07-94  Upload of the week"
//   either, no extension             "README              5  03-07-94"
//   a date not known, no description "NEW.ARC            17"
// The name stands in columns 1-12, the size right-aligned in 14-21 (a longer
// one pushes the rest on), the date MM-DD-YY in 24-31, the description from
// column 34: its bytes below 32 become blanks, and it is cut to 45
// characters, a line of a FILE_ID.DIZ.
#pragma once

#include <cstdint>
#include <optional>

#include "audit/listing_text.h"
#include "base/text_value.h"
#include "host/disk/disk.h"

namespace dl {

// Dotted: "NAME.EXT" within the 12 columns; columnar: the FileKey itself.
enum class NameForm { Dotted, Columnar };

// The form most of the listing's naming lines have; dotted when as many are
// columnar, and when it has none.
NameForm usual_name_form(const ListingText& listing);

// The line for the file of `key` (a FileKey, as the scan makes it).
TextValue listing_entry(const TextValue& key, NameForm form, std::uint64_t size,
                        const std::optional<host::FileDate>& date, const TextValue& description);

}  // namespace dl
