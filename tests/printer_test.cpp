/*
 * Checks the printing side of the host: how a target text and a time limit are read, how port bits
 * become a PrinterStatus, and how printers on files, FIFOs, a pty and shell commands behave. The
 * device tests go the same way: make_printer takes a target and a limit, bytes go out one by one
 * through send, and finish closes the job. The status that comes back must tell a time-out from an
 * I/O error. Where a time-out is expected the limit is short; a command that must end by itself
 * gets the patient one. Last come the rules of FakePrinter.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/printer/port_status.h"
#include "host/printer/printer_target.h"
#include "host/printer/printer_timeout.h"
#include "support/fake_printer.h"

namespace dl::host {
namespace {

// Small, so that every time-out test ends quickly.
constexpr double kShortLimit = 0.3;
// For a command that must be waited for, on a machine that may be busy.
constexpr double kPatientLimit = 10;
// More than any pipe, FIFO or pty buffer holds.
constexpr std::size_t kMoreThanABuffer = 200000;

// A fresh directory for one test, removed with all it holds at the end of the scope. An empty
// path_ means that mkdtemp failed; file() would then name something directly under the root, so
// tests assert ok() before they create anything.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
    // buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "dlprinter.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// Returns the bytes untranslated. A file that cannot be opened gives an empty string, just as an
// empty file does, so a test that asks whether a file exists must not use this.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string every_byte_value() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Paper out alone does not count: a status with only that flag set passes as a success.
bool failed(const PrinterStatus& status) { return status.timeout || status.io_error; }

struct Outcome {
  std::size_t taken = 0;  // bytes sent before the first failure
  std::optional<PrinterStatus> failure;
};

// Sends 'x' until a byte fails or `limit` bytes have been taken.
Outcome send_until_failure(Printer& printer, std::size_t limit) {
  Outcome outcome;
  // The failing byte is not counted: if the third send fails, taken is 2. The limit ends the loop
  // when the printer goes on accepting, and failure then stays empty.
  while (outcome.taken < limit) {
    const PrinterStatus status = printer.send('x');
    if (failed(status)) {
      outcome.failure = status;
      break;
    }
    ++outcome.taken;
  }
  return outcome;
}

void send_all(Printer& printer, const std::string& bytes) {
  for (char byte : bytes) {
    const PrinterStatus status = printer.send(static_cast<std::uint8_t>(byte));
    // A fatal assertion returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_FALSE(failed(status));
  }
}

TEST(PrinterTarget, ReadsPathsAndCommands) {
  struct Case {
    std::string text;
    std::optional<PrinterTarget::Kind> kind;
    std::string rest;
  };
  // A leading bar marks a command and is cut off, but a blank after it is kept, so "| lp" gives "
  // lp". An empty text, or a bar followed only by blanks and tabs, gives no target at all.
  const Case cases[] = {
      {"/dev/usb/lp0", PrinterTarget::Kind::Path, "/dev/usb/lp0"},
      {"report.prn", PrinterTarget::Kind::Path, "report.prn"},
      {"|lp -d QUEUE", PrinterTarget::Kind::Command, "lp -d QUEUE"},
      {"| lp", PrinterTarget::Kind::Command, " lp"},
      {"", std::nullopt, ""},
      {"|", std::nullopt, ""},
      {"| \t ", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PrinterTarget> target = parse_printer_target(c.text);
    ASSERT_EQ(target.has_value(), c.kind.has_value());
    if (!target) continue;
    EXPECT_EQ(target->kind, *c.kind);
    EXPECT_EQ(target->text, c.rest);
  }
}

TEST(PrinterTimeout, ReadsPlainDecimalSecondsElseTheDefault) {
  struct Case {
    const char* text;
    double seconds;
  };
  // Rejected texts fall back to 5 as a whole, with no part of them used: "5s" and "1.2.3" are not
  // read up to the bad character. Zero is rejected, 3600 is the largest value accepted here, and
  // 3600.5 falls back instead of being cut to 3600.
  const Case cases[] = {
      {"5", 5},     {"0.3", 0.3}, {".5", 0.5}, {"2.", 2},     {"3600", 3600}, {"007", 7},
      {nullptr, 5}, {"", 5},      {"0", 5},    {"0.0", 5},    {"-1", 5},      {"+1", 5},
      {" 5", 5},    {"5 ", 5},    {"5s", 5},   {"1e3", 5},    {"0x10", 5},    {".", 5},
      {"1.2.3", 5}, {"inf", 5},   {"nan", 5},  {"3600.5", 5}, {"1,5", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "(unset)" : c.text);
    EXPECT_DOUBLE_EQ(parse_printer_timeout(c.text), c.seconds);
  }
}

TEST(PrinterTimeout, ComesFromTheEnvironment) {
  const char* name = "DLAUDIT_PRINTER_TIMEOUT";
  const char* before = std::getenv(name);
  // The value is copied because setenv and unsetenv may change or free what getenv pointed to.
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;

  ::setenv(name, "0.25", 1);
  EXPECT_DOUBLE_EQ(printer_timeout_from_environment(), 0.25);
  ::setenv(name, "soon", 1);
  EXPECT_DOUBLE_EQ(printer_timeout_from_environment(), kDefaultPrinterTimeout);
  ::unsetenv(name);
  EXPECT_DOUBLE_EQ(printer_timeout_from_environment(), kDefaultPrinterTimeout);

  if (saved) ::setenv(name, saved->c_str(), 1);
}

TEST(PortStatus, ErrorLineIsActiveLowAndPaperOutAloneIsNoError) {
  struct Case {
    int port;
    bool io_error;
    bool out_of_paper;
  };
  // Bit 0x08 clear means an error and bit 0x20 set means no paper. So 0x30 has both conditions,
  // 0x38 only the missing paper, and 0x00 only the error. Setting 0x80 or 0x40 on top of 0x18
  // changes nothing.
  const Case cases[] = {
      {0x18, false, false}, {0x10, true, false},  {0x38, false, true}, {0x30, true, true},
      {0x98, false, false}, {0x58, false, false}, {0x00, true, false}, {0xff, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    const PrinterStatus status = printer_status_from_port(c.port);
    EXPECT_EQ(status.io_error, c.io_error);
    EXPECT_EQ(status.out_of_paper, c.out_of_paper);
    EXPECT_FALSE(status.timeout);
  }
}

TEST(DefaultPrinter, NoTargetAndNoPortIsAbsent) {
  struct stat info {};
  if (::stat(kDefaultPrinterPath, &info) == 0) GTEST_SKIP() << "this machine has /dev/lp0";
  EXPECT_FALSE(make_printer(std::nullopt, kShortLimit)->present());
}

TEST(FilePrinter, GetsEveryByteExactly) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("out.prn");
  auto printer = make_printer(path, kShortLimit);
  ASSERT_TRUE(printer->present());
  printer->initialise();
  send_all(*printer, every_byte_value() + "\r\nEND");
  EXPECT_FALSE(failed(printer->finish()));
  EXPECT_EQ(read_file(path), every_byte_value() + "\r\nEND");
}

TEST(FilePrinter, IsReplacedAtTheFirstByteNotBefore) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("out.prn");
  write_file(path, "an earlier report, longer than the new one");

  // A printer that is finished without a byte sent must leave the earlier file alone.
  auto idle = make_printer(path, kShortLimit);
  idle->initialise();
  idle->finish();
  EXPECT_EQ(read_file(path), "an earlier report, longer than the new one");

  auto printing = make_printer(path, kShortLimit);
  printing->initialise();
  send_all(*printing, "AB");
  // Each byte is written when it is sent, not held back until the end.
  EXPECT_EQ(read_file(path), "AB");
  printing->finish();
  EXPECT_EQ(read_file(path), "AB");
}

TEST(FilePrinter, RelativePathIsTakenFromTheStartingDirectory) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory is changed back before the first byte is sent. Since the file is made
  // only at that byte, the path must have been fixed when make_printer ran for the file to land in
  // dir.
  std::filesystem::current_path(dir.file(""));
  auto printer = make_printer(std::string("out.prn"), kShortLimit);
  std::filesystem::current_path(before);
  send_all(*printer, "A");
  printer->finish();
  EXPECT_EQ(read_file(dir.file("out.prn")), "A");
}

TEST(FilePrinter, PathThatCannotBeMadeIsPresentButFaults) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  auto printer = make_printer(dir.file("no-such-directory/out.prn"), kShortLimit);
  EXPECT_TRUE(printer->present());
  printer->initialise();
  const PrinterStatus status = printer->send('A');
  EXPECT_TRUE(status.io_error);
  EXPECT_FALSE(status.timeout);
}

// Gives each test a new FIFO with no reader yet. dir_ has to stay declared before path_, whose
// initialiser calls it.
class FifoPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
  }
  void open_reader() {
    // Without O_NONBLOCK this open would wait for a writer, and there is none before the printer
    // sends.
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader_, 0);
  }
  // Reads whatever the FIFO holds.
  std::size_t drain() {
    std::size_t total = 0;
    char buffer[4096];
    // Ends on 0 when no writer is left, and on -1 when the FIFO is empty but the printer still
    // holds it open.
    for (ssize_t got; (got = ::read(reader_, buffer, sizeof buffer)) > 0;) total += got;
    return total;
  }

  TempDir dir_;
  std::string path_ = dir_.file("printer.fifo");
  int reader_ = -1;
};

TEST_F(FifoPrinter, WithoutReaderTimesOut) {
  auto printer = make_printer(path_, kShortLimit);
  printer->initialise();
  const PrinterStatus status = printer->send('A');
  EXPECT_TRUE(status.timeout);
  EXPECT_FALSE(status.io_error);
}

TEST_F(FifoPrinter, ReaderThatNeverReadsTimesOutOnceFull) {
  open_reader();
  auto printer = make_printer(path_, kShortLimit);
  printer->initialise();
  const Outcome outcome = send_until_failure(*printer, kMoreThanABuffer);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_TRUE(outcome.failure->timeout);
  EXPECT_FALSE(outcome.failure->io_error);
  EXPECT_GT(outcome.taken, 0u);
  // Every byte reported taken is in the FIFO, and no more.
  EXPECT_EQ(drain(), outcome.taken);
}

TEST_F(FifoPrinter, ReaderThatGoesIsAnIoError) {
  open_reader();
  auto printer = make_printer(path_, kShortLimit);
  printer->initialise();
  EXPECT_FALSE(failed(printer->send('A')));
  ::close(reader_);
  // Keeps TearDown from closing the same descriptor number a second time.
  reader_ = -1;
  const PrinterStatus status = printer->send('B');
  EXPECT_TRUE(status.io_error);
  EXPECT_FALSE(status.timeout);
}

TEST(PtyPrinter, MasterThatIsNeverReadTimesOut) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // The slave can be opened only after grantpt and unlockpt, and ptsname returns a static buffer,
  // hence the copy.
  const std::string slave = ::ptsname(master);
  {
    auto printer = make_printer(slave, kShortLimit);
    printer->initialise();
    const Outcome outcome = send_until_failure(*printer, kMoreThanABuffer);
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_TRUE(outcome.failure->timeout);
    EXPECT_GT(outcome.taken, 0u);
    printer->finish();
  }
  ::close(master);
}

TEST(SpoolerPrinter, CommandGetsEveryByteByTheFinish) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("spooled");
  auto printer = make_printer("|cat > '" + path + "'", kPatientLimit);
  ASSERT_TRUE(printer->present());
  printer->initialise();
  send_all(*printer, every_byte_value() + "\r\n");
  const PrinterStatus finished = printer->finish();
  EXPECT_FALSE(failed(finished));
  EXPECT_EQ(read_file(path), every_byte_value() + "\r\n");
}

TEST(SpoolerPrinter, RunWithoutBytesStartsNoCommand) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("started");
  auto printer = make_printer("|echo started > '" + path + "'", kPatientLimit);
  printer->initialise();
  printer->finish();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SpoolerPrinter, CommandThatEndsAtOnceGivesIoError) {
  auto printer = make_printer(std::string("|true"), kPatientLimit);
  printer->initialise();
  // The pipe may take some bytes before the command has gone, so the failure can come at a later
  // byte than the first. How many were taken is therefore not checked.
  const Outcome outcome = send_until_failure(*printer, kMoreThanABuffer);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_TRUE(outcome.failure->io_error);
  EXPECT_FALSE(outcome.failure->timeout);
  printer->finish();
}

TEST(SpoolerPrinter, FinishReportsAFailedCommand) {
  // cat reads to the end of the input, so both sends succeed and only finish, which sees the exit
  // status, can report the failure.
  auto printer = make_printer(std::string("|cat > /dev/null; exit 3"), kPatientLimit);
  printer->initialise();
  send_all(*printer, "AB");
  EXPECT_TRUE(printer->finish().io_error);
}

// An ignored SIGPIPE survives exec; the command must get the default back.
TEST(SpoolerPrinter, CommandRunsWithDefaultSignals) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("status");
  // The first cat prints its own status, with the ignored signals it inherited from the shell. The
  // second one reads the printed bytes, so that the send does not meet a closed pipe.
  auto printer =
      make_printer("|cat /proc/self/status > '" + path + "'; cat > /dev/null", kPatientLimit);
  send_all(*printer, "A");
  ASSERT_FALSE(failed(printer->finish()));
  std::istringstream status(read_file(path));
  std::string line;
  std::optional<unsigned long long> ignored;
  while (std::getline(status, line)) {
    // The mask is hexadecimal and bit n - 1 stands for signal n. SIGPIPE is 13 on Linux, so an
    // ignored one would show as 0x1000.
    if (line.rfind("SigIgn:", 0) == 0) ignored = std::stoull(line.substr(7), nullptr, 16);
  }
  ASSERT_TRUE(ignored.has_value());
  EXPECT_EQ(*ignored & (1ull << (SIGPIPE - 1)), 0u);
}

// Whether process `pid` has ended (a zombie nobody has reaped yet has),
// waiting a while for it to.
bool ends_soon(pid_t pid) {
  for (int look = 0; look < 200; ++look) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    // A process already reaped has no stat file, so the reads fail and it counts as ended. With
    // 200 looks of 25 ms each, the wait is about five seconds at most.
    if (!(stat >> number >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// A command that ignores SIGTERM, and what it leaves running in the
// background, are ended all the same once the time limit has passed.
TEST(SpoolerPrinter, CommandThatIgnoresTheEndIsKilled) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("pids");
  // The shell notes its own pid first and then that of the background sleep, which inherits the
  // ignored SIGTERM. The last sleep keeps the shell alive after cat has met the end of the input,
  // so finish cannot succeed by waiting.
  auto printer = make_printer("|trap '' TERM; echo $$ >>'" + path + "'; sleep 300 & echo $! >>'" +
                                  path + "'; cat >/dev/null; sleep 300",
                              kShortLimit);
  send_all(*printer, "A");
  std::vector<pid_t> pids;
  // Both pids must be noted before finish, or the command could be killed before it has started
  // its background process.
  for (int look = 0; look < 200 && pids.size() < 2; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    pids.clear();
    std::istringstream noted(read_file(path));
    for (pid_t pid; noted >> pid;) pids.push_back(pid);
  }
  ASSERT_EQ(pids.size(), 2u) << "the command did not start";
  EXPECT_TRUE(printer->finish().timeout);
  bool gone = true;
  for (pid_t pid : pids) {
    if (ends_soon(pid)) continue;
    ADD_FAILURE() << "process " << pid << " still runs";
    gone = false;
  }
  if (!gone) ::kill(-pids[0], SIGKILL);  // the command leads its group
}

TEST(FakePrinter, AnswersChosenBytesAndRecordsAll) {
  FakePrinter printer;
  PrinterStatus fault;
  fault.io_error = true;
  PrinterStatus slow;
  slow.timeout = true;
  // Bytes are numbered from 1. An answer for one byte wins over a range that covers it: 4 and 6
  // time out, but 5 succeeds. Bytes answered with a failure are recorded too.
  printer.answer(2, fault);
  printer.answer_from(4, slow);
  printer.answer(5, {});
  EXPECT_FALSE(failed(printer.send('a')));
  EXPECT_TRUE(printer.send('b').io_error);
  EXPECT_FALSE(failed(printer.send('c')));
  EXPECT_TRUE(printer.send('d').timeout);
  EXPECT_FALSE(failed(printer.send('e')));
  EXPECT_TRUE(printer.send('f').timeout);
  EXPECT_EQ(printer.sent_text(), "abcdef");
  EXPECT_FALSE(FakePrinter(FakePrinter::Presence::Absent).present());
}

}  // namespace
}  // namespace dl::host
