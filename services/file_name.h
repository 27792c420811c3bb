// File and device names as open and delete read them.
#pragma once

#include <string>

#include "base/text_value.h"

namespace dl {

struct ResolvedName {
  enum class Kind { Malformed, DiskFile, Device };
  Kind kind = Kind::Malformed;
  char drive = 0;        // DiskFile: A-Y, upper case
  std::string device;    // Device: "KYBD", "SCRN", "LPT1", ..., upper case
  std::string dos_name;  // DiskFile: "NAME.EXT" or "NAME", upper case, no blanks
};

// Resolution, with the current drive for names without a prefix. A prefix is
// the text before the first ":"; one letter A-Y (either case) is a drive, two
// or more characters a device of the table KYBD SCRN LPT1 LPT2 LPT3 CAS1 COM1
// COM2 (either case), whose file name must pass the 8.3 folding but is unused.
//   "BBS.ERR"    => DiskFile current "BBS.ERR"       "b:dir07" => DiskFile B "DIR07"
//   "LPT1:"      => Device LPT1                      "kybd:DIR99" => Device KYBD
//   "AB:DIR99"   => Malformed (no such device)       "Z:X" ":X" "1:X" => Malformed
//   ".X" "ABCDEFGHI.X", a byte below 0x20 anywhere   => Malformed
//   "ABCDEFGHIJKL" => "ABCDEFGH.IJK" (no dot: 9-11 become the extension; the rest dropped)
//   "MODEM.DOCX"   => "MODEM.DOC" (beyond the third after the dot: dropped)
//   "READ.ME  "    => dos_name "READ.ME"; "" and "C:" => DiskFile, dos_name ""
ResolvedName resolve_name(const TextValue& name, char current_drive);

}  // namespace dl
