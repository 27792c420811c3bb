#include "audit/fix_plan.h"

#include <map>
#include <set>
#include <utility>

#include "audit/description_source.h"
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
                         std::string(kNameColumns - line.text.size(), ' '), edit->second.reasons});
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
// listings, as exactly the lines the plan means.
bool reads_as_meant(const Listing& listing, const std::vector<ByteChange>& changes,
                    LoneLineFeed lone) {
  const bool made_cr_lf = listing.text.line_ends == ListingLineEnds::LoneLineFeed;
  // Lines whose lone LFs were read as characters are meant as --unix-lines
  // reads them.
  const ListingText base = made_cr_lf && lone == LoneLineFeed::InLine
                               ? read_listing_text(listing.text.bytes, LoneLineFeed::EndsLine)
                               : listing.text;
  std::vector<TextValue> meant;
  for (std::size_t i = 0; i < base.lines.size(); ++i) {
    auto edit = listing.edits.find(static_cast<int>(i) + 1);
    TextValue line = base.lines[i].text;
    if (edit != listing.edits.end()) {
      if (edit->second.change == LineChange::Remove) continue;
      line.append(kNameColumns - line.size(), ' ');
    }
    meant.push_back(std::move(line));
  }
  for (const TextValue& line : listing.added) meant.push_back(line);

  std::string bytes = listing.text.bytes;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    bytes.replace(change->start, change->end - change->start, change->bytes);
  }
  const ListingText changed = read_listing_text(std::move(bytes), LoneLineFeed::InLine);
  if (changed.line_ends != ListingLineEnds::CarriageReturn) return false;
  if (changed.lines.size() != meant.size()) return false;
  for (std::size_t i = 0; i < meant.size(); ++i) {
    if (changed.lines[i].text != meant[i]) return false;
  }
  return true;
}

}  // namespace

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
      findings_.push_back({finding, line, static_cast<int>(checks_.size()) - 1});
      break;
    case FindingKind::NotFoundInDir: findings_.push_back({finding, line, -1}); break;
    default: break;
  }
}

FixPlan::Written FixPlan::write(FixPlanBoard& board, DescriptionSource& descriptions) const {
  const LoneLineFeed lone = settings_.lone_line_feed;
  auto key_of = [&](const TextValue& line) {
    TextValue key = listing_key(line);
    return settings_.fold_case ? ascii_upper(key) : key;
  };
  Written written;
  auto leave_out = [&](const TextValue& line, const std::string& why) {
    written.left_out.push_back(line + ": " + why);
  };

  // The listings, each file once: a later check of a file checked before
  // reads its lines again, and is no listing of its own.
  std::vector<Listing> listings;
  std::vector<int> listing_of_check(checks_.size(), -1);
  std::vector<bool> second_check(checks_.size(), false);
  TextValue lines_unread;  // a listing whose lone LFs were read as characters
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    const Check& check = checks_[i];
    if (!check.ended || check.result != ListingResult::Checked) continue;
    const TextValue name = normal_name(check.name);
    if (check.line_ends == ListingLineEnds::LoneLineFeed && lone == LoneLineFeed::InLine &&
        lines_unread.empty()) {
      lines_unread = name;
    }
    Listing listing;
    listing.name = name;
    std::string reason;
    listing.file = board.listing(name, reason);
    for (std::size_t earlier = 0; earlier < listings.size(); ++earlier) {
      const Listing& other = listings[earlier];
      bool same = other.name == name ||
                  (listing.file && other.file && other.file->identity == listing.file->identity);
      if (same) {
        listing_of_check[i] = static_cast<int>(earlier);
        second_check[i] = true;
      }
    }
    if (second_check[i]) continue;
    if (!listing.file) {
      listing.left_alone = reason;
    } else {
      listing.text = read_listing_text(listing.file->bytes, lone);
      if (listing.text.line_ends != check.line_ends) {
        listing.left_alone = name + " has changed since it was checked";
      }
    }
    listing_of_check[i] = static_cast<int>(listings.size());
    listings.push_back(std::move(listing));
  }

  // A naming line that no longer gives the key it gave is a listing changed.
  for (const Recorded& recorded : findings_) {
    if (recorded.check < 0 || second_check[static_cast<std::size_t>(recorded.check)]) continue;
    if (listing_of_check[static_cast<std::size_t>(recorded.check)] < 0) continue;
    Listing& listing = listings[static_cast<std::size_t>(listing_of_check[recorded.check])];
    if (!listing.left_alone.empty()) continue;
    const int line = recorded.finding.line;
    bool same =
        line >= 2 && static_cast<std::size_t>(line) <= listing.text.lines.size() &&
        names_a_file(listing.text.lines[static_cast<std::size_t>(line) - 1].text) &&
        key_of(listing.text.lines[static_cast<std::size_t>(line) - 1].text) == recorded.finding.key;
    if (!same) listing.left_alone = listing.name + " has changed since it was checked";
  }

  std::map<TextValue, std::vector<const Recorded*>> unlisted;
  for (const Recorded& recorded : findings_) {
    if (recorded.finding.kind == FindingKind::NotFoundInDir) {
      unlisted[recorded.finding.key].push_back(&recorded);
    }
  }

  // Where the lines for files that no listing names go.
  Listing* upload = nullptr;
  std::string no_upload;
  if (upload_drive_.empty()) {
    no_upload = "no upload drive was given";
  } else if (!lines_unread.empty()) {
    no_upload = unread_lines(lines_unread);
  } else {
    const TextValue name = normal_name(upload_drive_ + ":DIR99");
    for (Listing& listing : listings) {
      if (listing.name == name) upload = &listing;
    }
    if (upload == nullptr) {
      no_upload = name + " could not be opened";
    } else if (!upload->left_alone.empty()) {
      no_upload = upload->left_alone;
      upload = nullptr;
    } else if (upload->text.lines.empty()) {
      no_upload = name + " holds no lines, not even its header";
      upload = nullptr;
    }
  }

  // What each finding asks of its listing, in the order found. A key that the
  // plan makes a listing name is in no other line it adds.
  std::set<TextValue> named_by_plan;
  for (const Recorded& recorded : findings_) {
    const Finding& finding = recorded.finding;
    if (recorded.check >= 0) {
      const std::size_t check = static_cast<std::size_t>(recorded.check);
      if (listing_of_check[check] < 0) {
        leave_out(recorded.line, "its listing was not read to its end");
        continue;
      }
      Listing& listing = listings[static_cast<std::size_t>(listing_of_check[check])];
      if (second_check[check]) {
        leave_out(recorded.line, "found in a second check of " + listing.name + " in this run");
        continue;
      }
      if (!listing.left_alone.empty()) {
        leave_out(recorded.line, listing.left_alone);
        continue;
      }
      if (checks_[check].line_ends == ListingLineEnds::LoneLineFeed &&
          lone == LoneLineFeed::InLine) {
        leave_out(recorded.line, unread_lines(listing.name));
        continue;
      }
      LineEdit& edit = listing.edits[finding.line];
      edit.reasons.push_back(recorded.line);
      const TextValue& text = listing.text.lines[static_cast<std::size_t>(finding.line) - 1].text;
      if (finding.kind == FindingKind::NotFoundOnDisk && text.size() < kNameColumns) {
        const TextValue filled = key_of(text + std::string(kNameColumns - text.size(), ' '));
        auto files = unlisted.find(filled);
        if (files != unlisted.end() && named_by_plan.count(filled) == 0 &&
            board.entries_with_key(filled) == 1) {
          edit.change = LineChange::Fill;
          for (const Recorded* file : files->second) edit.reasons.push_back(file->line);
          named_by_plan.insert(filled);
        }
      }
      continue;
    }
    if (named_by_plan.count(finding.key) != 0) continue;  // a line filled names it
    int entries = board.entries_with_key(finding.key);
    if (entries > 1) {
      leave_out(recorded.line,
                "the key is on more than one searched drive, and one listing line names them all");
    } else if (entries == 0) {
      leave_out(recorded.line, "the file is no longer on its drive");
    } else if (upload == nullptr) {
      leave_out(recorded.line, no_upload);
    } else {
      PlanFile file = board.file(finding.drive, finding.key);
      upload->added.push_back(listing_entry(finding.key, usual_name_form(upload->text), file.size,
                                            file.date,
                                            descriptions.first_line(finding.drive, finding.key)));
      upload->added_reasons.push_back(recorded.line);
      named_by_plan.insert(finding.key);
    }
  }

  // Each listing changed, in the order first checked.
  for (const Listing& listing : listings) {
    if (!listing.left_alone.empty()) continue;
    bool make_cr_lf = listing.text.line_ends == ListingLineEnds::LoneLineFeed;
    if (!make_cr_lf && listing.edits.empty() && listing.added.empty()) continue;
    std::vector<ByteChange> changes = changes_of(listing, lone);
    if (!reads_as_meant(listing, changes, lone)) {
      std::set<std::string> told;
      for (const ByteChange& change : changes) {
        for (const std::string& reason : change.reasons) {
          if (told.insert(reason).second) {
            leave_out(reason, "the plan cannot change " + listing.name + " line by line");
          }
        }
      }
      continue;
    }
    written.diff += unified_diff(listing.file->path, listing.text.bytes, changes);
  }
  return written;
}

}  // namespace dl
