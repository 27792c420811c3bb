// The terminfo database, kept apart because its header defines a macro for
// every capability name (lines, columns, bell, ...).
#pragma once

#include <string>

namespace dl::host {

// Loads the entry of $TERM for `fd`; false when there is none.
bool terminfo_load(int fd);
// Frees what terminfo_load took.
void terminfo_release();

// A string capability with its padding removed; "" when absent.
std::string terminfo_string(const char* name);
// A string capability with two parameters filled in (csr, cup); "" when absent.
std::string terminfo_string(const char* name, int first, int second);
// A numeric capability; -1 when absent.
int terminfo_number(const char* name);
bool terminfo_flag(const char* name);

}  // namespace dl::host
