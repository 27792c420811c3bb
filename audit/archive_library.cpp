#include "audit/archive_library.h"

#include <dlfcn.h>

#include "base/error_codes.h"
#include "base/failure.h"

namespace dl {
namespace {

// The library's name as Debian's libarchive13 installs it: the soname, so
// that no -dev package is needed to run.
constexpr const char* kLibraryName = "libarchive.so.13";

// The formats and compressions, in the order the reader asks for them.
constexpr const char* kSupports[] = {
    "archive_read_support_format_7zip",    "archive_read_support_format_ar",
    "archive_read_support_format_cab",     "archive_read_support_format_cpio",
    "archive_read_support_format_iso9660", "archive_read_support_format_lha",
    "archive_read_support_format_rar",     "archive_read_support_format_rar5",
    "archive_read_support_format_tar",     "archive_read_support_format_warc",
    "archive_read_support_format_xar",     "archive_read_support_format_zip",
    "archive_read_support_format_raw",     "archive_read_support_filter_gzip",
    "archive_read_support_filter_bzip2",   "archive_read_support_filter_xz",
    "archive_read_support_filter_lzip",    "archive_read_support_filter_compress",
    "archive_read_support_filter_zstd",    "archive_read_support_filter_lz4"};

struct Loaded {
  bool tried = false;
  bool loaded = false;
  std::string error;
  ArchiveLibrary library{};
};

Loaded& loaded() {
  static Loaded state;
  return state;
}

template <typename Function>
bool find(void* handle, const char* name, Function& function, std::string& missing) {
  void* address = ::dlsym(handle, name);
  if (address == nullptr) {
    missing = name;
    return false;
  }
  function = reinterpret_cast<Function>(address);
  return true;
}

bool load(Loaded& state) {
  // The library stays loaded for the rest of the run: RTLD_NODELETE is not
  // needed, since the handle is never closed.
  void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    state.error = reason != nullptr ? reason : kLibraryName;
    return false;
  }
  ArchiveLibrary& l = state.library;
  std::string missing;
  const bool all =
      find(handle, "archive_read_new", l.read_new, missing) &&
      find(handle, "archive_read_free", l.read_free, missing) &&
      find(handle, "archive_read_set_callback_data", l.set_callback_data, missing) &&
      find(handle, "archive_read_set_read_callback", l.set_read_callback, missing) &&
      find(handle, "archive_read_set_seek_callback", l.set_seek_callback, missing) &&
      find(handle, "archive_read_set_skip_callback", l.set_skip_callback, missing) &&
      find(handle, "archive_read_open1", l.open1, missing) &&
      find(handle, "archive_read_next_header", l.next_header, missing) &&
      find(handle, "archive_read_data_block", l.data_block, missing) &&
      find(handle, "archive_read_has_encrypted_entries", l.has_encrypted_entries, missing) &&
      find(handle, "archive_set_error", l.set_error, missing) &&
      find(handle, "archive_error_string", l.error_string, missing) &&
      find(handle, "archive_errno", l.error_number, missing) &&
      find(handle, "archive_format", l.format, missing) &&
      find(handle, "archive_format_name", l.format_name, missing) &&
      find(handle, "archive_filter_count", l.filter_count, missing) &&
      find(handle, "archive_filter_name", l.filter_name, missing) &&
      find(handle, "archive_filter_code", l.filter_code, missing) &&
      find(handle, "archive_entry_pathname_utf8", l.entry_pathname_utf8, missing) &&
      find(handle, "archive_entry_pathname", l.entry_pathname, missing) &&
      find(handle, "archive_entry_is_encrypted", l.entry_is_encrypted, missing) &&
      find(handle, "archive_entry_filetype", l.entry_filetype, missing);
  if (!all) {
    state.error = std::string(kLibraryName) + ": no " + missing;
    return false;
  }
  // A support that is missing, or answers ARCHIVE_WARN (it would run another
  // program, as a build without its compression library does), is left out,
  // asked once of an archive that is then dropped.
  for (const char* name : kSupports) {
    ArchiveLibrary::Support support = nullptr;
    std::string absent;
    if (!find(handle, name, support, absent)) continue;
    struct archive* probe = l.read_new();
    if (probe == nullptr) {
      state.error = std::string(kLibraryName) + ": out of memory";
      return false;
    }
    if (support(probe) == ARCHIVE_OK) l.supports.push_back(support);
    l.read_free(probe);
  }
  return true;
}

}  // namespace

bool load_archive_library(std::string& error) {
  Loaded& state = loaded();
  if (!state.tried) {
    state.tried = true;
    state.loaded = load(state);
  }
  if (!state.loaded) error = state.error;
  return state.loaded;
}

const ArchiveLibrary& archive_library() {
  std::string error;
  if (!load_archive_library(error)) raise(kInternalError);
  return loaded().library;
}

}  // namespace dl
