// A printer for tests: records every byte handed to it and answers a chosen
// status for chosen bytes, or is not there at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/printer/printer.h"

namespace dl::host {

class FakePrinter final : public Printer {
 public:
  enum class Presence { Present, Absent };
  explicit FakePrinter(Presence presence = Presence::Present) : presence_(presence) {}

  // The status for byte number `byte_number` (the first byte sent is 1).
  void answer(std::size_t byte_number, PrinterStatus status);
  // The status for byte `byte_number` and every later one: a printer that
  // stops taking bytes. A status set by answer() for one byte comes first.
  void answer_from(std::size_t byte_number, PrinterStatus status);

  bool present() override { return presence_ == Presence::Present; }
  void initialise() override { ++initialise_count_; }
  PrinterStatus send(std::uint8_t byte) override;
  PrinterStatus finish() override;

  // Every byte handed to send(), in order, including one answered with a
  // failure.
  const std::vector<std::uint8_t>& sent() const { return sent_; }
  std::string sent_text() const { return std::string(sent_.begin(), sent_.end()); }
  int initialise_count() const { return initialise_count_; }
  int finish_count() const { return finish_count_; }

 private:
  Presence presence_;
  std::map<std::size_t, PrinterStatus> answers_;
  std::optional<std::size_t> answer_from_number_;
  PrinterStatus answer_from_status_;
  std::vector<std::uint8_t> sent_;
  int initialise_count_ = 0;
  int finish_count_ = 0;
};

}  // namespace dl::host
