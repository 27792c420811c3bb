// Which printer the host offers: the target of `--printer TARGET`, or the
// default port.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/printer/printer.h"

namespace dl::host {

// The printer used when no target is given, if it exists.
constexpr const char* kDefaultPrinterPath = "/dev/lp0";

struct PrinterTarget {
  enum class Kind { Path, Command };
  Kind kind = Kind::Path;
  std::string text;  // the path, or the command without its '|'
};

// The TARGET of `--printer TARGET`:
//   "/dev/usb/lp0"    => Path "/dev/usb/lp0"
//   "report.prn"      => Path "report.prn"
//   "|lp -d QUEUE"    => Command "lp -d QUEUE"
//   "| lp"            => Command " lp" (the shell skips the blank)
//   "", "|", "|  "    => none: no such target
std::optional<PrinterTarget> parse_printer_target(const std::string& text);

// The printer for the run, each byte given `timeout_seconds` to be taken:
//   no target, kDefaultPrinterPath exists  => that port
//   no target, no kDefaultPrinterPath      => no printer (present() false: 68)
//   a path                                 => that device or file (device_printer.h)
//   a command                              => that command (spooler_printer.h)
//   a target parse_printer_target() refuses => no printer; the option parser
//                                              rejects such a target first
// Every given target is present, even a path that cannot be opened or made:
// the operator asked for it, and its first byte then fails with io_error (25
// "Device Fault"), the answer of a printer that is there but does not work.
// A relative path, and a command's working directory, are taken from the
// directory the program is in at this call. Raises 7 "Out of memory" only.
std::unique_ptr<Printer> make_printer(const std::optional<std::string>& target,
                                      double timeout_seconds);

}  // namespace dl::host
