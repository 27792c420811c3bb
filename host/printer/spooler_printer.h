// A printer that is a command, such as the system's spooler `lp -d QUEUE`:
// the bytes go to the command's standard input through a pipe.
//
// The command runs under /bin/sh -c, started at the first byte, so a run that
// prints nothing starts no job. It runs in the directory the program started
// in, in a process group of its own (the break key does not reach it), with
// default signal dispositions, and with its standard output and error on
// /dev/null, so that a message such as lp's "request id is ..." does not land
// on the console's screen; a command that wants them redirects them itself
// (`lp -d QUEUE 2>>lp.log`).
//
// What a byte can meet => its status:
//   written into the pipe                                => {}
//   the pipe stays full for the time limit               => timeout
//   the command has ended or closed its input (EPIPE),
//   or the command could not be started                  => io_error
// finish() closes the pipe and waits for the command, at most the time limit:
//   exit status 0 => {}     another status or a signal => io_error
//   still running => timeout, and its whole process group is stopped: a
//   command that neither reads nor ends would otherwise outlive the program.
//   The group is sent SIGTERM, then, after a grace of a second for the command
//   to end in (or at once when it has), SIGKILL, which no process of the group
//   can ignore, such as one left behind in the background.
// While the command runs, a SIGHUP or SIGTERM that ends the program is passed
// on to its process group (fatal_signals.h).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

#include "host/printer/printer.h"
#include "host/system.h"

namespace dl::host {

class SpoolerPrinter final : public Printer {
 public:
  // `directory` is where the command runs; empty for the current one.
  SpoolerPrinter(std::string command, std::string directory, double timeout_seconds);
  ~SpoolerPrinter() override;
  SpoolerPrinter(const SpoolerPrinter&) = delete;
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

  bool present() override { return true; }
  // A spooler has no initialise signal, and starting it here would start a
  // job in every run.
  void initialise() override {}
  PrinterStatus send(std::uint8_t byte) override;
  PrinterStatus finish() override;

 private:
  // Starts the command; on failure pipe_ stays closed.
  void start();
  // The command has had its time: its whole process group is ended.
  void stop_group();
  // The command has ended or been stopped: no signal is passed on to it.
  void forget_child();
  static void pass_on_signal(int signal_number, void* context);

  std::string command_;
  std::string directory_;
  double timeout_seconds_;
  bool started_ = false;
  bool finished_ = false;
  system::Fd pipe_;  // the writing end, non-blocking
  pid_t child_ = -1;
  // The child's process group, for the signal handler; 0 when there is none.
  volatile sig_atomic_t group_ = 0;
  int signal_slot_ = -1;
};

}  // namespace dl::host
