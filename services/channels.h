// Channels: the numbers 1 to 127 under which files and devices are open for
// reading text, writing text, or fixed-length records.
//
// Every operation that cannot do its work raises an ErrorCode and does not
// return. The codes, by operation (checked in the order given):
//   open:   malformed name => 52; number outside 1-127 => 52; number open => 55;
//           Records mode with a record length below 0 or above 32767 => 5;
//           device: CAS1 COM1 COM2, or KYBD without a keyboard => 68; a direction
//           the device lacks (KYBD writing, SCRN and LPTn reading, any device in
//           Records mode) => 54; LPTn writing without that port => 68;
//           reading a missing file => 53; writing a file open on another
//           channel => 55; a file that cannot be made => 67; no memory => 7
//   read_line:    not open => 52; writing => 62; records => 54; at the end => 62
//   end_of_input: not open => 52; writing or records => 54; keyboard => 5
//   write:        not open => 52; not writing, or a device => 54
//   fields:       not open => 52; not records => 54; (record_file.h)
//   records:      not open or not records => 54; (record_file.h)
//   delete_file:  malformed or device name => 64; no such file => 53; open => 55
// and from the disk 70 "Disk Write Protect", 71 "Disk not Ready", 72 "Disk
// Media Error". A block write for which the disk has no room raises 61 "Disk
// full" and closes the channel at once: nothing more reaches that file, not
// even the 0x1A of a text file. Another refused block write raises 57.
//
// The keyboard device's lines come from the KeyboardSource; the screen and the
// printer are opened and closed here, but their bytes are the report channel's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_value.h"
#include "services/file_name.h"
#include "services/text_reader.h"

namespace dl {

namespace host {
class Disk;
class BlockFile;
}  // namespace host

enum class ChannelMode { Input, Output, Records };

enum class ChannelTarget { DiskFile, Keyboard, Screen, Printer };

// Where the keyboard device's bytes come from.
class KeyboardSource {
 public:
  virtual ~KeyboardSource() = default;
  // Waits for one character key and gives its code (1-255).
  virtual int read_character() = 0;
};

class RecordFile;

class Channels {
 public:
  // `printer_present` decides whether "LPT1" exists; LPT2 and LPT3 never do.
  // Without a keyboard, "KYBD" is not provided.
  Channels(host::Disk& disk, bool printer_present, KeyboardSource* keyboard);
  // Closes what is still open, as close_all() would, and reports nothing.
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // `record_length` is used in Records mode only; 0 means 128. A failed open
  // leaves the number closed.
  void open(int number, ChannelMode mode, const TextValue& name, int record_length = 0);
  bool is_open(int number) const;
  // The target of an open channel; raises 52 when it is not open.
  ChannelTarget target(int number) const;

  // Reading mode: one line of at most 255 characters (text_reader.h).
  TextValue read_line(int number);
  // The same, a lone LF read as `lone` says, and what ended the line.
  EndedLine read_ended_line(int number, LoneLineFeed lone);
  // Reading mode on a disk file: true when nothing but the end of the data (or
  // a 0x1A) is left; false when only NULs are left. Consumes nothing.
  bool end_of_input(int number);

  // Writing mode on a disk file: the bytes join the pending block; a full block
  // is written when the next byte arrives (text_writer.h).
  void write(int number, const TextValue& bytes);
  // The same for `bytes` and then `ending`, as one write (TextWriter).
  void write(int number, std::string_view bytes, std::string_view ending);

  // Records mode: fields laid out from the first byte of the record buffer,
  // replacing any declared before.
  void declare_fields(int number, const std::vector<int>& widths);
  // The bytes of field `index` (from 0) in the record buffer, exactly its width.
  TextValue field(int number, int index) const;
  // The same bytes in place: a view of the record buffer, which stays where
  // it is while the channel is open, so the view shows every record read (and
  // every assignment) until the channel is closed.
  std::string_view field_bytes(int number, int index) const;
  // Copies `source` into the field, blank-filled or cut to its width.
  void assign_field(int number, int index, const TextValue& source);
  void write_record(int number, int record);
  // The same for a record's bytes given (RecordFile::write_record_from).
  void write_record_from(int number, int record, const std::uint8_t* bytes);
  void read_record(int number, int record);
  // The record file of a channel open in Records mode, else null: for a
  // caller that reads records straight from where the file is mapped
  // (RecordFile::read_mapped), and reads them here when that fails.
  RecordFile* records_of(int number) const;
  // From now on the records written past the end of the file are held
  // (RecordFile::Appends::Held) until write_held_records() or the close.
  void hold_appended_records(int number);
  // The records held back past the file's end, written (record_file.h).
  void write_held_records(int number);

  // A writing disk channel gets its 0x1A and last block first. The number is
  // free afterwards even when that fails (the failure is then raised).
  // Closing a number that is not open does nothing.
  void close(int number);
  // Closes every open channel, the most recently opened first; when closing
  // one fails, the rest are still closed and the first failure is raised.
  void close_all();

  void delete_file(const TextValue& name);

 private:
  struct Channel;
  Channel* find(int number) const;
  // A channel in Records mode (54 otherwise).
  Channel& records_channel(int number) const;
  // The same for the field operations, which raise 52 for a closed number.
  Channel& field_channel(int number) const;
  // Takes the channel out of the table; its file is released unwritten.
  void drop(const Channel& channel);
  bool open_on_disk(char drive, const std::string& dos_name) const;
  void open_device(Channel& channel, const std::string& device);
  void open_disk_file(Channel& channel, const ResolvedName& name, int record_length);

  host::Disk& disk_;
  bool printer_present_;
  KeyboardSource* keyboard_;
  std::vector<std::unique_ptr<Channel>> open_;  // in the order opened
  // The same channels by number, for the record reads and writes: a work file
  // sorted in place takes millions of them.
  std::array<Channel*, 128> by_number_{};
};

}  // namespace dl
