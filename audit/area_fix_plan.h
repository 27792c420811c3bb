// --fix-plan with --areas: the findings of the areas as one unified diff of
// their listings (unified_diff.h), in the order of the areas file, which the
// sysop applies with `patch -p0` in the directory the run started in.
//
//   finding                                what the plan does to the area's listing
//   KEY  IN AREA n NOT FOUND ON DISK       removes the entry line and its
//                                          continuation lines
//   KEY  DUPLICATED IN AREA n AND AREA n   removes the later entry line and its
//                                          continuation lines
//   KEY  IN AREA n SIZE DIFFERS: ...       pcb, bytes: writes the size on disk
//                                          in the size column, as the column
//                                          was written (commas, alignment)
//   KEY  IN AREA n NOT FOUND IN LISTING    adds an entry line for the file, in
//                                          the listing's form (below), after its
//                                          last line: before a "~" end line and
//                                          before its 0x1A
//
// A continuation line is a line after an entry that is no entry, starts with
// a blank or a tab and holds more than blanks: what the forms continue a
// description with ("\t\tand more", 33 blanks and a text, "   | text"). A
// blank line, a comment in column 1 and the next entry end the entry.
//
// Lines are added in the form the listing was read in, each ended as the
// listing's first line is (CR LF, LF or CR; CR LF when it has no line end),
// with the file's size, date and time and the first line of its FILE_ID.DIZ
// when it is an archive that holds one:
//   plain     NAME description                  "my file.zip" description
//   pcb       NAME(12) SIZE(8, to column 21)  MM-DD-YY  description
//   bytes     NAME  MM/DD/YYYY HH:MM AM  N Bytes, the description on a line
//             of its own after 33 blanks
//   descript  NAME description, "NAME" quoted when it holds a blank
// Every line the plan adds or changes is read back as the audit reads the
// listing; a name that no line of the form can give back (a leading "-", a
// name past column 12 in pcb, a control byte) is left out, with why.
//
// Left out too, with why: a name listed in two areas (--global-names), which
// the plan cannot choose between; the findings of a listing that cannot be
// patched from here (outside the directory the run started in, changed since
// it was checked); and the files of an area whose listing is missing ("CAN'T
// OPEN AREA n"): the plan changes listings and makes none, since a missing
// listing may be one the areas file names wrongly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/area_check.h"
#include "audit/finding.h"
#include "audit/listing_format.h"
#include "base/text_value.h"

namespace dl {

// A file of an area as the plan's added line tells it.
struct AreaPlanFile {
  std::uint64_t size = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;  // local time; year 0 when not known
  std::string description{};                               // a first line; "" for none
};

// An area listing as the plan changes it.
struct AreaPlanListing {
  std::string path{};   // for patch, relative to the directory the run started in
  std::string bytes{};  // the whole file as it is now
};

// What the plan asks of the board at the end of the run.
class AreaPlanBoard {
 public:
  virtual ~AreaPlanBoard() = default;
  // The listing at host path `path`; none, with why in `reason`, when the plan
  // cannot change it.
  virtual std::optional<AreaPlanListing> listing(const std::string& path, std::string& reason) = 0;
  // The file `host_name` of the area directory `directory`; none when it is gone.
  virtual std::optional<AreaPlanFile> file(const std::string& directory,
                                           const std::string& host_name) = 0;
};

class AreaFixPlan {
 public:
  // `fold_case`: the run's keys are of names in upper case (--fold-case).
  explicit AreaFixPlan(bool fold_case);

  void area_ended(const AreaCheck& area);
  // A finding of an area and its report line; other kinds are no business
  // of the plan.
  void finding(const Finding& finding, const TextValue& line);

  struct Written {
    std::string diff{};                 // empty when nothing is to be changed
    std::vector<std::string> left_out;  // "REPORT LINE: why", in the order found
  };
  Written write(AreaPlanBoard& board) const;

 private:
  struct Recorded {
    FindingKind kind = FindingKind::NotFoundOnDisk;
    TextValue key;
    std::string host_name;        // NOT FOUND IN LISTING
    int line_number = 0;          // the entry's first line, from 1
    int earlier_area = 0;         // DUPLICATED
    std::uint64_t disk_size = 0;  // SIZE DIFFERS
    TextValue line;               // the report line
    int order = 0;                // among the plan's findings, from 0
  };
  struct Area {
    bool ended = false;
    AreaCheck check;
    std::vector<Recorded> findings;  // in the order found
  };

  bool fold_case_;
  std::vector<Area> areas_;  // area n at n - 1
  int findings_ = 0;
};

}  // namespace dl
