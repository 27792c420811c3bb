/*
 * Turns the optional target text into a printer object. The text is first sorted into path or
 * command, then make_printer() builds the matching class, or an absent printer when there is
 * nothing to use. Building opens no device and starts no command; it only fixes the paths and the
 * time limit for later.
 */
#include "host/printer/printer_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <new>

#include "base/failure.h"
#include "host/printer/device_printer.h"
#include "host/printer/spooler_printer.h"

namespace dl::host {

namespace {

// The host without a printer port.
class AbsentPrinter final : public Printer {
 public:
  bool present() override { return false; }
  void initialise() override {}
  // Never called: the report channel does not open an absent printer.
  PrinterStatus send(std::uint8_t) override { return io_error_status(); }
};

// Any stat() failure counts as missing, including a directory that may not be searched.
bool exists(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0;
}

// The directory the program is in; empty when it cannot be known.
std::string current_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    // ERANGE means the buffer was too short, so it doubles from 256 to 512 and so on; another
    // error ends the search.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// `path` must not be empty, which parse_printer_target() ensures by refusing empty text.
std::string absolute(const std::string& path) {
  if (path.front() == '/') return path;
  const std::string directory = current_directory();
  return directory.empty() ? path : directory + "/" + path;
}

}  // namespace

std::optional<PrinterTarget> parse_printer_target(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (text.front() != '|') return PrinterTarget{PrinterTarget::Kind::Path, text};
  std::string command = text.substr(1);
  // Blanks are looked for but not removed: "| lp" keeps its leading space.
  if (command.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return PrinterTarget{PrinterTarget::Kind::Command, command};
}

std::unique_ptr<Printer> make_printer(const std::optional<std::string>& target,
                                      double timeout_seconds) {
  assert(std::isfinite(timeout_seconds) && timeout_seconds >= 0);
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<Printer> {
    if (!target) {
      if (!exists(kDefaultPrinterPath)) return std::make_unique<AbsentPrinter>();
      return std::make_unique<DevicePrinter>(kDefaultPrinterPath, timeout_seconds);
    }
    const std::optional<PrinterTarget> parsed = parse_printer_target(*target);
    if (!parsed) return std::make_unique<AbsentPrinter>();
    if (parsed->kind == PrinterTarget::Kind::Command) {
      return std::make_unique<SpoolerPrinter>(parsed->text, current_directory(), timeout_seconds);
    }
    // The path is opened later, so it is made absolute now; a change of directory in between would
    // otherwise lead to another file.
    return std::make_unique<DevicePrinter>(absolute(parsed->text), timeout_seconds);
  });
}

}  // namespace dl::host
