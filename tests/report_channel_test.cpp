/*
 * Checks report output to a printer, a disk file or the screen, the name given to open() choosing
 * which. Each test opens a report on a fresh fixture, sends it lines and compares what reached the
 * fake printer, the disk or the transcript. line() adds the line end itself, and a file's last
 * block reaches the disk with close_all(). Failures come as raised codes.
 */
#include "services/report_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "services/channels.h"
#include "services/console.h"
#include "support/expect_code.h"
#include "support/report_fixture.h"

namespace dl {
namespace {

using Fixture = test::ReportFixture;

TEST(ReportChannel, PrinterBreaksAtEightyColumns) {
  Fixture f;
  f.report.open("LPT1:");
  // The 80th character breaks the row by itself, so the line's own end adds an empty row; with 81,
  // one B is left for the second row.
  f.report.line(std::string(80, 'A'));
  f.report.line(std::string(81, 'B'));
  EXPECT_EQ(f.printer.sent_text(),
            std::string(80, 'A') + "\r\n\r\n" + std::string(80, 'B') + "\r\nB\r\n");
}

TEST(ReportChannel, ControlBytesDoNotMoveThePrinterColumn) {
  Fixture f;
  f.report.open("LPT1:");
  // The 79 letters and the Z make 80 columns, so the break follows the Z. Had the tab counted as a
  // column, the break would come before it.
  f.report.line(std::string(79, 'A') + "\t" + "Z");
  EXPECT_EQ(f.printer.sent_text(), std::string(79, 'A') + "\tZ\r\n\r\n");
}

TEST(ReportChannel, FileIsWrittenInWholeBlocks) {
  Fixture f;
  f.report.open("BBS.ERR");
  f.report.line(std::string(126, 'x'));  // 128 bytes with its line end
  f.channels.close_all();
  std::string file = f.disk.contents('C', "BBS.ERR").value();
  // The line fills the first 128-byte block exactly, so the end mark 0x1a needs a second one.
  ASSERT_EQ(file.size(), 256u);
  EXPECT_EQ(file.substr(126, 3), "\r\n\x1a");
}

TEST(ReportChannel, ExistingReportIsReplaced) {
  Fixture f;
  f.disk.put('C', "BBS.ERR", std::string(512, 'o'));
  f.report.open("BBS.ERR");
  f.report.line("NEW");
  f.channels.close_all();
  // NEW and its line end take 5 bytes and the end mark is the sixth; nothing of the old 512 bytes
  // is left behind the one new block.
  EXPECT_EQ(f.disk.contents('C', "BBS.ERR").value().substr(0, 6), "NEW\r\n\x1a");
  EXPECT_EQ(f.disk.contents('C', "BBS.ERR").value().size(), 128u);
}

TEST(ReportChannel, DiskFullClosesTheFile) {
  Fixture f;
  // There is room for one block. A full block is written when more output follows it, so the
  // failure shows one line after the line that filled the second block.
  f.disk.set_capacity('C', 128);
  f.report.open("BBS.ERR");
  f.report.line(std::string(126, 'x'));
  f.report.line(std::string(126, 'y'));        // the first block is written, the second fills
  EXPECT_CODE(kDiskFull, f.report.line("z"));  // and has no room
  EXPECT_CODE(kBadFileNumber, f.report.line("after the close"));
  EXPECT_EQ(f.disk.contents('C', "BBS.ERR").value(), std::string(126, 'x') + "\r\n");
}

TEST(ReportChannel, ScreenLinesAreConsoleLines) {
  Fixture f;
  f.report.open("SCRN:");
  f.report.line("ON THE SCREEN");
  EXPECT_EQ(f.transcript, "ON THE SCREEN\n");
  // A listing's bytes are drawn, never obeyed: no clear, no bell, no line end.
  f.report.line("\x0c\x07\x0d\x0a\x1c.ZIP");
  // Each control byte gives one glyph, in the order sent: 0x0c, 0x07, 0x0d, 0x0a, 0x1c. The \n at
  // the end is the line's own.
  EXPECT_EQ(f.transcript, "ON THE SCREEN\n♀•♪◙∟.ZIP\n");
}

TEST(ReportChannel, OpenFailures) {
  Fixture f;
  EXPECT_CODE(kBadFileNumber, f.report.line("not open"));
  f.report.open("SCRN:");
  EXPECT_CODE(kFileAlreadyOpen, f.report.open("BBS.ERR"));
  Fixture absent;
  // The fixture's own report uses a printer that is present, so a second set of channels is built
  // around an absent one; open() already fails, before any line is sent.
  host::FakePrinter none(host::FakePrinter::Presence::Absent);
  Channels channels(absent.disk, none.present(), &absent.console);
  ReportChannel report(channels, absent.console, none);
  EXPECT_CODE(kDeviceUnavailable, report.open("LPT1:"));
}

}  // namespace
}  // namespace dl
