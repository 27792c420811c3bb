#include "main/json_report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "audit/area_check.h"
#include "audit/areas_file.h"
#include "audit/finding.h"
#include "audit/listing_format.h"
#include "base/ascii.h"
#include "base/cp437.h"
#include "base/failure.h"
#include "host/disk/replacing_file.h"
#include "host/disk/spool_file.h"
#include "host/signals/fatal_signals.h"
#include "host/signals/held_signals.h"
#include "main/json_text.h"
#include "scan/file_key.h"
#include "scan/scanned_drives.h"

namespace dl {
namespace {

using Json = nlohmann::ordered_json;

// The library's destructor of an object or array that has members allocates,
// and an allocation refused inside a destructor ends the process. So objects
// are made member by member, never from braces (whose pairs are arrays,
// destroyed at once), and one passed here is emptied once written.
std::string dump(Json value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (value.is_structured()) value.clear();
  return text;
}

Json board_text(const TextValue& bytes) { return cp437_text_as_utf8(bytes); }

// Linux names are mostly UTF-8; a name copied from an old board may still be
// code page 437, and is read as such rather than lost.
Json host_text(const std::string& bytes) {
  if (is_utf8(bytes)) return bytes;
  return cp437_text_as_utf8(bytes);
}

const char* answer_name(Answer answer) {
  switch (answer) {
    case Answer::DriveList: return "drives";
    case Answer::OutputChoice: return "output";
    case Answer::DownloadDrive: return "download";
    case Answer::UploadDrive: return "upload";
    case Answer::SystemDrive: return "system";
  }
  return "";
}

bool is_archive_finding(FindingKind kind) {
  return kind == FindingKind::DamagedArchive || kind == FindingKind::NotAnArchive ||
         kind == FindingKind::ArchiveNotTested;
}

// {"member":"FILE_ID.DIZ","lines":["...", ...],"cut":false}, or null.
Json description_element(const std::optional<ArchiveDescription>& description) {
  if (!description) return Json();
  Json element = Json::object();
  element["member"] = host_text(description->member);
  Json lines = Json::array();
  for (const TextValue& line : description->lines) lines.push_back(board_text(line));
  element["lines"] = std::move(lines);
  element["cut"] = description->cut;
  return element;
}

std::string_view kind_name(FindingKind kind) {
  switch (kind) {
    case FindingKind::NotFoundOnDisk: return "not_found_on_disk";
    case FindingKind::DuplicatedInDir: return "duplicated_in_dir";
    case FindingKind::NotFoundInDir: return "not_found_in_dir";
    case FindingKind::NotVisible: return "not_visible";
    case FindingKind::SameContent: return "same_content";
    case FindingKind::EmptyOnDisk: return "empty_on_disk";
    case FindingKind::NotReadable: return "not_readable";
    case FindingKind::SizeDiffers: return "size_differs";
    case FindingKind::DamagedArchive: return "damaged_archive";
    case FindingKind::NotAnArchive: return "not_an_archive";
    case FindingKind::ArchiveNotTested: return "archive_not_tested";
  }
  return "";
}

const char* end_name(RunEnd how) {
  switch (how) {
    case RunEnd::Normal: return "normal";
    case RunEnd::Break: return "break";
    case RunEnd::Error: return "error";
    case RunEnd::FailureStop: return "failure_stop";
    case RunEnd::Overflow: return "overflow";
    case RunEnd::AnswersRanOut: return "answers_ran_out";
  }
  return "";
}

// A whole number as decimal digits in `buffer`, without the library, for the
// cleanup of a signal.
std::string_view decimal(int value, std::array<char, 16>& buffer) noexcept {
  std::size_t at = buffer.size();
  bool negative = value < 0;
  long long magnitude = negative ? -static_cast<long long>(value) : value;
  do {
    buffer[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) buffer[--at] = '-';
  return std::string_view(buffer.data() + at, buffer.size() - at);
}

// What comes before an element of a JSON array: one a line.
std::string_view before_element(long long elements_before) {
  return elements_before == 0 ? "\n" : ",\n";
}

}  // namespace

std::unique_ptr<JsonReport> JsonReport::create(const std::string& path, const Heading& heading,
                                               std::string& error) {
  std::unique_ptr<host::ReplacingFile> file = host::ReplacingFile::begin(path, error);
  if (!file) return nullptr;
  std::size_t slash = path.rfind('/');
  std::unique_ptr<host::SpoolFile> spool =
      host::SpoolFile::make(slash == std::string::npos ? "" : path.substr(0, slash + 1), error);
  if (!spool) return nullptr;
  return std::unique_ptr<JsonReport>(new JsonReport(std::move(file), std::move(spool), heading));
}

JsonReport::JsonReport(std::unique_ptr<host::ReplacingFile> file,
                       std::unique_ptr<host::SpoolFile> spool, const Heading& heading)
    : file_(std::move(file)),
      spool_(std::move(spool)),
      drives_(heading.drives),
      areas_(heading.options.areas != nullptr),
      describes_files_(heading.options.archives),
      copy_piece_(new char[kCopyPiece]) {
  pending_.reserve(kPendingRoom);
  Json drives = Json::object();
  std::size_t longest = 0;
  for (char letter = host::kFirstDrive; letter <= host::kLastDrive; ++letter) {
    if (heading.drives.has(letter)) {
      drives[std::string(1, letter)] = host_text(heading.drives.directory(letter));
      std::string& text = directory_texts_[static_cast<std::size_t>(letter - host::kFirstDrive)];
      text = dump(host_text(heading.drives.directory(letter)));
      longest = std::max(longest, text.size());
    }
  }
  end_text_.reserve(256 + longest);
  Json options = Json::object();
  options["fold_case"] = heading.options.fold_case;
  options["unseen"] = heading.options.unseen;
  options["strict"] = heading.options.strict;
  options["same_content"] = heading.options.content.same_content;
  options["empty"] = heading.options.content.empty;
  if (heading.options.areas != nullptr) {
    options["areas"] = host_text(heading.options.areas->path);
    options["global_names"] = heading.options.global_names;
  }
  // Only when given, so that a document without it is the one it always was.
  if (heading.options.archives) options["archives"] = true;
  heading_ = "{\"program\":" + dump(heading.program) + ",\"version\":" + dump(heading.version) +
             ",\n\"options\":" + dump(std::move(options)) +
             ",\n\"drives\":" + dump(std::move(drives)) + ",\"locked\":" + dump(heading.locked) +
             ",\n";
  render_answers();
  files_text_ = "\"files\":null,\n";
}

JsonReport::~JsonReport() = default;

const std::string& JsonReport::path() const { return file_->path(); }

void JsonReport::render_answers() {
  Json answers = Json::object();
  for (Answer answer : {Answer::DriveList, Answer::OutputChoice, Answer::DownloadDrive,
                        Answer::UploadDrive, Answer::SystemDrive}) {
    auto given = answers_.find(answer);
    answers[answer_name(answer)] = given == answers_.end() ? Json() : board_text(given->second);
  }
  answers_text_ = "\"answers\":" + dump(std::move(answers)) + ",\n";
}

void JsonReport::answered(Answer answer, const TextValue& reply) {
  host::HeldSignals held;
  answers_[answer] = reply;
  render_answers();
}

void JsonReport::scanned(int count, const ScannedDrives& drives) {
  host::HeldSignals held;
  files_text_ = "\"files\":" + std::to_string(count) + ",\n";
  scanned_ = &drives;
}

void JsonReport::write_head() noexcept {
  if (head_written_) return;
  head_written_ = 1;
  // The areas of --areas stand where the listings do; the listings' array
  // is then empty.
  const std::string_view pieces[] = {heading_, answers_text_, files_text_,
                                     areas_ ? "\"listings\":[],\n\"areas\":[" : "\"listings\":["};
  file_->append(pieces, std::size(pieces));
}

// The listings' and the areas' changes wait for a signal by a flag, not by
// two system calls each: a board has a hundred listings, and --areas hundreds
// of areas.
void JsonReport::listing_begun(const TextValue& listing_name) {
  host::DeferredFatalSignals held;
  // Every answer is given and the files are counted before the first listing.
  write_head();
  current_naming_lines_ = 0;
  current_name_ = listing_name;
  current_listing_ = "{\"name\":" + dump(board_text(listing_name)) +
                     ",\"result\":\"unfinished\",\"naming_lines\":";
}

void JsonReport::naming_line() { ++current_naming_lines_; }

void JsonReport::listing_ended(ListingResult result, ListingLineEnds line_ends) {
  Json listing = Json::object();
  listing["name"] = board_text(current_name_);
  listing["result"] = result == ListingResult::Checked ? "checked" : "cant_open";
  listing["naming_lines"] = current_naming_lines_.load();
  if (line_ends == ListingLineEnds::LoneLineFeed) listing["line_ends"] = "lf";
  write_ended_element(dump(std::move(listing)));
}

void JsonReport::write_ended_element(std::string_view element) {
  // One write: the element after what goes before it.
  std::string text(before_element(listings_written_));
  text += element;
  const std::string_view piece = text;
  host::DeferredFatalSignals held;
  file_->append(&piece, 1);
  ++listings_written_;
  current_listing_.clear();
}

namespace {

// What an area's element says before its result: the same when it begins
// and when it ends.
Json area_element(const AreaCheck& area) {
  Json element = Json::object();
  element["number"] = area.number;
  element["path"] = host_text(area.path);
  element["listing"] = host_text(area.listing);
  element["format"] = listing_format_name(area.format);
  return element;
}

}  // namespace

void JsonReport::area_begun(const AreaCheck& area) {
  Json element = area_element(area);
  std::string begun = dump(std::move(element));
  // The element as it stands until the area ends, less its closing brace.
  begun.pop_back();
  begun += ",\"result\":\"unfinished\",\"naming_lines\":";
  host::DeferredFatalSignals held;
  write_head();
  current_naming_lines_ = 0;
  current_listing_ = std::move(begun);
}

void JsonReport::area_ended(const AreaCheck& area) {
  Json element = area_element(area);
  element["result"] = area.result == ListingResult::Checked ? "checked" : "cant_open";
  element["naming_lines"] = current_naming_lines_.load();
  write_ended_element(dump(std::move(element)));
}

// A finding of an area: its area, and its names as the host has them.
void JsonReport::area_finding_coming(const Finding& finding, const TextValue& line) {
  Json element = Json::object();
  element["kind"] = kind_name(finding.kind);
  if (finding.kind != FindingKind::NotVisible) element["key"] = host_text(finding.key);
  element["area"] = finding.area;
  if (finding.kind == FindingKind::NotFoundOnDisk || finding.kind == FindingKind::DuplicatedInDir ||
      finding.kind == FindingKind::SizeDiffers) {
    element["listing"] = host_text(finding.listing);
    element["line"] = finding.line;
  }
  if (finding.kind == FindingKind::DuplicatedInDir) element["earlier_area"] = finding.earlier_area;
  if (finding.kind == FindingKind::SizeDiffers) {
    element["listed_size"] = finding.listed_size;
    element["disk_size"] = finding.disk_size;
  }
  if (finding.kind != FindingKind::NotFoundOnDisk)
    element["host_name"] = host_text(finding.host_name);
  if (finding.kind == FindingKind::NotVisible) element["reason"] = host_text(finding.reason);
  if (finding.kind == FindingKind::SameContent) {
    element["earlier_key"] = host_text(finding.earlier_key);
    element["earlier_area"] = finding.earlier_area;
    element["earlier_host_name"] = host_text(finding.earlier_host_name);
  }
  element["text"] = host_text(line);
  coming_finding_ = dump(std::move(element));
}

void JsonReport::host_name_of(JsonObjectText& element, std::string_view name,
                              const TextValue& drive, const TextValue& key) {
  if (scanned_ == nullptr || drive.empty()) {
    element.null(name);
    return;
  }
  char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(drive[0])));
  std::optional<std::string> host_name = scanned_->host_name(letter, dos_name_of_key(key));
  if (host_name) {
    element.host_text(name, *host_name);
  } else {
    element.null(name);
  }
}

void JsonReport::finding_coming(const Finding& finding, const TextValue& line) {
  if (finding.area != 0) {
    area_finding_coming(finding, line);
    return;
  }
  // Written as text, not built as the library's object: a run may make a
  // finding of every file.
  JsonObjectText element(coming_finding_);
  element.text("kind", kind_name(finding.kind));
  if (finding.kind == FindingKind::NotVisible) {
    element.board_text("drive", finding.drive);
    element.host_text("host_name", finding.host_name);
    element.host_text("reason", finding.reason);
    if (!finding.shown_as.empty()) element.host_text("same_as", finding.shown_as);
    element.host_text("text", line);
  } else {
    element.board_text("key", finding.key);
    if (finding.kind == FindingKind::NotFoundOnDisk ||
        finding.kind == FindingKind::DuplicatedInDir) {
      element.board_text("listing", finding.listing);
      element.number("line", finding.line);
    }
    if (finding.kind == FindingKind::DuplicatedInDir) {
      element.board_text("earlier", finding.earlier);
      element.number("earlier_tag", finding.earlier_tag);
    }
    // A name missing from the disks has no host name; a catalogued file has.
    if (finding.kind != FindingKind::NotFoundOnDisk) {
      element.board_text("drive", finding.drive);
      host_name_of(element, "host_name", finding.drive, finding.key);
    }
    if (is_archive_finding(finding.kind)) {
      if (finding.format.empty()) {
        element.null("format");
      } else {
        element.host_text("format", finding.format);
      }
      if (finding.reason.empty()) {
        element.null("reason");
      } else {
        element.host_text("reason", finding.reason);
      }
    }
    if (is_archive_finding(finding.kind) ||
        (finding.kind == FindingKind::NotFoundInDir && describes_files_)) {
      element.value("description", dump(description_element(finding.description)));
    }
    if (finding.kind == FindingKind::SameContent) {
      element.board_text("earlier_key", finding.earlier_key);
      element.board_text("earlier_drive", finding.earlier_drive);
      host_name_of(element, "earlier_host_name", finding.earlier_drive, finding.earlier_key);
    }
    element.board_text("text", line);
  }
  element.close();
}

void JsonReport::finding(const Finding& finding, const TextValue& line) {
  if (coming_finding_.empty()) finding_coming(finding, line);  // not told it was coming
  std::string_view before = before_element(findings_kept_);
  if (pending_.size() + before.size() + coming_finding_.size() > pending_.capacity()) {
    host::HeldSignals held;
    keep_pending();
  }
  if (before.size() + coming_finding_.size() > pending_.capacity()) {
    // Longer than the room: straight to the spool.
    host::HeldSignals held;
    if (spool_error_ == 0) spool_error_ = spool_->append(before);
    if (spool_error_ == 0) spool_error_ = spool_->append(coming_finding_);
  } else {
    // Within the reserved room, so nothing is allocated and the bytes a
    // signal's cleanup may write stay as they are; the finding is theirs
    // once its length is. A hold of the signals for each finding would cost
    // two system calls a finding.
    pending_.append(before);
    pending_.append(coming_finding_);
    std::atomic_signal_fence(std::memory_order_release);
    pending_length_ = pending_.size();
  }
  ++findings_kept_;
  coming_finding_.clear();
}

void JsonReport::keep_pending() noexcept {
  if (spool_error_ == 0) spool_error_ = spool_->append(pending_);
  pending_.clear();
  pending_length_ = 0;
}

int JsonReport::finish(std::string_view end) noexcept {
  write_head();
  if (!current_listing_.empty()) {
    std::array<char, 16> lines_buffer;
    const std::string_view pieces[] = {before_element(listings_written_), current_listing_,
                                       decimal(current_naming_lines_, lines_buffer), "}"};
    file_->append(pieces, std::size(pieces));
  }
  const std::string_view findings_begin = "\n],\n\"findings\":[";
  file_->append(&findings_begin, 1);
  for (std::uint64_t offset = 0; spool_error_ == 0 && offset < spool_->size();) {
    long got = spool_->read_at(offset, copy_piece_.get(), kCopyPiece);
    if (got <= 0) {
      spool_error_ = got < 0 ? errno : EIO;
      break;
    }
    const std::string_view piece(copy_piece_.get(), static_cast<std::size_t>(got));
    file_->append(&piece, 1);
    offset += static_cast<std::uint64_t>(got);
  }
  if (spool_error_ != 0) {
    file_->abandon();
    return spool_error_;
  }
  const std::string_view pieces[] = {std::string_view(pending_.data(), pending_length_), end};
  return file_->commit(pieces, std::size(pieces));
}

void JsonReport::ended(const ProgramEnd& end, int exit_status) {
  host::HeldSignals held;
  scanned_ = nullptr;  // the run's, gone with it
  // Made without allocating, as the end at a signal is: a run that ended
  // because memory ran out still writes its document.
  std::array<char, 16> code_buffer;
  std::array<char, 16> step_buffer;
  std::array<char, 16> status_buffer;
  // Within the room reserved for it when the document was begun.
  end_text_.clear();
  auto add = [&](std::string_view piece) { end_text_.append(piece); };
  add("\n],\n\"end\":{\"how\":\"");
  add(end_name(end.how));
  add("\"");
  if (end.how == RunEnd::Error || end.how == RunEnd::FailureStop) {
    add(",\"code\":");
    add(decimal(end.code, code_buffer));
    add(",\"step\":");
    add(decimal(end.step, step_buffer));
    if (end.code == kDiskNotReady && end.drive != 0 && drives_.has(end.drive)) {
      const char letter[] = {end.drive, '\0'};
      add(",\"drive\":\"");
      add(letter);
      add("\",\"directory\":");
      add(directory_texts_[static_cast<std::size_t>(end.drive - host::kFirstDrive)]);
    }
  }
  add(",\"exit_status\":");
  add(decimal(exit_status, status_buffer));
  add("}}\n");
  int error = finish(end_text_);
  if (error != 0) {
    failure_ = std::strerror(error);
  } else {
    written_status_ = exit_status;
  }
}

void JsonReport::write_at_signal(int signal) noexcept {
  if (written_status_ >= 0) {
    host::exit_at_fatal_signal(written_status_);
    return;
  }
  std::array<char, 16> signal_buffer;
  std::array<char, 16> status_buffer;
  std::array<char, 96> end;
  std::size_t length = 0;
  for (std::string_view piece :
       {std::string_view("\n],\n\"end\":{\"how\":\"signal\",\"signal\":"),
        decimal(signal, signal_buffer), std::string_view(",\"exit_status\":"),
        decimal(128 + signal, status_buffer), std::string_view("}}\n")}) {
    std::memcpy(end.data() + length, piece.data(), piece.size());
    length += piece.size();
  }
  finish(std::string_view(end.data(), length));
}

JsonAtSignal::JsonAtSignal(JsonReport& report)
    : slot_(host::add_fatal_cleanup(
          [](int signal_number, void* context) {
            static_cast<JsonReport*>(context)->write_at_signal(signal_number);
          },
          &report)) {}

JsonAtSignal::~JsonAtSignal() { host::remove_fatal_cleanup(slot_); }

}  // namespace dl
