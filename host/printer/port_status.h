// The status byte of a Linux parallel port, as LPGETSTATUS gives it, read as a
// printer status. Two lines count: paper out (LP_POUTPA, 0x20, active high)
// and error (LP_PERRORP, 0x08, active low: the bit is clear while the printer
// reports an error). Busy, acknowledge and select do not fail a byte.
//   0x18 (error line high, selected)       => {}
//   0x10 (error line low)                  => io_error
//   0x38 (paper out, error line high)      => out_of_paper
//   0x30 (paper out, error line low)       => out_of_paper, io_error
//   0x98, 0x58 (busy or ack, no error)     => {}
#pragma once

#include "host/printer/printer.h"

namespace dl::host {

PrinterStatus printer_status_from_port(int port_status);

}  // namespace dl::host
