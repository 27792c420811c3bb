#include "audit/fix_plan.h"

#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "audit/description_source.h"
#include "audit/directory_tags.h"
#include "audit/listing_entry.h"
#include "audit/listing_key.h"
#include "audit/listing_text.h"
#include "audit/unified_diff.h"
#include "base/ascii.h"

namespace dl {
namespace {

constexpr std::size_t kNameColumns = 12;

enum class LineChange { Remove, Fill };

struct LineEdit {
  LineChange change = LineChange::Remove;
  std::vector<std::string> reasons{};
};

// A listing file that was checked, under the name it was first checked by.
struct Listing {
  TextValue name{};
  std::optional<PlanListing> file{};
  std::string left_alone{};  // why the plan does not change it; "" when it may
  ListingText text{};
  std::map<int, LineEdit> edits{};  // by line number, from 1
  std::vector<TextValue> added{};
  std::vector<std::string> added_reasons{};
};

// "d:DIR01" and "D:DIR01" are one listing.
TextValue normal_name(TextValue name) {
  if (name.size() >= 2 && name[1] == ':') {
    name[0] = static_cast<char>(ascii_upper(static_cast<unsigned char>(name[0])));
  }
  return name;
}

std::string unread_lines(const TextValue& name) {
  return "the lines of " + name +
         " end in a lone LF, so they are not yet the lines it names: run the audit again "
         "after this plan, or with --unix-lines";
}

std::vector<ByteChange> changes_of(const Listing& listing, LoneLineFeed lone) {
  const ListingText& text = listing.text;
  const std::string& bytes = text.bytes;
  const bool make_cr_lf = text.line_ends == ListingLineEnds::LoneLineFeed;
  const std::vector<std::string> lone_reason{"LONE LF LINE ENDS IN " + listing.name};
  std::vector<ByteChange> changes;
  bool last_removed = false;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    const ListingLine& line = text.lines[i];
    auto edit = listing.edits.find(static_cast<int>(i) + 1);
    last_removed = edit != listing.edits.end() && edit->second.change == LineChange::Remove;
    if (last_removed) {
      changes.push_back({line.start, line.end, "", edit->second.reasons});
      continue;
    }
    if (make_cr_lf && lone == LoneLineFeed::InLine) {
      for (std::size_t at = line.start; at < line.text_end; ++at) {
        if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) {
          changes.push_back({at, at + 1, "\r\n", lone_reason});
        }
      }
    }
    if (edit != listing.edits.end() && edit->second.change == LineChange::Fill) {
      changes.push_back({line.text_end, line.text_end,
                         std::string(kNameColumns - line_text(text, line).size(), ' '),
                         edit->second.reasons});
    }
    if (make_cr_lf && line.ending == LineEnding::LineFeed) {
      changes.push_back({line.text_end, line.end, "\r\n", lone_reason});
    }
  }
  if (!listing.added.empty()) {
    std::string added;
    // A last line without its end gets one, so that the first line added is a
    // line of its own.
    if (!last_removed && text.lines.back().ending == LineEnding::EndOfData) added = "\r\n";
    for (const TextValue& line : listing.added) added += line + "\r\n";
    changes.push_back({text.data_end, text.data_end, added, listing.added_reasons});
  }
  return changes;
}

// Whether the listing with the changes made reads, as the audit reads
// listings, as exactly the lines the plan means. Read line by line, against
// the lines meant one at a time: a listing is not held twice.
bool reads_as_meant(const Listing& listing, const std::vector<ByteChange>& changes,
                    LoneLineFeed lone) {
  const bool made_cr_lf = listing.text.line_ends == ListingLineEnds::LoneLineFeed;
  // Lines whose lone LFs were read as characters are meant as --unix-lines
  // reads them.
  std::optional<ListingText> reread;
  if (made_cr_lf && lone == LoneLineFeed::InLine) {
    reread = read_listing_text(listing.text.bytes, LoneLineFeed::EndsLine);
  }
  const ListingText& base = reread ? *reread : listing.text;
  std::size_t next_base = 0;
  std::size_t next_added = 0;
  TextValue meant;
  // The next line meant, into `meant`; false after the last.
  auto next_meant = [&]() {
    for (; next_base < base.lines.size(); ++next_base) {
      auto edit = listing.edits.find(static_cast<int>(next_base) + 1);
      if (edit != listing.edits.end() && edit->second.change == LineChange::Remove) continue;
      line_text_into(base, base.lines[next_base], meant);
      if (edit != listing.edits.end()) meant.append(kNameColumns - meant.size(), ' ');
      ++next_base;
      return true;
    }
    if (next_added == listing.added.size()) return false;
    meant = listing.added[next_added++];
    return true;
  };

  const std::string bytes = with_changes(listing.text.bytes, changes);
  MemoryBytes source(bytes);
  TextValue read;
  std::string_view plain;
  while (source.peek() >= 0) {
    if (source.take_plain_line(plain)) {
      if (!next_meant() || plain != meant) return false;
      continue;
    }
    const LineEnding ending = read_ended_line_into(source, LoneLineFeed::InLine, read);
    if (has_lone_line_feed(ending, read)) return false;
    if (!next_meant() || read != meant) return false;
  }
  return !next_meant();
}

}  // namespace

std::string FixPlan::Written::diff() const {
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  return joined;
}

FixPlan::FixPlan(FixPlanSettings settings) : settings_(settings) {}

void FixPlan::upload_drive(const TextValue& reply) { upload_drive_ = reply; }

void FixPlan::listing_begun(const TextValue& listing_name) {
  checks_.push_back({.name = listing_name});
}

void FixPlan::listing_ended(ListingResult result, ListingLineEnds line_ends) {
  if (checks_.empty()) return;
  checks_.back().ended = true;
  checks_.back().result = result;
  checks_.back().line_ends = line_ends;
}

void FixPlan::finding(const Finding& finding, const TextValue& line) {
  switch (finding.kind) {
    case FindingKind::NotFoundOnDisk:
    case FindingKind::DuplicatedInDir:
      findings_.push_back({finding.kind, finding.key, TextValue(), finding.line, line,
                           static_cast<int>(checks_.size()) - 1});
      break;
    case FindingKind::NotFoundInDir:
      findings_.push_back({finding.kind, finding.key, finding.drive, 0, line, -1});
      break;
    default: break;
  }
}

FixPlan::Written FixPlan::write(FixPlanBoard& board, DescriptionSource& descriptions,
                                DiffSink* sink) const {
  const LoneLineFeed lone = settings_.lone_line_feed;
  auto key_of = [&](const TextValue& line) {
    TextValue key;
    listing_key_into(line, key);
    return settings_.fold_case ? ascii_upper(key) : key;
  };
  Written written;
  auto leave_out = [&](const TextValue& line, const std::string& why) {
    written.left_out.push_back(line + ": " + why);
  };

  // The keys of the files that no listing names, and what the listings' lines
  // tell of each: how many catalogue entries have the key is how many are
  // unlisted, and one more when a listing line names the key and the tag of
  // the last listing to name it is not 0: the entry its lookups found. So no
  // drive is listed again for them, unless a listing's lines are not known
  // as the audit read them (a listing the plan cannot read, or changed).
  struct Unlisted {
    std::vector<const Recorded*> files;
    bool named = false;
    DirectoryTag last_tag = 0;  // of the last listing that named it
  };
  std::unordered_map<TextValue, Unlisted> unlisted;
  for (const Recorded& recorded : findings_) {
    if (recorded.kind == FindingKind::NotFoundInDir) {
      unlisted[recorded.key].files.push_back(&recorded);
    }
  }
  bool lines_known = true;
  std::vector<std::vector<Unlisted*>> named_in;  // by listing: the unlisted keys its lines name
  auto entries_with_key = [&](const TextValue& key) {
    auto found = unlisted.find(key);
    if (!lines_known || found == unlisted.end()) return board.entries_with_key(key);
    const Unlisted& files = found->second;
    return static_cast<int>(files.files.size()) + (files.named && files.last_tag != 0 ? 1 : 0);
  };
  // The findings of each check, in the order found.
  std::vector<std::vector<const Recorded*>> found_in(checks_.size());
  for (const Recorded& recorded : findings_) {
    if (recorded.check >= 0)
      found_in[static_cast<std::size_t>(recorded.check)].push_back(&recorded);
  }

  // The listings, each file once, read and planned one at a time so that the
  // plan holds no more than one listing's lines: a later check of a file
  // checked before reads its lines again, and is no listing of its own. The
  // upload listing alone is kept, for the lines the end adds to it.
  struct Seen {
    TextValue name;
    std::string identity;
  };
  std::vector<Seen> seen;
  // The diffs in the order the listings were first checked: those after the
  // upload listing wait for its diff, which the end makes.
  std::vector<std::string> after_upload;
  auto emit = [&](std::string diff) {
    if (sink != nullptr) {
      sink->piece(std::move(diff));
    } else {
      written.pieces.push_back(std::move(diff));
    }
  };
  std::vector<std::vector<std::string>> late_notes;  // by listing: what it cannot take
  const TextValue upload_name =
      upload_drive_.empty() ? TextValue() : normal_name(upload_drive_ + ":DIR99");
  std::optional<Listing> upload;
  std::size_t upload_index = 0;
  bool upload_checked = false;
  TextValue lines_unread;             // a listing whose lone LFs were read as characters
  std::set<TextValue> named_by_plan;  // keys that a line the plan makes names

  // The changes of a listing planned, as its diff; or, when they would not
  // give the lines meant, why not for each finding they mend.
  auto finish = [&](const Listing& listing, std::size_t index) {
    if (!listing.left_alone.empty()) return;
    bool make_cr_lf = listing.text.line_ends == ListingLineEnds::LoneLineFeed;
    if (!make_cr_lf && listing.edits.empty() && listing.added.empty()) return;
    std::vector<ByteChange> changes = changes_of(listing, lone);
    if (!reads_as_meant(listing, changes, lone)) {
      std::set<std::string> told;
      for (const ByteChange& change : changes) {
        for (const std::string& reason : change.reasons) {
          if (told.insert(reason).second) {
            late_notes[index].push_back(reason + ": the plan cannot change " + listing.name +
                                        " line by line");
          }
        }
      }
      return;
    }
    std::string diff = unified_diff(listing.file->path, listing.text.bytes, changes);
    if (upload_checked && index > upload_index) {
      after_upload.push_back(std::move(diff));
    } else {
      emit(std::move(diff));
    }
  };

  for (std::size_t i = 0; i < checks_.size(); ++i) {
    const Check& check = checks_[i];
    if (!check.ended || check.result != ListingResult::Checked) {
      for (const Recorded* recorded : found_in[i]) {
        leave_out(recorded->line, "its listing was not read to its end");
      }
      continue;
    }
    const TextValue name = normal_name(check.name);
    if (check.line_ends == ListingLineEnds::LoneLineFeed && lone == LoneLineFeed::InLine &&
        lines_unread.empty()) {
      lines_unread = name;
    }
    Listing listing;
    listing.name = name;
    std::string reason;
    listing.file = board.listing(name, reason);
    const DirectoryTag tag = tag_of_listing(check.name);
    std::optional<std::size_t> earlier;
    for (std::size_t other = 0; other < seen.size(); ++other) {
      bool same = seen[other].name == name || (listing.file && !seen[other].identity.empty() &&
                                               seen[other].identity == listing.file->identity);
      if (same) earlier = other;
    }
    if (earlier) {
      // The same lines again: they name the same keys, under this tag.
      for (Unlisted* named : named_in[*earlier]) named->last_tag = tag;
      for (const Recorded* recorded : found_in[i]) {
        leave_out(recorded->line,
                  "found in a second check of " + seen[*earlier].name + " in this run");
      }
      continue;
    }
    const std::size_t index = seen.size();
    seen.push_back({name, listing.file ? listing.file->identity : std::string()});
    late_notes.emplace_back();
    named_in.emplace_back();
    if (!listing.file) {
      listing.left_alone = reason;
    } else {
      listing.text = read_listing_text(std::move(listing.file->bytes), lone);
      listing.file->bytes.clear();
      if (listing.text.line_ends != check.line_ends) {
        listing.left_alone = name + " has changed since it was checked";
      }
    }
    if (listing.left_alone.empty()) {
      TextValue text;
      for (std::size_t line = 1; line < listing.text.lines.size(); ++line) {
        line_text_into(listing.text, listing.text.lines[line], text);
        if (!names_a_file(text)) continue;
        auto files = unlisted.find(key_of(text));
        if (files == unlisted.end()) continue;
        files->second.named = true;
        files->second.last_tag = tag;
        named_in[index].push_back(&files->second);
      }
    }
    // A naming line that no longer gives the key it gave is a listing changed.
    if (listing.left_alone.empty()) {
      for (const Recorded* recorded : found_in[i]) {
        const int line = recorded->line_number;
        bool same = line >= 2 && static_cast<std::size_t>(line) <= listing.text.lines.size() &&
                    names_a_file(line_text(
                        listing.text, listing.text.lines[static_cast<std::size_t>(line) - 1])) &&
                    key_of(line_text(listing.text,
                                     listing.text.lines[static_cast<std::size_t>(line) - 1])) ==
                        recorded->key;
        if (!same) {
          listing.left_alone = listing.name + " has changed since it was checked";
          break;
        }
      }
    }
    if (!listing.left_alone.empty()) lines_known = false;
    // What each finding asks of the listing, in the order found. A key that
    // the plan makes a listing name is in no other line it adds.
    for (const Recorded* recorded : found_in[i]) {
      if (!listing.left_alone.empty()) {
        leave_out(recorded->line, listing.left_alone);
        continue;
      }
      if (check.line_ends == ListingLineEnds::LoneLineFeed && lone == LoneLineFeed::InLine) {
        leave_out(recorded->line, unread_lines(listing.name));
        continue;
      }
      LineEdit& edit = listing.edits[recorded->line_number];
      edit.reasons.push_back(recorded->line);
      const TextValue text = line_text(
          listing.text, listing.text.lines[static_cast<std::size_t>(recorded->line_number) - 1]);
      if (recorded->kind == FindingKind::NotFoundOnDisk && text.size() < kNameColumns) {
        const TextValue filled = key_of(text + std::string(kNameColumns - text.size(), ' '));
        auto files = unlisted.find(filled);
        // The listings after this one are not read yet: the disk tells.
        if (files != unlisted.end() && named_by_plan.count(filled) == 0 &&
            board.entries_with_key(filled) == 1) {
          edit.change = LineChange::Fill;
          for (const Recorded* file : files->second.files) edit.reasons.push_back(file->line);
          named_by_plan.insert(filled);
        }
      }
    }
    if (name == upload_name) {
      upload_checked = true;
      upload_index = index;
      upload = std::move(listing);
      continue;
    }
    finish(listing, index);
  }

  // Where the lines for files that no listing names go.
  std::string no_upload;
  if (upload_drive_.empty()) {
    no_upload = "no upload drive was given";
  } else if (!lines_unread.empty()) {
    no_upload = unread_lines(lines_unread);
  } else if (!upload_checked) {
    no_upload = upload_name + " could not be opened";
  } else if (!upload->left_alone.empty()) {
    no_upload = upload->left_alone;
  } else if (upload->text.lines.empty()) {
    no_upload = upload_name + " holds no lines, not even its header";
  }
  const bool can_add = no_upload.empty();
  const NameForm upload_form = can_add ? usual_name_form(upload->text) : NameForm::Dotted;

  for (const Recorded& recorded : findings_) {
    if (recorded.kind != FindingKind::NotFoundInDir) continue;
    if (named_by_plan.count(recorded.key) != 0) continue;  // a line filled names it
    int entries = entries_with_key(recorded.key);
    if (entries > 1) {
      leave_out(recorded.line,
                "the key is on more than one searched drive, and one listing line names them all");
    } else if (entries == 0) {
      leave_out(recorded.line, "the file is no longer on its drive");
    } else if (!can_add) {
      leave_out(recorded.line, no_upload);
    } else {
      PlanFile file = board.file(recorded.drive, recorded.key);
      // An empty file is no archive, and has no description to read.
      TextValue description =
          file.size == 0 ? TextValue() : descriptions.first_line(recorded.drive, recorded.key);
      upload->added.push_back(
          listing_entry(recorded.key, upload_form, file.size, file.date, description));
      upload->added_reasons.push_back(recorded.line);
      named_by_plan.insert(recorded.key);
    }
  }
  if (upload_checked) finish(*upload, upload_index);

  for (std::string& piece : after_upload) emit(std::move(piece));
  for (std::vector<std::string>& notes : late_notes) {
    for (std::string& note : notes) written.left_out.push_back(std::move(note));
  }
  return written;
}

}  // namespace dl
