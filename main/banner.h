// The banner of both programs, shown at step 40.
#pragma once

namespace dl::banner {

inline constexpr const char* kProgramName = "DLAUDIT";
inline constexpr const char* kAuthor = "R. HARTLEY";
inline constexpr const char* kDataNumber = "(555) 201-7734";
inline constexpr const char* kVoiceNumber = "(555) 201-7730";

}  // namespace dl::banner
