/*
 * Checks how one listing line is read under each format, and how the format is guessed when none
 * is given. Most tests are tables handed to expect_lines(), which reads each line by itself with
 * read_listing_line() and compares role, name and size. The guessing test instead feeds lines in
 * order to a FormatGuess, whose answer depends on the listing's name and on the lines seen so far.
 */
#include "audit/listing_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dl {
namespace {

using namespace std::string_literals;

constexpr auto kComment = std::nullopt;

struct Case {
  std::string line;
  std::optional<std::string> name;  // none: a comment
  // Left out, it still asserts something: the entry must be read as having no size, which is not
  // the same as size 0.
  std::optional<std::uint64_t> size = std::nullopt;
};

void expect_lines(ListingFormat format, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    LineReading read = read_listing_line(c.line, format);
    // For a comment only the role is compared; whatever name or size the reading holds is not
    // looked at.
    if (!c.name) {
      EXPECT_EQ(read.role, LineRole::Comment) << listing_format_name(format) << ": " << c.line;
      continue;
    }
    EXPECT_EQ(read.role, LineRole::Entry) << listing_format_name(format) << ": " << c.line;
    EXPECT_EQ(read.name, *c.name) << c.line;
    EXPECT_EQ(read.size, c.size) << c.line;
  }
}

// What every form shares: which lines may start an entry, and the name.
TEST(ListingFormat, EntryLinesAndNamesInEveryForm) {
  // Pcb and Bytes are not in this loop because they want a size and date after the name, so a line
  // such as "MODEM.DOC terminal notes" is a comment to them.
  for (ListingFormat format : {ListingFormat::Plain, ListingFormat::Descript}) {
    // The name ends at a blank, a tab or 0x04, or at the closing quote; an unclosed quote takes
    // the rest of the line, and empty quotes name nothing. A dot alone is a comment, while ".."
    // and ".profile" are names.
    expect_lines(format, {{"MODEM.DOC terminal notes", "MODEM.DOC"},
                          {"MODEM.DOC\tterminal notes", "MODEM.DOC"},
                          {"MODEM.DOC\x04notes", "MODEM.DOC"},
                          {"README", "README"},
                          {"\"long name.zip\" notes", "long name.zip"},
                          {"\"unclosed name", "unclosed name"},
                          {".profile", ".profile"},
                          {"..", ".."},
                          {"~x", "~x"},
                          {"", kComment},
                          {" continued", kComment},
                          {"\tcontinued", kComment},
                          {"-----", kComment},
                          {"=====", kComment},
                          {"; comment", kComment},
                          {"* comment", kComment},
                          {"| continued", kComment},
                          {".", kComment},
                          {". comment", kComment},
                          {"\"\" nothing", kComment}});
  }
  // Only a lone ~ ends the listing; "~x" above is an ordinary name.
  EXPECT_EQ(read_listing_line("~", ListingFormat::Plain).role, LineRole::End);
  EXPECT_EQ(read_listing_line("~", ListingFormat::Pcb).role, LineRole::End);
  // A box-drawing header, but a name in a DESCRIPT.ION.
  expect_lines(ListingFormat::Plain, {{"\xc9\xcd\xcd\xbb", kComment}});
  expect_lines(ListingFormat::Pcb, {{"\xc9\xcd\xcd\xbb", kComment}});
  // The literal is split after \x8e because a hex escape takes every hex digit that follows, and B
  // and E are hex digits.
  expect_lines(ListingFormat::Descript, {{"\x8e"
                                          "BER.TXT notes",
                                          "\x8e"
                                          "BER.TXT"}});
}

// Plain: a download counter after the name, descriptions continued on
// indented lines.
TEST(ListingFormat, Plain) {
  // The bracketed counter is neither part of the name nor a size, so the size stays empty here.
  expect_lines(ListingFormat::Plain, {{"PKZ204G.EXE [0] PKZip 2.04g", "PKZ204G.EXE"},
                                      {"TREK.ARC    [12] Star Trek", "TREK.ARC"},
                                      {"\t\tthe classic game", kComment},
                                      {"                     | continued", kComment}});
}

// PCBoard: the size ends at column 21 or 22, the date has two or three year
// digits (a listing written after 1999 by a program that counted from 1900).
TEST(ListingFormat, PcbColumns) {
  // "PKZ204G.EXE", four blanks and six digits end at column 21; "WIDE.ZIP", seven blanks and seven
  // digits end at 22. Commas are dropped from the number. A rounded "27K" still makes an entry,
  // but without a size, since the exact byte count is not known. Two blanks must stand before the
  // date, and a name past 12 columns makes the line a comment.
  expect_lines(ListingFormat::Pcb,
               {{"PKZ204G.EXE    202574  07-23-102 PKZip 2.04g", "PKZ204G.EXE", 202574},
                {"TREK.ARC       45,312  01-02-92  Star Trek", "TREK.ARC", 45312},
                {"BIGFILE.ZIP  1,202,574  07-23-92  wide size", "BIGFILE.ZIP", 1202574},
                {"ABCDEFGH.XYZ        0  07-23-92", "ABCDEFGH.XYZ", 0},
                {"ARJ.EXE           27K  03-01-93  rounded", "ARJ.EXE", std::nullopt},
                {"WIDE.ZIP       1202574  07-23-92  ends at 22", "WIDE.ZIP", 1202574},
                {"                             | continued", kComment},
                {"PKZ204G.EXE [0] PKZip 2.04g", kComment},
                {"Filename        Size  Date      Description", kComment},
                {"PKZ204G.EXE    202574  7-23-92  short date", kComment},
                {"PKZ204G.EXE    202574 07-23-92  one blank", kComment},
                {"LONGER-NAME.ZIP 202574  07-23-92  past 12", kComment},
                {"PKZ204G.EXE    202574  07-23-1024 year", kComment}});
}

// A later system's directory listing; descriptions on lines of 33 blanks.
TEST(ListingFormat, BytesColumns) {
  // A name with a blank must be quoted: unquoted, it would end at "Long" and no date would follow.
  // The hour may have one digit, but AM or PM, slashes in the date and a plain number before
  // "Bytes" are required.
  expect_lines(
      ListingFormat::Bytes,
      {{"SETUP.EXE  12/15/2010 06:34 PM  11258 Bytes", "SETUP.EXE", 11258},
       {"Long Name.zip  12/15/2010 06:34 PM  11258 Bytes", kComment},
       {"\"Long Name.zip\"  01/02/1999 11:05 AM  1,024 Bytes  notes", "Long Name.zip", 1024},
       {"a  01/02/1999 1:05 AM  0 Bytes", "a", 0},
       {std::string(33, ' ') + "the description", kComment},
       {"SETUP.EXE  12/15/2010 06:34  11258 Bytes", kComment},
       {"SETUP.EXE  12/15/2010 06:34 PM  11K Bytes", kComment},
       {"SETUP.EXE  12-15-2010 06:34 PM  11258 Bytes", kComment},
       {"SETUP.EXE  setup program", kComment}});
}

// DESCRIPT.ION: what follows a 0x04 is the describing program's own.
TEST(ListingFormat, Descript) {
  // The 0x04 also ends a name that has no description before it, as the last case shows.
  expect_lines(ListingFormat::Descript,
               {{"\"My Doc.txt\" minutes of the meeting\x04\xc2", "My Doc.txt"},
                {"notes.txt The notes\x04\x01\x02", "notes.txt"},
                {"notes.txt\x04", "notes.txt"}});
}

TEST(ListingFormat, AutoDecidesOnNameAndFirstEntryLines) {
  // The name descript.ion decides alone, even against a line in the Bytes form. Otherwise an entry
  // line without columns does not settle the matter: NOTE.TXT comes first, yet the Pcb line after
  // it decides. What follows a ~ must not count.
  struct GuessCase {
    std::string listing_name;
    std::vector<std::string> lines;
    ListingFormat format;
  } cases[] = {
      {"descript.ion", {"SETUP.EXE  12/15/2010 06:34 PM  11258 Bytes"}, ListingFormat::Descript},
      {"FILES.BBS",
       {"\xc9\xcd\xbb", "Files of the area", " ", "SETUP.EXE  12/15/2010 06:34 PM  11258 Bytes"},
       ListingFormat::Bytes},
      {"FILES.BBS",
       {"NOTE.TXT notes", "TREK.ARC        45,312  01-02-92  Star Trek"},
       ListingFormat::Pcb},
      {"FILES.BBS", {"NOTE.TXT notes", "MODEM.DOC [0] notes"}, ListingFormat::Plain},
      {"FILES.BBS", {"~", "TREK.ARC        45,312  01-02-92  Star Trek"}, ListingFormat::Plain},
      {"FILES.BBS", {}, ListingFormat::Plain},
  };
  for (const GuessCase& c : cases) {
    FormatGuess guess(c.listing_name);
    for (const std::string& line : c.lines) {
      // A false from see() means that no further line is wanted, so the rest of the case is not
      // fed.
      if (!guess.see(line)) break;
    }
    EXPECT_EQ(guess.format(), c.format) << c.listing_name << " " << c.lines.size();
  }

  // Only the first 20 entry lines are looked at; comments do not count.
  FormatGuess guess("FILES.BBS");
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(guess.see(" continued"));
  // Nineteen entry lines leave the guess open and the twentieth closes it. The Pcb line that comes
  // after must then change nothing, though it would have decided the format earlier.
  for (int i = 0; i < FormatGuess::kLinesLooked - 1; ++i) EXPECT_TRUE(guess.see("A.TXT notes"));
  EXPECT_FALSE(guess.see("A.TXT notes"));
  EXPECT_FALSE(guess.see("TREK.ARC        45,312  01-02-92  Star Trek"));
  EXPECT_EQ(guess.format(), ListingFormat::Plain);
}

TEST(ListingFormat, Names) {
  for (ListingFormat format : {ListingFormat::Auto, ListingFormat::Plain, ListingFormat::Pcb,
                               ListingFormat::Bytes, ListingFormat::Descript}) {
    // Each name must lead back to its own format, so no two formats can share one.
    EXPECT_EQ(listing_format_named(listing_format_name(format)), format);
  }
  EXPECT_EQ(listing_format_named("PCB"), ListingFormat::Pcb);
  // The whole name has to match; beginning with a known one is not enough.
  EXPECT_EQ(listing_format_named("pcboard"), std::nullopt);
}

}  // namespace
}  // namespace dl
