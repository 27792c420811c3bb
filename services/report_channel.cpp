/*
 * Passes each report line to whatever channel 1 is open on. The console and the file get the line
 * whole, while the printer gets it byte by byte, with its column tracked here. finish_printer()
 * and release_printer() share one flag, so the printer is finished at most once.
 */
#include "services/report_channel.h"

#include "base/failure.h"
#include "host/printer/printer.h"
#include "services/channels.h"
#include "services/console.h"

namespace dl {

ReportChannel::ReportChannel(Channels& channels, Console& console, host::Printer& printer)
    : channels_(channels), console_(console), printer_(printer) {}

void ReportChannel::open(const TextValue& name) {
  channels_.open(kChannel, ChannelMode::Output, name);
}

void ReportChannel::line(const TextValue& text) {
  switch (channels_.target(kChannel)) {
    case ChannelTarget::Screen: console_.report_line(text); break;
    case ChannelTarget::Printer: print_line(text); break;
    case ChannelTarget::DiskFile:
      // The line and its end are one text, as long as any other may be.
      if (text.size() + 2 > static_cast<std::size_t>(kMaxTextLength)) raise(kIllegalFunctionCall);
      channels_.write(kChannel, text, "\r\n");
      break;
    case ChannelTarget::Keyboard: raise(kBadFileMode);
  }
}

bool ReportChannel::to_file() const {
  return channels_.is_open(kChannel) && channels_.target(kChannel) == ChannelTarget::DiskFile;
}

void ReportChannel::finish_printer() {
  if (printer_finished_ || !channels_.is_open(kChannel) ||
      channels_.target(kChannel) != ChannelTarget::Printer) {
    return;
  }
  // Set before the wait, so that a failure raised below does not let release_printer() finish the
  // printer again.
  printer_finished_ = true;
  host::PrinterStatus status = printer_.finish();
  if (status.io_error) raise(kDeviceFault);
  if (status.timeout) raise(kDeviceTimeout);
}

void ReportChannel::release_printer() {
  if (printer_finished_) return;
  printer_finished_ = true;
  printer_.finish();
}

void ReportChannel::print_line(const TextValue& text) {
  // The column is 0 after a completed line, so this break serves a line that a printer failure cut
  // short.
  if (length(text) > kPrinterWidth - printer_column_ && printer_column_ != 0) print_byte(13);
  for (char c : text) print_byte(static_cast<unsigned char>(c));
  // After exactly 80 printable characters from column 0 the break has already been sent, so this
  // one adds an empty line.
  print_byte(13);
}

// A byte 13 always takes a byte 10 with it.
void ReportChannel::print_byte(unsigned char byte) {
  send(byte);
  if (byte == 13) {
    printer_column_ = 0;
    send(10);
  } else if (byte >= 32) {
    if (++printer_column_ == kPrinterWidth) print_byte(13);
  }
}

void ReportChannel::send(unsigned char byte) {
  host::PrinterStatus status = printer_.send(byte);
  // Tested first, because io_error alone would report this case as a plain device fault.
  if (status.out_of_paper && status.io_error) raise(kOutOfPaper);
  if (status.io_error) raise(kDeviceFault);
  if (status.timeout) raise(kDeviceTimeout);
}

}  // namespace dl
