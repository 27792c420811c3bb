// DOS file names as the host's directories show them: which host directory
// entries the program can see, and by what name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/packed_name.h"

namespace dl {

// A valid 8.3 name: 1 to 8 characters, optionally "." and 1 to 3 more; every
// character printable ASCII (0x21-0x7E) other than " * + , / : ; < = > ? [ \ ] |
// and at most one dot. Case is not checked.
//   "DIR01" "MODEM.DOC" "A.B" "12345678.123" "~$X!.#1" => valid
//   "" ".X" "X." "A.B.C" "ABCDEFGHI" "A.BCDE" "A B" "A*B" "A/B" "\xe9" => invalid
bool is_dos_name(std::string_view name);

// The DOS name of a blank-filled name field and extension field, as a key, an
// 8.3 form or a directory entry holds them: trailing blanks dropped, a dot
// between the two when there is an extension.
//   "MODEM   ", "DOC" => "MODEM.DOC"   "README  ", "   " => "README"
std::string dos_name_of_fields(std::string_view name, std::string_view extension);

// The DOS name by which a host directory entry is seen, or none when the
// entry's name, folded to upper case, is not a valid 8.3 name (whether the
// entry is a regular file is the caller's question).
//   "dir01" => "DIR01"   "Bbs.Err" => "BBS.ERR"
//   "." ".." ".profile" "longname.text" "a.b.c" "caf\xc3\xa9" => none
std::optional<std::string> dos_name_of_host_entry(std::string_view host_name);

// The same without making a text, for the listing of a whole directory: the
// DOS name is folded into `folded`, and its length returned; 0 when there is
// none.
constexpr std::size_t kLongestDosName = 12;
std::size_t fold_host_entry(std::string_view host_name, char (&folded)[kLongestDosName]);

// The same in one look at each byte of a name ended by 0x00, as a directory
// entry holds it: the DOS name packed, and which bytes of the host name are
// lower-case letters. No byte past the 13th is read.
//   "Zed.doc" => "ZED.DOC", bits 10, 9, 7, 6, 5   "DIR01" => "DIR01", none
//   "." "long name.txt" "a.b.c" => length 0
struct FoldedName {
  PackedName dos_name{};
  std::uint16_t lower_case = 0;  // bit 11 - i for byte i
  std::size_t length = 0;        // of the name; 0 when it folds to no DOS name
};
FoldedName fold_host_entry(const char* host_name);

}  // namespace dl
