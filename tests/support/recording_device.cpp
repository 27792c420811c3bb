/*
 * Builds keys for a scripted console device, hands them out in list order and turns a screen row
 * into text for comparison.
 */
#include "support/recording_device.h"

namespace dl::testing {

host::Key character(int code) { return host::Key{host::Key::Kind::Character, code}; }

host::Key extended(int scan) { return host::Key{host::Key::Kind::Extended, scan}; }

std::vector<host::Key> keys_of(const std::string& text) {
  std::vector<host::Key> keys;
  // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 gives 233, not -23.
  for (char byte : text) keys.push_back(character(static_cast<unsigned char>(byte)));
  return keys;
}

host::Key RecordingDevice::read_key(host::KeyRead) {
  if (keys.empty()) return host::Key{host::Key::Kind::InputEnded, 0};
  host::Key key = keys.front();
  keys.pop_front();
  return key;
}

std::string row_text(const ScreenModel& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.width(); ++column)
    text.push_back(static_cast<char>(screen.cell(row, column)));
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace dl::testing
