// A report channel over a fake disk and printer, with a scripted console whose
// screen is the transcript: what the report tests share.
#pragma once

#include <string>

#include "host/console/script_console.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/report_channel.h"
#include "support/fake_disk.h"
#include "support/fake_printer.h"

namespace dl::test {

struct ReportFixture {
  FakeDisk disk;
  host::FakePrinter printer;
  std::string transcript;
  host::ScriptConsole device{"", &transcript};
  Console console{device};
  Channels channels{disk, true, &console};
  ReportChannel report{channels, console, printer};
};

}  // namespace dl::test
