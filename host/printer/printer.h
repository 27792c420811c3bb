// The first printer port, as the host provides it.
#pragma once

#include <cstdint>

namespace dl::host {

// The printer's status after a byte, as its port reports it.
struct PrinterStatus {
  bool timeout = false;  // the byte was not taken within the time limit
  bool io_error = false;
  bool out_of_paper = false;
};

// The status of a byte that could not be handed over at all.
inline PrinterStatus io_error_status() {
  PrinterStatus status;
  status.io_error = true;
  return status;
}

class Printer {
 public:
  virtual ~Printer() = default;
  // False when the host has no printer: opening "LPT1:" then gives 68.
  virtual bool present() = 0;
  // Sends the initialise signal; called once at program start when present.
  virtual void initialise() = 0;
  // Hands one byte to the printer and reports the status after it. Bytes
  // already taken stay taken whatever a later byte reports.
  virtual PrinterStatus send(std::uint8_t byte) = 0;
  // Ends the run's printing: the target is closed and a spooler command is
  // waited for, so that its job holds every byte taken. Called once at program
  // end; nothing is sent after it. The status tells whether the target ended
  // cleanly; closing the report channel raises no code from it.
  virtual PrinterStatus finish() { return {}; }
};

}  // namespace dl::host
