// libarchive, loaded the first time an archive is read, not when the program
// starts: the library and those it needs (ICU, libxml2, the compressors) take
// about a millisecond to load, which a run that reads no archive would pay at
// every start, a tenth of a run on a small board. Only the functions the
// archive reader calls are looked up.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace dl {

struct ArchiveLibrary {
  using Support = int (*)(struct archive*);

  decltype(&::archive_read_new) read_new;
  decltype(&::archive_read_free) read_free;
  decltype(&::archive_read_set_callback_data) set_callback_data;
  decltype(&::archive_read_set_read_callback) set_read_callback;
  decltype(&::archive_read_set_seek_callback) set_seek_callback;
  decltype(&::archive_read_set_skip_callback) set_skip_callback;
  decltype(&::archive_read_open1) open1;
  decltype(&::archive_read_next_header) next_header;
  decltype(&::archive_read_data_block) data_block;
  decltype(&::archive_read_has_encrypted_entries) has_encrypted_entries;
  decltype(&::archive_set_error) set_error;
  decltype(&::archive_error_string) error_string;
  decltype(&::archive_errno) error_number;
  decltype(&::archive_format) format;
  decltype(&::archive_format_name) format_name;
  decltype(&::archive_filter_count) filter_count;
  decltype(&::archive_filter_name) filter_name;
  decltype(&::archive_filter_code) filter_code;
  decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8;
  decltype(&::archive_entry_pathname) entry_pathname;
  decltype(&::archive_entry_is_encrypted) entry_is_encrypted;
  decltype(&::archive_entry_filetype) entry_filetype;
  // The read supports of the formats and compressions the reader asks for
  // that this build of the library has, in the reader's order.
  std::vector<Support> supports;
};

// Loads the library once; false, with the loader's reason in `error`, when it
// cannot be loaded or lacks a function the reader calls. Safe to call again.
bool load_archive_library(std::string& error);

// The library, loaded; a run that reads archives has loaded it at its start
// (load_archive_library), so this raises 51 only for a caller that did not.
const ArchiveLibrary& archive_library();

}  // namespace dl
