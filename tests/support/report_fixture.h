// A report channel over a fake disk and printer, with a scripted console whose
// screen is the transcript: what the report tests share.
#pragma once

#include <string>

#include "services/channels.h"
#include "services/console.h"
#include "services/report_channel.h"
#include "support/fake_disk.h"
#include "support/fake_printer.h"
#include "support/string_console.h"

namespace dl::test {

struct ReportFixture {
  FakeDisk disk;
  host::FakePrinter printer;
  std::string transcript;
  test::StringConsole device{"", &transcript};
  Console console{device};
  Channels channels{disk, true, &console};
  ReportChannel report{channels, console, printer};
};

}  // namespace dl::test
