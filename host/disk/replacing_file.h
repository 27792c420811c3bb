// A file replaced whole, so that its reader sees the old file or the new one,
// never a part of one. The bytes go to a temporary file made beside it,
// ".NAME.PID.tmp" in the same directory, with O_CREAT|O_EXCL and O_NOFOLLOW
// (never a file that was there, never through a link), which is renamed over
// the file once it is complete. A regular file replaced keeps its permission
// bits, and when the program runs as root its owner and group too.
#pragma once

#include <signal.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/system.h"

namespace dl::host {

class ReplacingFile {
 public:
  // Makes the temporary file now, so that a file that cannot be written is
  // known before any work is done, with the owner and mode it will keep. None,
  // with the reason in `error`, when it cannot be made or given them, or
  // `path` names a directory.
  static std::unique_ptr<ReplacingFile> begin(const std::string& path, std::string& error);
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Writes the pieces one after the other after what is written so far, so
  // that a long content goes out as it is made. Gives 0 or the errno of the
  // write that failed; after a failure nothing more is written and commit()
  // gives that errno. Async-signal-safe, as commit() is.
  int append(const std::string_view* pieces, std::size_t count) noexcept;

  // Writes the pieces one after the other after what append() wrote, as the
  // rest of the content, then puts the file in place. Gives 0, or the errno of
  // the step that failed, after which the temporary file is gone and the old
  // file left as it was. The first call is the only one: later calls give
  // EALREADY and do nothing.
  //
  // Async-signal-safe, for a cleanup on a signal: it allocates nothing and
  // calls only write, fsync, close, rename and unlink (system.h).
  int commit(const std::string_view* pieces, std::size_t count) noexcept;

  // Removes the temporary file, leaving the old file as it was, as a commit
  // that failed does; later calls of commit() give EALREADY. Async-signal-safe.
  void abandon() noexcept;

  const std::string& path() const { return path_; }

 private:
  ReplacingFile(std::string path, std::string temporary_path, system::Fd fd);

  const std::string path_;
  const std::string temporary_path_;
  system::Fd fd_;
  int append_error_ = 0;
  volatile sig_atomic_t committed_ = 0;
};

}  // namespace dl::host
