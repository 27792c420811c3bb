// The first printer port, as the host provides it.
#pragma once

#include <cstdint>

namespace dl::host {

// The printer's status after a byte, as its port reports it.
struct PrinterStatus {
  bool timeout = false;       // the byte was not taken within the time limit
  bool io_error = false;
  bool out_of_paper = false;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // False when the host has no printer: opening "LPT1:" then gives 68.
  virtual bool present() = 0;
  // Sends the initialise signal; called once at program start when present.
  virtual void initialise() = 0;
  // Hands one byte to the printer and reports the status after it.
  virtual PrinterStatus send(std::uint8_t byte) = 0;
};

}  // namespace dl::host
