/*
 * Runs resolve_name over a table of names and compares what comes back with the kind, drive,
 * device and DOS name expected. The rows go from disk files through devices to malformed names,
 * and one loop checks all four fields of a row, so a row also pins the fields that stay blank for
 * its kind. The table resolves against drive C; the last test passes D to show that the default
 * drive comes from the argument.
 */
#include "services/file_name.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

using Kind = ResolvedName::Kind;

// A disk file leaves device empty; a device or a malformed name has drive 0 and no DOS name.
struct Case {
  TextValue name;
  Kind kind;
  char drive;
  const char* device;
  const char* dos_name;
};

TEST(ResolveName, Table) {
  // Without a dot the ninth character starts the extension, so ABCDEFGHIJKL becomes ABCDEFGH.IJK,
  // but ABCDEFGHI.X, with nine before its dot, is malformed.
  const Case cases[] = {
      {"BBS.ERR", Kind::DiskFile, 'C', "", "BBS.ERR"},
      {"BBS.TMP", Kind::DiskFile, 'C', "", "BBS.TMP"},
      {"b:dir07", Kind::DiskFile, 'B', "", "DIR07"},
      {"C:DIR99", Kind::DiskFile, 'C', "", "DIR99"},
      {"a:x", Kind::DiskFile, 'A', "", "X"},
      {"Y:X", Kind::DiskFile, 'Y', "", "X"},
      {"Q:DIR99", Kind::DiskFile, 'Q', "", "DIR99"},
      {"ABCDEFGHIJKL", Kind::DiskFile, 'C', "", "ABCDEFGH.IJK"},
      {"ABCDEFGHI", Kind::DiskFile, 'C', "", "ABCDEFGH.I"},
      {"MODEM.DOCX", Kind::DiskFile, 'C', "", "MODEM.DOC"},
      {"ABCDEFGH.X", Kind::DiskFile, 'C', "", "ABCDEFGH.X"},
      {"README.", Kind::DiskFile, 'C', "", "README"},
      {"Modem.doc", Kind::DiskFile, 'C', "", "MODEM.DOC"},
      {"READ.ME  ", Kind::DiskFile, 'C', "", "READ.ME"},
      {"\xe9t\xe9.txt", Kind::DiskFile, 'C', "", "\xe9T\xe9.TXT"},
      {"", Kind::DiskFile, 'C', "", ""},
      {"C:", Kind::DiskFile, 'C', "", ""},
      {"LPT1:", Kind::Device, 0, "LPT1", ""},
      {"lpt1:", Kind::Device, 0, "LPT1", ""},
      {"SCRN:", Kind::Device, 0, "SCRN", ""},
      {"KYBD:DIR99", Kind::Device, 0, "KYBD", ""},
      {"Com1:DIR99", Kind::Device, 0, "COM1", ""},
      {"CAS1:", Kind::Device, 0, "CAS1", ""},
      {"AB:DIR99", Kind::Malformed, 0, "", ""},
      {"LPT4:", Kind::Malformed, 0, "", ""},
      {"KYBD:.X", Kind::Malformed, 0, "", ""},
      {"Z:X", Kind::Malformed, 0, "", ""},
      {":X", Kind::Malformed, 0, "", ""},
      {"1:X", Kind::Malformed, 0, "", ""},
      {".X", Kind::Malformed, 0, "", ""},
      {"C:.X", Kind::Malformed, 0, "", ""},
      {"ABCDEFGHI.X", Kind::Malformed, 0, "", ""},
      {"A\x1f", Kind::Malformed, 0, "", ""},
      {TextValue("AB\0", 3), Kind::Malformed, 0, "", ""},
      {"ABCDEFGHIJKL\x01", Kind::Malformed, 0, "", ""},
  };
  for (const Case& c : cases) {
    ResolvedName resolved = resolve_name(c.name, 'C');
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(resolved.kind, c.kind);
    EXPECT_EQ(resolved.drive, c.drive);
    EXPECT_EQ(resolved.device, c.device);
    EXPECT_EQ(resolved.dos_name, c.dos_name);
  }
}

TEST(ResolveName, NoPrefixIsTheCurrentDrive) { EXPECT_EQ(resolve_name("BBS.TMP", 'D').drive, 'D'); }

}  // namespace
}  // namespace dl
