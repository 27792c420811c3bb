/*
 * Plays the events of an audit into a FixPlan and compares the two things its write returns: a
 * unified diff that mends the listings, and the findings left out, each with its reason. A test
 * first puts listings on the fake board and names the upload drive, then sends each listing's
 * begin, findings and end, then the files found in no listing. Only the last step, written(), asks
 * the board for listing bytes and file details, so a test can make the board differ from what the
 * events said.
 */
#include "audit/fix_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "audit/description_source.h"

namespace dl {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lines each ended by CR LF, then the 0x1A end byte.
std::string listing(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes + "\x1a";
}

// Answers from three maps filled by the test. A refusal wins over a listing of the same name, and
// a name in neither map is refused too, so a plan gets either bytes or a reason.
class FakeBoard : public FixPlanBoard {
 public:
  // A listing at path "board/" + its name without the drive.
  void put(const TextValue& name, std::string bytes) {
    // Dropping the two characters of the drive turns "D:DIR02" into path "board/DIR02" and
    // identity "id:DIR02". The same name on two drives would therefore count as one file.
    listings_[name] = {"board/" + name.substr(2), "id:" + name.substr(2), std::move(bytes)};
  }
  void refuse(const TextValue& name, std::string reason) { refusals_[name] = std::move(reason); }
  void set_entries(const TextValue& key, int entries) { entries_[key] = entries; }

  std::optional<PlanListing> listing(const TextValue& name, std::string& reason) override {
    if (refusals_.count(name) != 0) {
      reason = refusals_[name];
      return std::nullopt;
    }
    auto found = listings_.find(name);
    if (found == listings_.end()) {
      reason = name + " is not on the board";
      return std::nullopt;
    }
    return found->second;
  }
  int entries_with_key(const TextValue& key) override {
    auto found = entries_.find(key);
    // A key counts as being on one searched drive unless set_entries says otherwise, so only tests
    // about several drives need to set it.
    return found == entries_.end() ? 1 : found->second;
  }
  PlanFile file(const TextValue&, const TextValue& key) override {
    // The size is just the key's length, which is why the added lines in the expected diffs show
    // 12 for a full twelve-character key, with the date as 03-07-94.
    return {key.size(), host::FileDate{1994, 3, 7}};
  }

 private:
  std::map<TextValue, PlanListing> listings_;
  std::map<TextValue, std::string> refusals_;
  std::map<TextValue, int> entries_;
};

class Descriptions : public DescriptionSource {
 public:
  std::map<TextValue, TextValue> of;
  // A key without a description is inserted with an empty text, so its new listing line stops
  // after the date.
  TextValue first_line(const TextValue&, const TextValue& key) override { return of[key]; }
};

// The events of one run, as the audit sends them.
class FixPlanTest : public ::testing::Test {
 protected:
  void check(const TextValue& name, ListingLineEnds ends = ListingLineEnds::CarriageReturn) {
    plan_.listing_begun(name);
    // The kind of line end is known to the plan only when the listing ends, so it is kept here
    // until ended() passes it on.
    pending_ = ends;
  }
  void ended() { plan_.listing_ended(ListingResult::Checked, pending_); }
  void missing(int line, const TextValue& key, const TextValue& listing_name) {
    Finding finding{
        .kind = FindingKind::NotFoundOnDisk, .key = key, .listing = listing_name, .line = line};
    // The report line goes along with the finding because the plan quotes it, both in the heading
    // of a hunk and in front of a reason for leaving the finding out.
    plan_.finding(finding, report_line(finding));
  }
  void duplicated(int line, const TextValue& key, const TextValue& listing_name, int tag) {
    Finding finding{.kind = FindingKind::DuplicatedInDir,
                    .key = key,
                    .listing = listing_name,
                    .line = line,
                    .earlier_tag = static_cast<DirectoryTag>(tag)};
    plan_.finding(finding, report_line(finding));
  }
  void unlisted(const TextValue& key, const TextValue& drive) {
    Finding finding{.kind = FindingKind::NotFoundInDir, .key = key, .drive = drive};
    plan_.finding(finding, report_line(finding));
  }
  FixPlan::Written written() { return plan_.write(board_, descriptions_); }

  FixPlanSettings settings_{};
  // Built from settings_, which must therefore be declared before it.
  FixPlan plan_{settings_};
  FakeBoard board_;
  Descriptions descriptions_;
  ListingLineEnds pending_ = ListingLineEnds::CarriageReturn;
};

// In DIR02 two of seven lines go, the end byte counting as a line, which gives "-1,7 +1,5". In
// DIR99 one of four lines goes and two come in, which gives "-1,4 +1,5".
TEST_F(FixPlanTest, TheSampleBoardsFindings) {
  board_.put("D:DIR02", listing({"DIR02  UTILITIES", "PKZ110.EXE   99000  PKZIP",
                                 "LIST75.ZIP   41212  LIST", "OLD.ZIP      12000  Removed",
                                 "MODEM.DOC     4096  Again", "* end of utilities"}));
  board_.put("E:DIR99", listing({"DIR99  NEW UPLOADS", "UPLOAD1.ZIP  20480  Uploaded",
                                 "GHOST.ZIP    10000  Never arrived"}));
  descriptions_.of["NEW      ARC"] = "The new arc";
  plan_.upload_drive("E");
  check("D:DIR02");
  missing(4, "OLD      ZIP", "D:DIR02");
  duplicated(5, "MODEM    DOC", "D:DIR02", 1);
  ended();
  check("E:DIR99");
  missing(3, "GHOST    ZIP", "E:DIR99");
  ended();
  unlisted("NEW      ARC", "E");
  // README.TXT lies on drive D, but its new line still goes into DIR99 of the upload drive E,
  // ahead of the 0x1A end byte.
  unlisted("README   TXT", "D");
  FixPlan::Written plan = written();
  EXPECT_EQ(plan.diff(),
            "--- board/DIR02\n"
            "+++ board/DIR02\n"
            "@@ -1,7 +1,5 @@ OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK; MODEM    DOC  "
            "DUPLICATED IN DIR 1 AND DIR02\n"
            " DIR02  UTILITIES\r\n"
            " PKZ110.EXE   99000  PKZIP\r\n"
            " LIST75.ZIP   41212  LIST\r\n"
            "-OLD.ZIP      12000  Removed\r\n"
            "-MODEM.DOC     4096  Again\r\n"
            " * end of utilities\r\n"
            " \x1a\n"
            "\\ No newline at end of file\n"
            "--- board/DIR99\n"
            "+++ board/DIR99\n"
            "@@ -1,4 +1,5 @@ GHOST    ZIP  IN E:DIR99 NOT FOUND ON DISK; NEW      ARC  ON DRIVE E "
            "NOT FOUND IN DIR; README   TXT  ON DRIVE D NOT FOUND IN DIR\n"
            " DIR99  NEW UPLOADS\r\n"
            " UPLOAD1.ZIP  20480  Uploaded\r\n"
            "-GHOST.ZIP    10000  Never arrived\r\n"
            "+NEW.ARC            12  03-07-94  The new arc\r\n"
            "+README.TXT         12  03-07-94\r\n"
            " \x1a\n"
            "\\ No newline at end of file\n");
  EXPECT_THAT(plan.left_out, IsEmpty());
}

// "README" is shorter than the twelve columns of a name, so it yields the key "README ", which no
// file has. Filled with spaces to twelve it yields "README      ", the key of the file reported as
// unlisted, so one changed line settles both findings. GONE has no such file and is removed. DIR99
// needs no new line and stays out of the diff.
TEST_F(FixPlanTest, AShortLineIsFilledWhenItsFilledKeyIsAFileNoListingNames) {
  board_.put("D:DIR01", listing({"DIR01", "README", "MODEM.C", "GONE"}));
  board_.put("E:DIR99", listing({"DIR99"}));
  plan_.upload_drive("E");
  check("D:DIR01");
  missing(2, "README ", "D:DIR01");
  missing(3, "MODEM    C", "D:DIR01");
  missing(4, "GONE ", "D:DIR01");
  ended();
  check("E:DIR99");
  ended();
  unlisted("MODEM    C  ", "D");
  unlisted("README      ", "D");
  FixPlan::Written plan = written();
  EXPECT_EQ(plan.diff(),
            "--- board/DIR01\n"
            "+++ board/DIR01\n"
            "@@ -1,5 +1,4 @@ README   IN D:DIR01 NOT FOUND ON DISK; README        ON DRIVE D NOT "
            "FOUND IN DIR; MODEM    C  IN D:DIR01 NOT FOUND ON DISK; MODEM    C    ON DRIVE D NOT "
            "FOUND IN DIR; GONE   IN D:DIR01 NOT FOUND ON DISK\n"
            " DIR01\r\n"
            "-README\r\n"
            "+README      \r\n"
            "-MODEM.C\r\n"
            "+MODEM.C     \r\n"
            "-GONE\r\n"
            " \x1a\n"
            "\\ No newline at end of file\n");
  EXPECT_THAT(plan.left_out, IsEmpty());
}

TEST_F(FixPlanTest, AShortLineWhoseFileIsListedOrOnTwoDrivesIsRemoved) {
  board_.put("D:DIR01", listing({"DIR01", "README", "NOTES"}));
  board_.put("E:DIR99", listing({"DIR99"}));
  // With two entries for the filled key the plan does not fill the line: NOTES is removed, and
  // both of its unlisted findings are left out with a reason.
  board_.set_entries("NOTES       ", 2);
  plan_.upload_drive("E");
  check("D:DIR01");
  missing(2, "README ", "D:DIR01");  // README is listed elsewhere: no finding of its own
  missing(3, "NOTES ", "D:DIR01");
  ended();
  check("E:DIR99");
  ended();
  unlisted("NOTES       ", "D");
  unlisted("NOTES       ", "E");
  FixPlan::Written plan = written();
  EXPECT_NE(plan.diff().find(" DIR01\r\n-README\r\n-NOTES\r\n \x1a"), std::string::npos)
      << plan.diff();
  // Neither copy of NOTES gets a line in the upload listing either.
  EXPECT_EQ(plan.diff().find("DIR99"), std::string::npos) << plan.diff();
  const std::string twice =
      ": the key is on more than one searched drive, and one listing line names them all";
  EXPECT_THAT(plan.left_out, ElementsAre("NOTES         ON DRIVE D NOT FOUND IN DIR" + twice,
                                         "NOTES         ON DRIVE E NOT FOUND IN DIR" + twice));
}

TEST_F(FixPlanTest, ColumnarListingGetsColumnarLinesAndItsLastLineAnEnd) {
  // The last line has neither CR LF nor an end byte. A line can follow it only once it is ended,
  // so the diff replaces it with itself plus CR LF before adding the new one. No end byte is
  // added.
  board_.put("E:DIR99", "DIR99\r\nA        ZIP\r\nB.ZIP\r\nC        ZIP 12");
  // The lower-case drive letter must still match the "E" of the finding below.
  plan_.upload_drive("e");
  check("e:DIR99");
  ended();
  unlisted("NEW      ARC", "E");
  EXPECT_EQ(written().diff(),
            "--- board/DIR99\n"
            "+++ board/DIR99\n"
            "@@ -1,4 +1,5 @@ NEW      ARC  ON DRIVE E NOT FOUND IN DIR\n"
            " DIR99\r\n"
            " A        ZIP\r\n"
            " B.ZIP\r\n"
            "-C        ZIP 12\n"
            "\\ No newline at end of file\n"
            "+C        ZIP 12\r\n"
            "+NEW      ARC       12  03-07-94\r\n");
}

// The upload drive given as the download drive: DIR99 is checked twice, and
// the second check finds every name of it duplicated.
TEST_F(FixPlanTest, ASecondCheckOfAListingIsNotMended) {
  board_.put("E:DIR99", listing({"DIR99", "A.ZIP", "GONE.ZIP", "A.ZIP"}));
  plan_.upload_drive("E");
  check("E:DIR99");
  missing(3, "GONE     ZIP", "E:DIR99");
  duplicated(4, "A        ZIP", "E:DIR99", 99);
  ended();
  check("E:DIR99");
  duplicated(2, "A        ZIP", "E:DIR99", 99);
  missing(3, "GONE     ZIP", "E:DIR99");
  duplicated(4, "A        ZIP", "E:DIR99", 99);
  ended();
  FixPlan::Written plan = written();
  EXPECT_NE(plan.diff().find(" A.ZIP\r\n-GONE.ZIP\r\n-A.ZIP\r\n \x1a"), std::string::npos)
      << plan.diff();
  const std::string again = ": found in a second check of E:DIR99 in this run";
  EXPECT_THAT(plan.left_out, ElementsAre("A        ZIP  DUPLICATED IN DIR 99 AND DIR99" + again,
                                         "GONE     ZIP  IN E:DIR99 NOT FOUND ON DISK" + again,
                                         "A        ZIP  DUPLICATED IN DIR 99 AND DIR99" + again));
}

TEST_F(FixPlanTest, LoneLineFeedsReadAsCharactersAreMadeCrLfAndNothingElse) {
  // Read as the listing rules say, line 2 is "GONE.ZIP\nA.ZIP\n".
  board_.put("D:DIR01", "DIR01\r\nGONE.ZIP\nA.ZIP\n\x1a");
  board_.put("E:DIR99", listing({"DIR99"}));
  plan_.upload_drive("E");
  check("D:DIR01", ListingLineEnds::LoneLineFeed);
  missing(2, "GONE     ZIP", "D:DIR01");
  ended();
  check("E:DIR99");
  ended();
  unlisted("A        ZIP", "D");
  FixPlan::Written plan = written();
  EXPECT_EQ(plan.diff(),
            "--- board/DIR01\n"
            "+++ board/DIR01\n"
            "@@ -1,4 +1,4 @@ LONE LF LINE ENDS IN D:DIR01\n"
            " DIR01\r\n"
            "-GONE.ZIP\n"
            "+GONE.ZIP\r\n"
            "-A.ZIP\n"
            "+A.ZIP\r\n"
            " \x1a\n"
            "\\ No newline at end of file\n");
  const std::string unread =
      ": the lines of D:DIR01 end in a lone LF, so they are not yet the lines it names: run the "
      "audit again after this plan, or with --unix-lines";
  EXPECT_THAT(plan.left_out, ElementsAre("GONE     ZIP  IN D:DIR01 NOT FOUND ON DISK" + unread,
                                         "A        ZIP  ON DRIVE D NOT FOUND IN DIR" + unread));
}

TEST_F(FixPlanTest, WithUnixLinesTheLinesAreMendedAndMadeCrLf) {
  settings_.lone_line_feed = LoneLineFeed::EndsLine;
  // The fixture built plan_ with the default settings, so it is made again with the changed ones
  // before any event is sent.
  plan_ = FixPlan(settings_);
  board_.put("E:DIR99", "DIR99\nA.ZIP\r\nGONE.ZIP\nB.ZIP\n\x1a");
  plan_.upload_drive("E");
  check("E:DIR99", ListingLineEnds::LoneLineFeed);
  missing(3, "GONE     ZIP", "E:DIR99");
  ended();
  unlisted("NEW      ARC", "E");
  FixPlan::Written plan = written();
  EXPECT_EQ(plan.diff(),
            "--- board/DIR99\n"
            "+++ board/DIR99\n"
            "@@ -1,5 +1,5 @@ LONE LF LINE ENDS IN E:DIR99; GONE     ZIP  IN E:DIR99 NOT FOUND ON "
            "DISK; NEW      ARC  ON DRIVE E NOT FOUND IN DIR\n"
            "-DIR99\n"
            "+DIR99\r\n"
            " A.ZIP\r\n"
            "-GONE.ZIP\n"
            "-B.ZIP\n"
            "+B.ZIP\r\n"
            "+NEW.ARC            12  03-07-94\r\n"
            " \x1a\n"
            "\\ No newline at end of file\n");
  EXPECT_THAT(plan.left_out, IsEmpty());
}

TEST_F(FixPlanTest, ListingsThePlanCannotChange) {
  board_.put("D:DIR01", listing({"DIR01", "NOW.ZIP"}));  // line 2 was GONE.ZIP
  board_.refuse("D:DIR02", "D:DIR02 is in the disk image of drive D:");
  board_.put("D:DIR03", listing({"DIR03", "X.ZIP"}));
  plan_.upload_drive("");
  check("D:DIR01");
  missing(2, "GONE     ZIP", "D:DIR01");
  ended();
  check("D:DIR02");
  missing(2, "GONE     ZIP", "D:DIR02");
  ended();
  // Called directly because ended() reports each listing as Checked, and this one could not be
  // opened.
  plan_.listing_begun("E:DIR99");
  plan_.listing_ended(ListingResult::CantOpen, ListingLineEnds::CarriageReturn);
  unlisted("NEW      ARC", "E");
  FixPlan::Written plan = written();
  EXPECT_EQ(plan.diff(), "");
  // Each of the three findings turns up here with its own reason, in the order in which it was
  // sent.
  EXPECT_THAT(plan.left_out,
              ElementsAre("GONE     ZIP  IN D:DIR01 NOT FOUND ON DISK: D:DIR01 has changed since "
                          "it was checked",
                          "GONE     ZIP  IN D:DIR02 NOT FOUND ON DISK: D:DIR02 is in the disk "
                          "image of drive D:",
                          "NEW      ARC  ON DRIVE E NOT FOUND IN DIR: no upload drive was given"));
}

// With an upload drive given, new lines belong in its DIR99. That listing could not be opened, so
// the finding is left out for this reason, not for want of an upload drive.
TEST_F(FixPlanTest, NoUploadListingToAddTo) {
  plan_.upload_drive("E");
  plan_.listing_begun("E:DIR99");
  plan_.listing_ended(ListingResult::CantOpen, ListingLineEnds::CarriageReturn);
  unlisted("NEW      ARC", "E");
  EXPECT_THAT(
      written().left_out,
      ElementsAre("NEW      ARC  ON DRIVE E NOT FOUND IN DIR: E:DIR99 could not be opened"));
}

}  // namespace
}  // namespace dl
