/*
 * Records each byte sent and picks its answer: one set for that byte number, else the one set from
 * a number onwards, else a default status.
 */
#include "support/fake_printer.h"

namespace dl::host {

void FakePrinter::answer(std::size_t byte_number, PrinterStatus status) {
  answers_[byte_number] = status;
}

void FakePrinter::answer_from(std::size_t byte_number, PrinterStatus status) {
  answer_from_number_ = byte_number;
  answer_from_status_ = status;
}

PrinterStatus FakePrinter::send(std::uint8_t byte) {
  // Recorded before numbering, so the first byte is 1.
  sent_.push_back(byte);
  const std::size_t number = sent_.size();
  const auto chosen = answers_.find(number);
  if (chosen != answers_.end()) return chosen->second;
  if (answer_from_number_ && number >= *answer_from_number_) return answer_from_status_;
  return {};
}

PrinterStatus FakePrinter::finish() {
  ++finish_count_;
  return {};
}

}  // namespace dl::host
