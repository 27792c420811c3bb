// --json FILE: the run as one JSON document, put in place when the run ends,
// however it ends, in place of whatever FILE held (host/disk/replacing_file.h).
//
//   {"program":"dlaudit","version":"1.0.0",
//    "options":{"fold_case":false,"unseen":false,"strict":false,
//               "same_content":false,"empty":false},     ("archives":true with it)
//    "drives":{"C":".","D":"/srv/bbs/dl"},"locked":true,
//    "answers":{"drives":"DEF","output":"F","download":"D","upload":"E","system":"F"},
//    "files":18,
//    "listings":[{"name":"D:DIR01","result":"checked","naming_lines":4}, ...],
//               (a listing with lone LF line ends also "line_ends":"lf")
//    "findings":[{"kind":"not_found_on_disk","key":"OLD      ZIP","listing":"D:DIR02",
//                 "line":3,"text":"OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK"}, ...],
//    "end":{"how":"normal","exit_status":0}}
//
// An end by error 71 "Disk not Ready" also names the drive and what it is
// mapped to, when the failure tells the drive (null for an unmapped letter):
//    "end":{"how":"error","code":71,"step":110,"drive":"D","directory":"/mnt/cd",
//           "exit_status":1}
//
// With --archives, each archive finding has the archive's "format", the
// library's "reason" and the archive's "description", and each
// "not_found_in_dir" finding its description:
//    "description":{"member":"file_id.diz","lines":["Best Utility v1.0"],"cut":false}
// (archive_description.h), null for none.
//
// With --areas the heading's options also have "areas" (the areas file) and
// "global_names"; "listings" is empty and "areas" follows it, one element an
// area as it is checked, and every finding has its area:
//    "listings":[],
//    "areas":[{"number":1,"path":"dl/GAMES","listing":"/srv/bbs/dl/games/FILES.BBS",
//              "format":"plain","result":"checked","naming_lines":12}, ...],
//    "findings":[{"kind":"size_differs","key":"LHA      EXE","area":4,
//                 "listing":"/srv/bbs/util/FILES.BBS","line":5,"listed_size":300,
//                 "disk_size":3,"host_name":"LHA.EXE","text":"..."}, ...],
// An area's keys, names and paths are host text.
//
// Board text (keys, listing names, answers) is code page 437 and written as
// UTF-8; host names and directories are taken as UTF-8 when they are, else as
// code page 437. An answer not given yet is null, and so is "files" until the
// scan is done.
//
// The document is written as the run goes, into the temporary file that takes
// FILE's place at the end: the heading once the first listing begins (every
// answer and the count of files are known by then), each listing as it ends.
// The findings come after the listings in the document but during them in the
// run, so they are set aside in a spool file (host/disk/spool_file.h) and
// copied in after the last listing. Memory stays the same however many
// findings the run makes. The cleanup of a signal completes the document from
// what is written, without making anything: see write_at_signal(). A finding
// joins it once its report line is written (findings.h), so that after a
// signal the document's findings are the report file's lines.
#pragma once

#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "audit/run_events.h"
#include "host/disk/drive_map.h"
#include "main/run_options.h"

namespace dl {

class JsonObjectText;
namespace host {
class ReplacingFile;
class SpoolFile;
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

  // Makes the document's temporary file and its spool at once; none, with the
  // reason in `error`, when it cannot.
  static std::unique_ptr<JsonReport> create(const std::string& path, const Heading& heading,
                                            std::string& error);
  ~JsonReport() override;

  void answered(Answer answer, const TextValue& reply) override;
  void scanned(int count, const ScannedDrives& drives) override;
  void listing_begun(const TextValue& listing_name) override;
  void naming_line() override;
  void listing_ended(ListingResult result, ListingLineEnds line_ends) override;
  void area_begun(const AreaCheck& area) override;
  void area_ended(const AreaCheck& area) override;
  void finding_coming(const Finding& finding, const TextValue& line) override;
  void finding(const Finding& finding, const TextValue& line) override;
  // Writes the rest of the document and puts it in place.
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
  // Findings wait here for the spool, a write for many of them.
  static constexpr std::size_t kPendingRoom = 64 * 1024;
  // The spool is copied into the document a piece of this size at a time.
  static constexpr std::size_t kCopyPiece = 64 * 1024;

  JsonReport(std::unique_ptr<host::ReplacingFile> file, std::unique_ptr<host::SpoolFile> spool,
             const Heading& heading);

  // Each writes what it stands for to the document, once; async-signal-safe.
  void write_head() noexcept;
  void keep_pending() noexcept;
  // Writes the rest of the document, then `end`, and puts it in place; an
  // errno or 0. Async-signal-safe.
  int finish(std::string_view end) noexcept;
  void render_answers();
  // The element of a listing or an area that has ended, `element` as the
  // library dumps it, after the separator before it: one write.
  void write_ended_element(std::string_view element);
  void area_finding_coming(const Finding& finding, const TextValue& line);
  // Adds the host name of a catalogued file as the scan saw it, as member
  // `name` of `element`; null when it saw none.
  void host_name_of(JsonObjectText& element, std::string_view name, const TextValue& drive,
                    const TextValue& key);

  std::unique_ptr<host::ReplacingFile> file_;
  std::unique_ptr<host::SpoolFile> spool_;  // the findings' elements, after the first
  host::DriveMap drives_;
  bool areas_ = false;    // --areas: the document has "areas" beside "listings"
  bool describes_files_;  // --archives: each file in no listing with its description
  // Each mapped drive's directory as a JSON string, and room for the
  // document's end with the longest of them, so that the end is made without
  // allocating (memory may have run out).
  std::array<std::string, host::kLastDrive - host::kFirstDrive + 1> directory_texts_;
  std::string end_text_;
  std::string heading_;
  std::map<Answer, TextValue> answers_;
  std::string answers_text_;
  std::string files_text_;
  volatile sig_atomic_t head_written_ = 0;
  int listings_written_ = 0;
  // The listing being checked; its element up to its count of naming lines.
  TextValue current_name_;
  std::string current_listing_;
  std::atomic<int> current_naming_lines_ = 0;
  std::string coming_finding_;  // the element of the finding whose line goes out now
  // Elements of findings kept, not yet in the spool; within its reserved room.
  // Held signals while it goes to the spool; else the first pending_length_
  // bytes are all a signal's cleanup writes of it.
  std::string pending_;
  std::atomic<std::size_t> pending_length_ = 0;
  long long findings_kept_ = 0;
  int spool_error_ = 0;  // the errno of the spool's first failure
  std::unique_ptr<char[]> copy_piece_;
  // The exit status the written document names; -1 until it is written.
  volatile sig_atomic_t written_status_ = -1;
  std::string failure_;
  const ScannedDrives* scanned_ = nullptr;  // from scanned() to ended()
};

// While it lives, a signal that ends the process has the document written as
// it stands (JsonReport::write_at_signal), in the slot of fatal_signals.h that
// it holds.
class JsonAtSignal {
 public:
  explicit JsonAtSignal(JsonReport& report);
  ~JsonAtSignal();
  JsonAtSignal(const JsonAtSignal&) = delete;
  JsonAtSignal& operator=(const JsonAtSignal&) = delete;

 private:
  int slot_;
};

}  // namespace dl
