/*
 * Each test tells an area fix plan that a listing was checked, hands it findings, then has it
 * write against a board held in memory. The order matters: checked() reports the area, record()
 * adds findings to it, and planned() supplies the listing's bytes and applies the returned diff to
 * them. Comparing patched bytes instead of the diff's text keeps hunk headers and context out of
 * the expectations. Findings the plan does not act on come back in written_.left_out with a
 * reason.
 */
#include "audit/area_fix_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audit/area_key.h"

namespace dl {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FakeAreaBoard : public AreaPlanBoard {
 public:
  std::map<std::string, std::string> listings;  // by host path
  std::map<std::string, AreaPlanFile> files;    // by host name
  std::optional<AreaPlanListing> listing(const std::string& path, std::string& reason) override {
    auto found = listings.find(path);
    if (found == listings.end()) {
      reason = path + " is not there";
      return std::nullopt;
    }
    return AreaPlanListing{"board/" + path, found->second};
  }
  std::optional<AreaPlanFile> file(const std::string&, const std::string& host_name) override {
    auto found = files.find(host_name);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
};

// One area's check and findings, as the audit sends them.
class AreaFixPlanTest : public ::testing::Test {
 protected:
  void checked(ListingFormat format) {
    plan_.area_ended({.number = 1,
                      .path = "area",
                      .listing = "FILES.BBS",
                      .directory = "area",
                      .format = format,
                      .result = ListingResult::Checked});
  }
  void record(FindingKind kind, const std::string& name, int line, std::uint64_t disk_size = 0) {
    Finding finding{.kind = kind,
                    .key = area_key(name),
                    .listing = "FILES.BBS",
                    .line = line,
                    .host_name = name,
                    .area = 1,
                    .earlier_area = 1,
                    .disk_size = disk_size};
    // The report line goes in with the finding because a finding left out is listed by that text,
    // followed by a colon and the reason.
    plan_.finding(finding, report_line(finding));
  }
  // The listing as the plan leaves it.
  std::string planned(const std::string& before) {
    // The listing reaches the board only now, after the findings, so a test can make its bytes
    // differ from what the findings describe.
    board_.listings["FILES.BBS"] = before;
    written_ = plan_.write(board_);
    return after_patch(before, written_.diff);
  }
  // The diff applied as patch applies one hunk list to one file: enough for
  // these small listings, whose diffs have one hunk.
  static std::string after_patch(const std::string& before, const std::string& diff) {
    if (diff.empty()) return before;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < before.size()) {
      std::size_t end = before.find('\n', at);
      // Each line keeps its \n, and a tail without one is a line too. A listing that ends its
      // lines with CR alone is therefore a single line here.
      end = end == std::string::npos ? before.size() : end + 1;
      lines.push_back(before.substr(at, end - at));
      at = end;
    }
    std::size_t hunk = diff.find("\n@@ -");
    // Steps over the five characters of "\n@@ -" to the old start line, which counts from 1: "@@
    // -3,2" gives 2, so two lines are copied unchanged before the hunk.
    std::size_t first = std::stoul(diff.substr(hunk + 5)) - 1;
    std::string after;
    for (std::size_t i = 0; i < first && i < lines.size(); ++i) after += lines[i];
    std::size_t line = first;
    std::size_t pos = diff.find('\n', hunk + 1) + 1;
    char last = ' ';
    while (pos < diff.size()) {
      std::size_t end = diff.find('\n', pos);
      std::string text = diff.substr(pos, end - pos + 1);
      pos = end + 1;
      if (text[0] == '\\') {  // "\ No newline at end of file": of the line before
        // The \n that closed the diff's own line was added as if it belonged to the file, so it
        // comes off again. After a '-' line nothing was added, and popping would eat a byte of an
        // earlier line.
        if (last != '-') after.pop_back();
        continue;
      }
      last = text[0];
      if (text[0] == ' ' || text[0] == '+') after += text.substr(1);
      if (text[0] == ' ' || text[0] == '-') ++line;
    }
    for (; line < lines.size(); ++line) after += lines[line];
    return after;
  }

  AreaFixPlan plan_{false};
  FakeAreaBoard board_;
  AreaFixPlan::Written written_;
};

TEST_F(AreaFixPlanTest, AListingChangedSinceItWasCheckedIsLeftAlone) {
  checked(ListingFormat::Plain);
  record(FindingKind::NotFoundOnDisk, "GONE.ZIP", 2);
  EXPECT_EQ(planned("A.ZIP one\r\nB.ZIP now line 2\r\nGONE.ZIP gone\r\n"),
            "A.ZIP one\r\nB.ZIP now line 2\r\nGONE.ZIP gone\r\n");
  EXPECT_THAT(written_.left_out,
              ElementsAre("GONE     ZIP  IN AREA 1 NOT FOUND ON DISK: FILES.BBS has changed since "
                          "it was checked"));
}

TEST_F(AreaFixPlanTest, TheLastLineRemovedOrUnendedAndWhatIsAdded) {
  struct Case {
    const char* name;
    std::string before;
    int gone_line;  // 0: none
    std::string after;
  };
  const Case cases[] = {
      {"a last line without its end gets one before the line added", "A.ZIP one\nB.ZIP two", 0,
       "A.ZIP one\nB.ZIP two\nNEW.ZIP\n"},
      {"the last line removed with its continuation", "A.ZIP one\rGONE.ZIP gone\r  more\r", 2,
       "A.ZIP one\rNEW.ZIP\r"},
      {"no line end at all: CR LF", "A.ZIP one", 0, "A.ZIP one\r\nNEW.ZIP\r\n"},
      {"a blank line ends the continuation", "GONE.ZIP gone\n\tmore\n\n\tnotes\n", 1,
       "\n\tnotes\nNEW.ZIP\n"},
      {"before the end line and the 0x1A", "A.ZIP one\r\n~\r\nB.ZIP after\r\n\x1a", 0,
       "A.ZIP one\r\nNEW.ZIP\r\n~\r\nB.ZIP after\r\n\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new plan for each case, so that no finding of the case before is still in it.
    plan_ = AreaFixPlan(false);
    board_.files = {{"NEW.ZIP", AreaPlanFile{}}};
    checked(ListingFormat::Plain);
    if (c.gone_line != 0) record(FindingKind::NotFoundOnDisk, "GONE.ZIP", c.gone_line);
    record(FindingKind::NotFoundInDir, "NEW.ZIP", 0);
    EXPECT_EQ(planned(c.before), c.after);
    EXPECT_THAT(written_.left_out, IsEmpty());
  }
}

TEST_F(AreaFixPlanTest, ASizeIsWrittenAsItsColumnWasOrLeftOut) {
  struct Case {
    const char* name;
    ListingFormat format;
    std::string line;
    std::uint64_t size;
    std::string after;  // "" when left out
  };
  // The first size ends in column 22 before and after: 46 has 12 blanks ahead of it, 123456 has 8.
  // 2,048,000 takes nine columns and still fits; the ten digits of 1234567890 do not. The bytes
  // form is not padded, so its line gets shorter.
  const Case cases[] = {
      {"pcb, right-aligned to its column", ListingFormat::Pcb,
       "TREK.ARC            46  01-02-92  Star Trek", 123456,
       "TREK.ARC        123456  01-02-92  Star Trek"},
      {"pcb, commas kept", ListingFormat::Pcb, "TREK.ARC         1,024  01-02-92  x", 2048000,
       "TREK.ARC     2,048,000  01-02-92  x"},
      {"pcb, no room", ListingFormat::Pcb, "TREK.ARC            46  01-02-92  x", 1234567890, ""},
      {"bytes", ListingFormat::Bytes, "TREK.ARC  12/15/2010 06:34 PM  1,112 Bytes", 112,
       "TREK.ARC  12/15/2010 06:34 PM  112 Bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plan_ = AreaFixPlan(false);
    checked(c.format);
    record(FindingKind::SizeDiffers, "TREK.ARC", 1, c.size);
    const std::string before = c.line + "\r\n";
    EXPECT_EQ(planned(before), c.after.empty() ? before : c.after + "\r\n");
    EXPECT_EQ(written_.left_out.size(), c.after.empty() ? 1u : 0u);
  }
}

}  // namespace
}  // namespace dl
