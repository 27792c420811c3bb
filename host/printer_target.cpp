/*
 * Turns the printer target text into a Printer, and tells beforehand why a target is to be
 * refused. Both go through parse_printer_target(), which separates a path from a command behind a
 * bar. The refusal check compares files by device and inode, not by spelling, and gives a message,
 * or nothing where it has no objection. make_printer() does not run that check itself, so the
 * caller must ask first.
 */
#include "host/printer_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <new>

#include "base/failure.h"
#include "host/device_printer.h"
#include "host/drive_file.h"
#include "host/spooler_printer.h"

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
    // Only a buffer too small is worth another try: 256 bytes, then 512, 1024 and so on.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string absolute(const std::string& path) {
  // front() needs a non-empty path, which parse_printer_target() ensures. With no known directory
  // the path stays relative.
  if (path.front() == '/') return path;
  const std::string directory = current_directory();
  return directory.empty() ? path : directory + "/" + path;
}

// Identifies a file whatever path, hard link or descriptor reaches it; an inode number alone is
// unique only within one file system.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

FileId id_of(const struct stat& status) { return FileId{status.st_dev, status.st_ino}; }

std::optional<FileId> id_of_path(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return id_of(status);
}

std::optional<FileId> id_of_descriptor(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return id_of(status);
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // "out" gives ".", "/out" gives "/", "a/out" gives "a".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The path that open() would reach: the links of its last part followed, also
// a dangling one, whose target open(O_CREAT) would make.
std::string follow_links(std::string path) {
  // The bound ends a loop of links.
  for (int hop = 0; hop < 40; ++hop) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // readlink() fails on what is no link, which is the normal end. A filled buffer may hold a
    // cut-off target, so it is not followed.
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    // A relative target counts from the link's own directory: "a/lp" linked to "../b" becomes
    // "a/../b".
    path = target.front() == '/' ? target : parent_of(path) + "/" + target;
  }
  return path;
}

}  // namespace

std::optional<std::string> printer_target_refusal(const std::string& target,
                                                  const DriveMap& drives) {
  const std::optional<PrinterTarget> parsed = parse_printer_target(target);
  if (!parsed || parsed->kind == PrinterTarget::Kind::Command) return std::nullopt;
  const std::string path = follow_links(parsed->text);
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    const FileId file = id_of(status);
    const char* const standard[] = {"input", "output", "error"};
    for (int fd = 0; fd <= 2; ++fd) {
      // A closed descriptor gives no id and so equals no file.
      if (id_of_descriptor(fd) == file) {
        return "'" + target + "' is the program's own standard " + standard[fd];
      }
    }
    if (id_of_path("/proc/self/exe") == file) return "'" + target + "' is the program itself";
  } else if (errno != ENOENT || path.rfind("/dev/", 0) == 0) {
    // Nothing that the first byte would make: it fails there, as a printer.
    return std::nullopt;
  }
  // Reached for an existing regular file and for one that opening would create, so the parent
  // directory is looked up, not the file.
  if (std::optional<char> letter = drive_of_directory(parent_of(path), drives)) {
    return "'" + target + "' is in drive " + *letter + ": (" + drives.directory(*letter) +
           "), whose files the run reads and writes";
  }
  return std::nullopt;
}

std::optional<PrinterTarget> parse_printer_target(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (text.front() != '|') return PrinterTarget{PrinterTarget::Kind::Path, text};
  // "|lpr -s" gives the command "lpr -s"; a bar with only blanks after it is no target.
  std::string command = text.substr(1);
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
    // A target that is given but names nothing means no printer, not a fall back to the default
    // path.
    if (!parsed) return std::make_unique<AbsentPrinter>();
    if (parsed->kind == PrinterTarget::Kind::Command) {
      return std::make_unique<SpoolerPrinter>(parsed->text, current_directory(), timeout_seconds);
    }
    return std::make_unique<DevicePrinter>(absolute(parsed->text), timeout_seconds);
  });
}

}  // namespace dl::host
