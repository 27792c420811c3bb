// The reply rules of prompted input: the value a typed line gives, or nothing
// when the line is not acceptable (the operator is asked again).
//
// Leading blanks are skipped. A value that opens with a double quote runs to
// the next double quote, or to the end of the line; otherwise it runs to the
// first comma or the end of the line, its trailing blanks removed. After the
// value only blanks may follow. No case is changed. Blanks are code 32 only.
//   "C"                  => C
//   "  C D  "            => C D
//   ""  (Enter at once)  => (empty)
//   "   "                => (empty)
//   "c"                  => c
//   "C,D"                => not acceptable
//   ","                  => not acceptable
//   "\"C,D\""            => C,D
//   "\" C"  (no closing) => " C" (blank, C)
//   "\"C\" D"            => not acceptable
//   "\"C\"  "            => C
//   "A\"B"               => A"B  (a quote inside an unquoted value)
#pragma once

#include <optional>

#include "base/text_value.h"

namespace dl {

std::optional<TextValue> reply_value(const TextValue& line);

}  // namespace dl
