// A printer reached through a path: a Linux parallel port, any other device
// (a USB printer's /dev/usb/lp0, a pty), a FIFO, or a plain file.
//
// The path is opened once, non-blocking and without becoming the controlling
// terminal: a character device at initialise() (so a parallel port gets its
// initialise signal at program start), anything else at the first byte. A
// plain file is created or truncated then, so a run that prints nothing leaves
// an existing file as it was. Each byte is one write, so bytes taken before a
// failure stay written.
//
// What a byte can meet => its status:
//   written                                          => {}
//   not taken within the time limit (full buffer)    => timeout
//   a FIFO without reader (ENXIO) or a busy port (EBUSY) for the whole limit
//                                                    => timeout
//   the reader has gone (EPIPE), any other write or open error,
//   a directory that does not exist                  => io_error
//   a parallel port whose driver refuses it for lack of paper (ENOSPC)
//                                                    => io_error, out_of_paper
// A path under /dev/ is never created: a device that has gone (a USB printer
// unplugged) is an io_error, not a new plain file among the devices.
// On a parallel port (a character device that answers LPGETSTATUS) the port's
// status after the byte is added, as printer_status_from_port() reads it.
#pragma once

#include <string>

#include "host/printer/deadline_write.h"
#include "host/printer/printer.h"
#include "host/system.h"

namespace dl::host {

class DevicePrinter final : public Printer {
 public:
  DevicePrinter(std::string path, double timeout_seconds);
  ~DevicePrinter() override;
  DevicePrinter(const DevicePrinter&) = delete;
  DevicePrinter& operator=(const DevicePrinter&) = delete;

  // A path was given, so the printer is there; whether it takes bytes shows
  // at the first one.
  bool present() override { return true; }
  void initialise() override;
  PrinterStatus send(std::uint8_t byte) override;
  // Closes the path; io_error when the close reports a failed write.
  PrinterStatus finish() override;

 private:
  // Opens the path, retrying a FIFO without reader until `deadline`. On
  // failure fd_ stays closed and the status says why.
  PrinterStatus open_path(Deadline deadline);
  void adopt(system::Fd fd);

  std::string path_;
  double timeout_seconds_;
  system::Fd fd_;
  bool parallel_port_ = false;
  bool finished_ = false;
};

}  // namespace dl::host
