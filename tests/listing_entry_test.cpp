/*
 * Checks that a listing line written for a file can be read back to the key it came from, and that
 * a listing's usual name form is chosen by count. Each line from listing_entry() is compared
 * whole, then given to names_a_file() and listing_key(), so writer and reader must agree.
 */
#include "audit/listing_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "audit/listing_key.h"

namespace dl {
namespace {

using host::FileDate;

TEST(ListingEntry, LinesInBothForms) {
  struct Case {
    std::string key;
    NameForm form;
    // The size ends at column 21; ten digits run on to column 23 and push the date right instead
    // of being cut.
    std::uint64_t size;
    std::optional<FileDate> date;
    // In the last case tab, CR and LF each become a blank and the text is cut at 45 characters: 8
    // + 2 + 35.
    std::string description, line;
  } cases[] = {
      {"NEW      ARC", NameForm::Dotted, 17, FileDate{1994, 3, 7}, "Upload of the week",
       "NEW.ARC            17  03-07-94  Upload of the week"},
      {"NEW      ARC", NameForm::Columnar, 17, FileDate{1994, 3, 7}, "Upload of the week",
       "NEW      ARC       17  03-07-94  Upload of the week"},
      {"README      ", NameForm::Dotted, 5, FileDate{2003, 12, 31}, "",
       "README              5  12-31-03"},
      {"A        B  ", NameForm::Dotted, 0, std::nullopt, "", "A.B                 0"},
      {"A        B  ", NameForm::Dotted, 1, std::nullopt, "x",
       "A.B                 1            x"},
      {"BIG      ISO", NameForm::Dotted, 4700000000, FileDate{2024, 1, 2}, "",
       "BIG.ISO      4700000000  01-02-24"},
      {"D        TXT", NameForm::Dotted, 9, std::nullopt, "line\tone\r\n" + std::string(50, 'x'),
       "D.TXT               9            line one  " + std::string(35, 'x')},
  };
  for (const Case& c : cases) {
    TextValue line = listing_entry(c.key, c.form, c.size, c.date, c.description);
    EXPECT_EQ(line, c.line) << c.key;
    // Whatever the form, the line names the file it is for.
    EXPECT_TRUE(names_a_file(line));
    EXPECT_EQ(listing_key(line), c.key);
  }
}

TEST(ListingEntry, TheFormMostNamingLinesHave) {
  auto form_of = [](const std::string& bytes) {
    return usual_name_form(read_listing_text(bytes, LoneLineFeed::InLine));
  };
  // The header and lines that name no file do not count.
  EXPECT_EQ(form_of("HEAD.ER\r\nA        B\r\nC.D\r\nE        F\r\n* G.H\r\n"), NameForm::Columnar);
  EXPECT_EQ(form_of("HEADER\r\nA        B\r\nC.D\r\n"), NameForm::Dotted);
  EXPECT_EQ(form_of("HEADER\r\n"), NameForm::Dotted);
  EXPECT_EQ(form_of(""), NameForm::Dotted);
}

}  // namespace
}  // namespace dl
