/*
 * Each listing is put on a fake disk, opened as a block file and read entry by entry into short
 * strings that a test can compare in one go. The tests check which form is settled on, from the
 * bytes and the listing's name or as the caller gave it, and which lines then yield entries.
 */
#include "audit/area_listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_disk.h"

namespace dl {
namespace {

struct Read {
  ListingFormat format;
  std::vector<std::string> entries;  // "NAME@LINE" or "NAME@LINE:SIZE"
};

Read read_listing(const std::string& bytes, ListingFormat format,
                  const std::string& name = "FILES.BBS") {
  test::FakeDisk disk;
  disk.put('C', "LISTING", bytes);
  std::unique_ptr<host::BlockFile> file = disk.open('C', "LISTING", host::Access::Read);
  AreaListing listing(*file, name, format);
  // The form is taken before the first next(), so it has to be settled by the time the listing is
  // built.
  Read read{listing.format(), {}};
  AreaListingEntry entry;
  while (listing.next(entry)) {
    std::string text = entry.name + "@" + std::to_string(entry.line);
    if (entry.size) text += ":" + std::to_string(*entry.size);
    read.entries.push_back(text);
  }
  return read;
}

const std::string kPcb =
    "\xc9\xcd\xcd\xcd\xbb\r\n"
    "PKZ204G.EXE    202574  07-23-102 PKZip 2.04g\r\n"
    "                             | the archiver\r\n"
    "TREK.ARC       45,312  01-02-92  Star Trek\r\n"
    "~\r\n"
    "AFTER.ZIP       1,024  01-02-92  never read\r\n";

// No header line is passed over: the first line is read as every other is.
TEST(AreaListing, AutoReadsTheFormItDecides) {
  Read read = read_listing(kPcb, ListingFormat::Auto);
  EXPECT_EQ(read.format, ListingFormat::Pcb);
  EXPECT_EQ(read.entries, (std::vector<std::string>{"PKZ204G.EXE@2:202574", "TREK.ARC@4:45312"}));

  read = read_listing("MODEM.DOC [0] notes\n\tmore\nREADME\n", ListingFormat::Auto);
  EXPECT_EQ(read.format, ListingFormat::Plain);
  EXPECT_EQ(read.entries, (std::vector<std::string>{"MODEM.DOC@1", "README@3"}));

  read = read_listing("\"a b.txt\" x\x04\xff\r\n", ListingFormat::Auto, "Descript.Ion");
  EXPECT_EQ(read.format, ListingFormat::Descript);
  EXPECT_EQ(read.entries, (std::vector<std::string>{"a b.txt@1"}));
}

// A form given is the form read, whatever the lines look like.
TEST(AreaListing, GivenFormIsKept) {
  Read read = read_listing(kPcb, ListingFormat::Plain);
  EXPECT_EQ(read.format, ListingFormat::Plain);
  EXPECT_EQ(read.entries, (std::vector<std::string>{"PKZ204G.EXE@2", "TREK.ARC@4"}));
  // Read as Plain this line gives an entry; as Bytes it gives none.
  EXPECT_TRUE(read_listing("MODEM.DOC [0] notes\n", ListingFormat::Bytes).entries.empty());
}

}  // namespace
}  // namespace dl
