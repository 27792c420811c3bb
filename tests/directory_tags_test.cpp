// The tag a listing's name gives, and the findings of the listings: a miss, a
// second naming and a first naming, each with the line it gives (or none) and
// the tag it leaves.
#include "audit/directory_tags.h"

#include <gtest/gtest.h>

#include <string>

#include "audit/findings.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/report_channel.h"
#include "support/report_fixture.h"

namespace dl {
namespace {

TEST(DirectoryTag, FromListingNames) {
  struct Case {
    std::string name;
    int tag;
  } cases[] = {
      {"B:DIR07", 7},      {"B:DIR7", 7},  {"B:DIR99", 99}, {"B:DIRAB", 0}, {"B:DIR-1", -1},
      {"C:BBSYSTEM", 100}, {"B:DIR&7", 7}, {"B:DIR1E", 1},  {"B:DIR1%", 1}, {"B:DIR01", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(tag_of_listing(c.name), c.tag) << c.name;
}

// A table is made 0 only as far as its positions are used: every position
// still reads 0 at its first use, and a reset clears all but position 0, in
// any order of use.
TEST(TagTable, EveryPositionIsZeroUntilTaggedAndAfterAReset) {
  TagTable tags{32767};
  EXPECT_EQ(tags[1500], 0);
  tags[1500] = 7;
  tags.check_of(1500) = 2;
  EXPECT_EQ(tags[3], 0);
  EXPECT_EQ(tags[32767], 0);
  EXPECT_EQ(tags.check_of(32767), 0);
  tags[0] = 5;
  tags[32767] = 100;
  EXPECT_EQ(tags[1500], 7);
  EXPECT_EQ(tags.check_of(1500), 2);
  tags.reset();
  EXPECT_EQ(tags[0], 5);
  for (int position : {1, 3, 1500, 20000, 32767}) {
    EXPECT_EQ(tags[position], 0) << position;
    EXPECT_EQ(tags.check_of(position), 0) << position;
  }
  TagTable unused{10};
  unused.reset();
  EXPECT_EQ(unused[10], 0);
}

struct Fixture : test::ReportFixture {
  Fixture() { report.open("SCRN:"); }
  RunEvents events;
  Findings findings{report, events};
  TagTable tags{10};
};

const LookupResult kMiss{};
const LookupResult kHitAt3{.hit = true, .position = 3};

TEST(RecordFinding, MissIsNotFoundOnDiskAndTagsNothing) {
  Fixture f;
  record_finding(kMiss, "OLD      ZIP", "C:DIR02", 4, f.tags, f.findings);
  EXPECT_EQ(f.transcript, "OLD      ZIP  IN C:DIR02 NOT FOUND ON DISK\n");
  for (int position = 0; position <= 10; ++position) EXPECT_EQ(f.tags[position], 0);
}

TEST(RecordFinding, FirstNamingTagsSilently) {
  Fixture f;
  record_finding(kHitAt3, "MODEM    DOC", "C:DIR07", 2, f.tags, f.findings);
  EXPECT_EQ(f.transcript, "");
  EXPECT_EQ(f.tags[3], 7);
}

TEST(RecordFinding, SecondNamingIsDuplicatedWithTheEarlierTag) {
  struct Case {
    const char* first;
    const char* second;
    const char* line;
    DirectoryTag tag_after;
  } cases[] = {
      {"C:DIR01", "C:DIR02", "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02\n", 2},
      {"C:DIR01", "C:DIR01", "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR01\n", 1},
      {"D:DIR99", "F:BBSYSTEM", "MODEM    DOC  DUPLICATED IN DIR 99 AND BBSYSTEM\n", 100},
      {"F:BBSYSTEM", "E:DIR99", "MODEM    DOC  DUPLICATED IN DIR 100 AND DIR99\n", 99},
      {"C:DIR-1", "C:DIR03", "MODEM    DOC  DUPLICATED IN DIR-1 AND DIR03\n", 3},
  };
  for (const Case& c : cases) {
    Fixture f;
    record_finding(kHitAt3, "MODEM    DOC", c.first, 2, f.tags, f.findings);
    record_finding(kHitAt3, "MODEM    DOC", c.second, 3, f.tags, f.findings);
    EXPECT_EQ(f.transcript, c.line) << c.first << " " << c.second;
    EXPECT_EQ(f.tags[3], c.tag_after) << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace dl
