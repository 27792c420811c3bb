// One area's listing as it is checked (--areas), for the listeners of the run.
#pragma once

#include <string>

#include "audit/listing_format.h"
#include "audit/run_events.h"

namespace dl {

struct AreaCheck {
  int number = 0;
  std::string path{};     // PATH as the areas file gives it
  std::string listing{};  // the listing's host path, or where it was looked for
  // The area's host directory; "" when it was not found.
  std::string directory{};
  ListingFormat format = ListingFormat::Auto;  // once read, the form it was read in
  ListingResult result = ListingResult::Checked;
};

}  // namespace dl
