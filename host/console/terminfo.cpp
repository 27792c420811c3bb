/*
 * Asks curses for the terminal's capabilities and turns its several failure values into an empty
 * string, -1 or false. terminfo_load has to succeed before any lookup, since they read the entry
 * it makes current.
 */
#include "host/console/terminfo.h"

#include <curses.h>
#include <term.h>

namespace dl::host {
namespace {

// tputs hands the bytes out one at a time to a plain function.
std::string* collected = nullptr;

int collect(int byte) {
  collected->push_back(static_cast<char>(byte));
  return byte;
}

std::string padded_out(const char* capability) {
  std::string bytes;
  collected = &bytes;
  tputs(capability, 1, collect);
  collected = nullptr;
  return bytes;
}

const char* raw_string(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for a capability the terminal lacks and -1 as a pointer for a name that is
  // no string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

}  // namespace

bool terminfo_load(int fd) {
  int status = 0;
  return setupterm(nullptr, fd, &status) == OK;
}

void terminfo_release() {
  if (cur_term != nullptr) del_curterm(cur_term);
  // Nulled so that a second release finds nothing to free.
  cur_term = nullptr;
}

std::string terminfo_string(const char* name) {
  const char* value = raw_string(name);
  return value == nullptr ? std::string() : padded_out(value);
}

std::string terminfo_string(const char* name, int first, int second) {
  const char* value = raw_string(name);
  if (value == nullptr) return std::string();
  // The result lies in storage tparm reuses, so padded_out copies it at once.
  const char* filled =
      tparm(value, static_cast<long>(first), static_cast<long>(second), 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return filled == nullptr ? std::string() : padded_out(filled);
}

int terminfo_number(const char* name) {
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool terminfo_flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace dl::host
