/*
 * Translates two port lines of opposite polarity into flags; timeout is left false here.
 */
#include "host/printer/port_status.h"

#include <linux/lp.h>

namespace dl::host {

PrinterStatus printer_status_from_port(int port_status) {
  PrinterStatus status;
  status.io_error = (port_status & LP_PERRORP) == 0;
  status.out_of_paper = (port_status & LP_POUTPA) != 0;
  return status;
}

}  // namespace dl::host
