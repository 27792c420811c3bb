// The report channel: channel 1, opened once on "LPT1:", "BBS.ERR" or "SCRN:".
//
//   target    width  line end
//   console   W      the console's line end (report lines are screen lines
//                    whose every byte is drawn as its glyph: a listing's
//                    bytes are data, never console controls)
//   printer   80     13, 10; a byte of 32 or more that brings the column to 80
//                    is followed at once by 13, 10
//   file      none   13, 10; the file is written in whole 128-byte blocks and
//                    ends with 0x1A when closed
//
// The printer column starts at 0 with the program, returns to 0 at every byte
// 13, stays put for bytes below 32 and grows by one for every other byte.
#pragma once

#include "base/text_value.h"

namespace dl {

class Channels;
class Console;
namespace host {
class Printer;
}

class ReportChannel {
 public:
  static constexpr int kChannel = 1;
  static constexpr int kPrinterWidth = 80;

  ReportChannel(Channels& channels, Console& console, host::Printer& printer);

  // Raises 55 when channel 1 is open, 68 without a printer, 67 when the file
  // cannot be made, and the disk's codes.
  void open(const TextValue& name);

  // Raises 52 when channel 1 is not open; on the printer 27, 25 or 24 as its
  // status after a byte says; on the file 61 when the disk is full.
  void line(const TextValue& text);

  // True while the channel is open on the report file: a line is then written
  // at once, without waiting on a device.
  bool to_file() const;

  // At the normal end, before all channels are closed: a printer that is a
  // spooler is waited for, and a job it refused is no success. Raises 25 when
  // the printer failed the job, 24 when it did not end in time.
  void finish_printer();

  // At program end on every way out: lets the printer go without a report.
  void release_printer();

 private:
  void print_line(const TextValue& text);
  void print_byte(unsigned char byte);
  void send(unsigned char byte);

  Channels& channels_;
  Console& console_;
  host::Printer& printer_;
  int printer_column_ = 0;
  bool printer_finished_ = false;
};

}  // namespace dl
