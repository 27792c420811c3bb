// --json FILE: the run as one JSON document, written whole when the run ends,
// however it ends, in place of whatever FILE held (host/disk/replacing_file.h).
//
//   {"program":"dlaudit","version":"1.0.0",
//    "options":{"fold_case":false,"unseen":false,"strict":false,
//               "same_content":false,"empty":false},
//    "drives":{"C":".","D":"/srv/bbs/dl"},"locked":true,
//    "answers":{"drives":"DEF","output":"F","download":"D","upload":"E","system":"F"},
//    "files":18,
//    "listings":[{"name":"D:DIR01","result":"checked","naming_lines":4}, ...],
//    "findings":[{"kind":"not_found_on_disk","key":"OLD      ZIP","listing":"D:DIR02",
//                 "line":3,"text":"OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK"}, ...],
//    "end":{"how":"normal","exit_status":0}}
//
// An end by error 71 "Disk not Ready" also names the drive and what it is
// mapped to, when the failure tells the drive (null for an unmapped letter):
//    "end":{"how":"error","code":71,"step":110,"drive":"D","directory":"/mnt/cd",
//           "exit_status":1}
//
// Board text (keys, listing names, answers) is code page 437 and written as
// UTF-8; host names and directories are taken as UTF-8 when they are, else as
// code page 437. An answer not given yet is null, and so is "files" until the
// scan is done.
//
// The document is kept ready as it grows, piece by piece, so that the cleanup
// of a signal can write it without making anything: see write_at_signal().
// A finding joins it once its report line is written (findings.h), so that
// after a signal the document's findings are the report file's lines.
#pragma once

#include <signal.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "host/disk/drive_map.h"
#include "main/run_listener.h"
#include "main/run_options.h"

namespace dl {

namespace host {
class Disk;
class ReplacingFile;
}  // namespace host

class JsonReport : public RunListener {
 public:
  struct Heading {
    std::string program{};
    std::string version{};
    host::DriveMap drives{};
    bool locked = false;   // whether the run holds drive C (host/disk/drive_lock.h)
    RunOptions options{};  // as the document's "options" tell them
  };

  // Makes the document's temporary file at once; none, with the reason in
  // `error`, when it cannot. `disk` gives the host names of catalogued files.
  static std::unique_ptr<JsonReport> create(const std::string& path, const Heading& heading,
                                            host::Disk& disk, std::string& error);
  ~JsonReport() override;

  void listing_begun(const TextValue& listing_name) override;
  void naming_line() override;
  void listing_ended(ListingResult result) override;
  void finding_coming(const Finding& finding, const TextValue& line) override;
  void finding(const Finding& finding, const TextValue& line) override;
  void answered(Answer answer, const TextValue& reply) override;
  void scanned(int count) override;
  // Writes the document.
  void ended(const ProgramEnd& end, int exit_status) override;

  // For the cleanup of a signal that ends the program: writes the document as
  // it stands, with "end":{"how":"signal","signal":N,"exit_status":128+N}, the
  // status a shell shows for a program killed by signal N. Async-signal-safe.
  // Once the document is written, writes nothing and has the process end with
  // the status the document names (fatal_signals.h).
  void write_at_signal(int signal) noexcept;

  // After ended(): "" when the document was written, else why not.
  const std::string& failure() const { return failure_; }
  const std::string& path() const;

 private:
  JsonReport(std::unique_ptr<host::ReplacingFile> file, const Heading& heading, host::Disk& disk);

  // Writes the pieces ready now, then `end`; an errno or 0.
  int commit(std::string_view end) noexcept;
  void render_answers();
  // The host name of a catalogued file; null when the drive no longer has it.
  nlohmann::ordered_json host_name_of(const TextValue& drive, const TextValue& key);

  std::unique_ptr<host::ReplacingFile> file_;
  host::Disk& disk_;
  host::DriveMap drives_;
  // Each mapped drive's directory as a JSON string, and room for the
  // document's end with the longest of them, so that the end is made without
  // allocating (memory may have run out).
  std::array<std::string, host::kLastDrive - host::kFirstDrive + 1> directory_texts_;
  std::string end_text_;
  std::string heading_;
  std::map<Answer, TextValue> answers_;
  std::string answers_text_;
  std::string files_text_;
  std::string listings_text_;
  // The listing being checked; its element up to its count of naming lines.
  TextValue current_name_;
  std::string current_listing_;
  std::atomic<int> current_naming_lines_ = 0;
  std::string findings_text_;
  std::string coming_finding_;  // the element of the finding whose line goes out now
  // The exit status the written document names; -1 until it is written.
  volatile sig_atomic_t written_status_ = -1;
  std::string failure_;
  // The visible files of each drive asked for so far, DOS name to host name.
  std::map<char, std::map<std::string, std::string>> host_names_;
};

}  // namespace dl
