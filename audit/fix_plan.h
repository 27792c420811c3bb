// --fix-plan FILE: the audit's findings as one unified diff of the listings
// (unified_diff.h), which the sysop applies with `patch -p0` in the directory
// the run started in. The plan hears the run's listings and findings as they
// come; at the end it reads the listings it changes again, and writes what
// each finding asks of them. It never changes a listing itself.
//
//   finding                          what the plan does
//   KEY  IN L NOT FOUND ON DISK      removes the naming line from L
//   KEY  DUPLICATED IN DIR n AND L   removes the later naming line, in L
//   KEY  ON DRIVE D NOT FOUND IN DIR adds a line for the file at the end of
//                                    DIR99 on the upload drive (listing_entry.h)
//   a naming line shorter than its 12 columns, missed, whose key filled with
//   blanks to 12 columns is a file that no listing names ("README" alone)
//                                    fills the line with blanks, so that it
//                                    names its file: it mends both findings
//   a listing with lone LF line ends every LF not after a CR made CR LF
//
// Every line keeps its bytes but for those; a listing keeps its header line,
// its 0x1A and whatever follows. Each hunk's header names what it mends: the
// report lines of its findings, and "LONE LF LINE ENDS IN L".
//
// A finding the plan does not mend is told, with why (left_out()): its
// listing cannot be patched from here (on a disk image, outside the
// directory the run started in, changed since it was checked); it was found
// in a second check of the same listing (the upload drive given as the
// download drive too); its listing's lines end in a lone LF and were read as
// the listing rules say, so they are not the lines that listing will have
// (run again after this plan, or with --unix-lines); a file whose key is on
// more than one searched drive, which a listing line cannot tell apart; or
// there is no upload listing to add lines to. Each listing changed is read
// back as the audit reads it before it is planned: a change that would not
// give exactly the lines meant leaves that listing out.
//
// The listings are read and planned one at a time, and each one's diff goes
// out as it is made (DiffSink), so that the plan of a large board costs
// little more memory than its largest listings. The areas of --areas have
// their own plan (area_fix_plan.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/finding.h"
#include "audit/findings.h"
#include "audit/listing_reader.h"
#include "base/text_value.h"
#include "host/disk/disk.h"
#include "services/text_reader.h"

namespace dl {

class DescriptionSource;

// A listing file as the plan changes it.
struct PlanListing {
  std::string path{};      // for patch, relative to the directory the run started in
  std::string identity{};  // the same for every name of one file
  std::string bytes{};     // the whole file as it is now
};

struct PlanFile {
  std::uint64_t size = 0;
  std::optional<host::FileDate> date{};
};

// What the plan asks of the board at the end of the run.
class FixPlanBoard {
 public:
  virtual ~FixPlanBoard() = default;
  // The listing of that name ("D:DIR01"); none, with why in `reason`, when
  // the plan cannot change it.
  virtual std::optional<PlanListing> listing(const TextValue& listing_name,
                                             std::string& reason) = 0;
  // How many entries of the catalogue have `key`: its files on the searched
  // drives (a drive searched twice counts twice).
  virtual int entries_with_key(const TextValue& key) = 0;
  // A catalogued file's size and date.
  virtual PlanFile file(const TextValue& drive, const TextValue& key) = 0;
};

// Where the plan goes as it is made, a listing's diff a piece, in order: a
// board's plan is not held whole in memory.
class DiffSink {
 public:
  virtual ~DiffSink() = default;
  virtual void piece(std::string diff) = 0;
};

struct FixPlanSettings {
  LoneLineFeed lone_line_feed = LoneLineFeed::InLine;  // as the audit read the listings
  bool fold_case = false;                              // as the audit looked keys up
};

class FixPlan {
 public:
  explicit FixPlan(FixPlanSettings settings);

  // The reply to "ENTER DRIVE WITH UPLOAD DIRECTORY ".
  void upload_drive(const TextValue& reply);
  void listing_begun(const TextValue& listing_name);
  void listing_ended(ListingResult result, ListingLineEnds line_ends);
  // A finding and its report line; kinds other than the three of the listings
  // are no business of the plan.
  void finding(const Finding& finding, const TextValue& line);

  struct Written {
    // The plan, a listing's diff a piece, in the order to be written, when
    // no sink takes them. None when nothing is to be changed.
    std::vector<std::string> pieces{};
    std::vector<std::string> left_out;  // "REPORT LINE: why", in the order found
    std::string diff() const;           // the pieces joined
  };
  // The plan for the listings as they are now; its pieces to `sink` when one
  // is given.
  Written write(FixPlanBoard& board, DescriptionSource& descriptions,
                DiffSink* sink = nullptr) const;

 private:
  struct Check {
    TextValue name;
    bool ended = false;
    ListingResult result = ListingResult::Checked;
    ListingLineEnds line_ends = ListingLineEnds::CarriageReturn;
  };
  // What the plan keeps of a finding: no more than it reads, since a board
  // may have thousands.
  struct Recorded {
    FindingKind kind = FindingKind::NotFoundOnDisk;
    TextValue key;
    TextValue drive;      // NOT FOUND IN DIR
    int line_number = 0;  // in its listing, from 1
    TextValue line;       // the report line
    int check = -1;       // the listing's check, from 0; -1 for NOT FOUND IN DIR
  };

  FixPlanSettings settings_;
  TextValue upload_drive_;
  std::vector<Check> checks_;
  std::vector<Recorded> findings_;
};

}  // namespace dl
