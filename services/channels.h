// Channels: the numbers 1 to 127 under which files and devices are open for
// reading text, writing text, or fixed-length records.
//
// Every operation that cannot do its work raises an ErrorCode and does not
// return; the codes are those of the channel failure table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/text_value.h"

namespace dl {

namespace host {
class Disk;
class BlockFile;
}  // namespace host

enum class ChannelMode { Input, Output, Records };

enum class ChannelTarget { DiskFile, Keyboard, Screen, Printer };

// A file or device name as open and delete read it.
struct ResolvedName {
  enum class Kind { Malformed, DiskFile, Device };
  Kind kind = Kind::Malformed;
  char drive = 0;        // DiskFile: A-Y, upper case
  std::string device;    // Device: "KYBD", "SCRN", "LPT1", ..., upper case
  std::string form83;    // DiskFile: 11 characters, name and extension blank-filled
  std::string dos_name;  // DiskFile: "NAME.EXT" or "NAME", upper case, no blanks
};

// Resolution, with the current drive for names without a prefix:
//   "BBS.ERR"   => DiskFile current "BBS     ERR"   "b:dir07" => DiskFile B "DIR07      "
//   "LPT1:"     => Device LPT1                      "KYBD:DIR99" => Device KYBD
//   "AB:DIR99"  => Malformed (no such device)       "Z:X", ":X", "1:X" => Malformed
//   ".X", "ABCDEFGHI.X", a byte below 0x20          => Malformed
//   "ABCDEFGHIJKL" => "ABCDEFGHIJK" (no dot: 9-11 become the extension; the rest dropped)
ResolvedName resolve_name(const TextValue& name, char current_drive);

// Where the keyboard device's bytes come from.
class KeyboardSource {
 public:
  virtual ~KeyboardSource() = default;
  // Waits for one character key and gives its code (1-255).
  virtual int read_character() = 0;
};

class Channels {
 public:
  // `printer_present` decides whether "LPT1" exists; LPT2 and LPT3 never do.
  Channels(host::Disk& disk, bool printer_present, KeyboardSource* keyboard);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // `record_length` is used in Records mode only; 0 means 128.
  void open(int number, ChannelMode mode, const TextValue& name, int record_length = 0);
  bool is_open(int number) const;
  // The target of an open channel; raises 52 when it is not open.
  ChannelTarget target(int number) const;

  // Reading mode: one line of at most 255 characters.
  TextValue read_line(int number);
  // Reading mode: true when nothing but the end of the data (or 0x1A) is left.
  bool end_of_input(int number);

  // Writing mode on a disk file: the bytes join the pending block; a full block
  // is written when the next byte arrives. Device targets are not written here.
  void write(int number, const TextValue& bytes);

  // Records mode: fields laid out from the first byte of the record buffer.
  void declare_fields(int number, const std::vector<int>& widths);
  // The bytes of field `index` (from 0) in the record buffer, exactly its width.
  TextValue field(int number, int index) const;
  // Copies `source` into the field, blank-filled or cut to its width.
  void assign_field(int number, int index, const TextValue& source);
  void write_record(int number, int record);
  void read_record(int number, int record);

  // A writing disk channel gets its 0x1A and last block first. Closing a number
  // that is not open does nothing.
  void close(int number);
  // Closes every open channel, the most recently opened first.
  void close_all();

  void delete_file(const TextValue& name);

 private:
  struct Channel;
  Channel* find(int number) const;

  host::Disk& disk_;
  bool printer_present_;
  KeyboardSource* keyboard_;
  std::vector<std::unique_ptr<Channel>> open_;  // in the order opened
};

}  // namespace dl
