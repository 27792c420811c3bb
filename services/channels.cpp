/*
 * Opens numbered channels on disk files and devices and passes each text or record operation to
 * the reader, writer or record file that the channel owns. A call first looks the number up,
 * checks mode and target, and only then touches the object behind it. Two tables describe the same
 * set: one owns the channels in opening order, the other finds them by number, and every change
 * must keep both in step. A channel leaves them through an orderly close, which finishes pending
 * output, or through a drop after a full disk, which does not.
 */
#include "services/channels.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "host/disk/disk.h"
#include "host/signals/held_signals.h"
#include "services/record_file.h"
#include "services/text_reader.h"
#include "services/text_writer.h"

namespace dl {
namespace {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 127;
// Stands in for a record length of 0, which is also what open() gets when the caller passes none.
constexpr int kDefaultRecordLength = 128;

}  // namespace

// At most one of `input`, `output` and `records` is set, chosen by mode; a screen or printer
// channel has none of them and no file. Operations must therefore check mode, and for writing also
// target, before following one of these pointers.
struct Channels::Channel {
  int number = 0;
  ChannelMode mode = ChannelMode::Input;
  ChannelTarget target = ChannelTarget::DiskFile;
  char drive = 0;        // DiskFile
  std::string dos_name;  // DiskFile
  // Declared before the readers and writers that refer to it, so it goes last.
  std::unique_ptr<host::BlockFile> file;
  std::unique_ptr<ByteSource> input;    // Input
  std::unique_ptr<TextWriter> output;   // Output on a disk file
  std::unique_ptr<RecordFile> records;  // Records
};

// Numbers index the table directly, so 127 needs 128 slots; slot 0 stays null.
static_assert(kLastChannel < 128, "by_number_ holds every number");

Channels::Channels(host::Disk& disk, bool printer_present, KeyboardSource* keyboard)
    : disk_(disk), printer_present_(printer_present), keyboard_(keyboard) {
  // Room for every number, so that adding a channel to the table never fails.
  open_.reserve(kLastChannel);
}

Channels::~Channels() {
  try {
    // A Failure must not leave a destructor, so one raised by a last write or close ends here.
    // Callers that need to hear of it call close_all() themselves first.
    close_all();
  } catch (const Failure&) {
  }
}

// The channel is built completely before it enters either table, so a raise at any step destroys
// the half-made one and leaves the number closed.
void Channels::open(int number, ChannelMode mode, const TextValue& name, int record_length) {
  guard_memory(kOutOfMemory, [&] {
    ResolvedName resolved = resolve_name(name, disk_.current_drive());
    if (resolved.kind == ResolvedName::Kind::Malformed) raise(kBadFileNumber);
    if (number < kFirstChannel || number > kLastChannel) raise(kBadFileNumber);
    if (find(number) != nullptr) raise(kFileAlreadyOpen);
    if (mode == ChannelMode::Records) {
      if (record_length < 0 || record_length > RecordFile::kMaxRecordLength)
        raise(kIllegalFunctionCall);
      // Replaced only after the range check: -1 raises, 0 becomes 128, and 1 to 32767 pass
      // unchanged.
      if (record_length == 0) record_length = kDefaultRecordLength;
    }
    auto channel = std::make_unique<Channel>();
    channel->number = number;
    channel->mode = mode;
    if (resolved.kind == ResolvedName::Kind::Device) {
      open_device(*channel, resolved.device);
    } else {
      open_disk_file(*channel, resolved, record_length);
    }
    // Setting the plain pointer first is harmless because the push_back cannot fail: numbers are
    // unique, so at most 127 channels ever share the space reserved in the constructor.
    by_number_[static_cast<std::size_t>(number)] = channel.get();
    open_.push_back(std::move(channel));
  });
}

void Channels::open_device(Channel& channel, const std::string& device) {
  const ChannelMode mode = channel.mode;
  if (device == "CAS1" || device == "COM1" || device == "COM2") raise(kDeviceUnavailable);
  if (device == "KYBD") {
    if (keyboard_ == nullptr) raise(kDeviceUnavailable);
    if (mode != ChannelMode::Input) raise(kBadFileMode);
    channel.target = ChannelTarget::Keyboard;
    channel.input = std::make_unique<KeyboardBytes>(*keyboard_);
  } else if (device == "SCRN") {
    if (mode != ChannelMode::Output) raise(kBadFileMode);
    channel.target = ChannelTarget::Screen;
  } else {
    assert(device == "LPT1" || device == "LPT2" || device == "LPT3");
    if (mode != ChannelMode::Output) raise(kBadFileMode);
    // The direction is checked before the port, so reading LPT2 raises the mode error and writing
    // it the unavailable one.
    if (device != "LPT1" || !printer_present_) raise(kDeviceUnavailable);
    channel.target = ChannelTarget::Printer;
  }
}

void Channels::open_disk_file(Channel& channel, const ResolvedName& name, int record_length) {
  channel.target = ChannelTarget::DiskFile;
  channel.drive = name.drive;
  channel.dos_name = name.dos_name;
  switch (channel.mode) {
    case ChannelMode::Input:
      channel.file = disk_.open(name.drive, name.dos_name, host::Access::Read);
      if (channel.file == nullptr) raise(kFileNotFound);
      channel.input = std::make_unique<FileBytes>(*channel.file);
      break;
    case ChannelMode::Output: {
      // Checked before Replace is asked for, so the contents another channel is using are not
      // replaced. Any mode on the other channel counts. Input and Records make no such check here,
      // so they may share a file.
      if (open_on_disk(name.drive, name.dos_name)) raise(kFileAlreadyOpen);
      // Made and given the end a signal's cleanup writes in one moment to a
      // signal from outside: between the two it would leave the file empty,
      // without its end mark.
      host::HeldSignals held(host::signals_from_outside());
      channel.file = disk_.open(name.drive, name.dos_name, host::Access::Replace);
      channel.output = std::make_unique<TextWriter>(*channel.file);
      break;
    }
    case ChannelMode::Records:
      channel.file = disk_.open(name.drive, name.dos_name, host::Access::ReadWrite);
      channel.records = std::make_unique<RecordFile>(*channel.file, record_length);
      break;
  }
}

bool Channels::is_open(int number) const { return find(number) != nullptr; }

ChannelTarget Channels::target(int number) const {
  Channel* channel = find(number);
  if (channel == nullptr) raise(kBadFileNumber);
  return channel->target;
}

TextValue Channels::read_line(int number) {
  return read_ended_line(number, LoneLineFeed::InLine).text;
}

EndedLine Channels::read_ended_line(int number, LoneLineFeed lone) {
  Channel* channel = find(number);
  if (channel == nullptr) raise(kBadFileNumber);
  // Reading a writing channel counts as being past the end, unlike reading a Records channel,
  // which is a mode error. Past both checks the mode is Input, and open() gave every such channel
  // a byte source.
  if (channel->mode == ChannelMode::Output) raise(kInputPastEnd);
  if (channel->mode == ChannelMode::Records) raise(kBadFileMode);
  return guard_memory(kOutOfStringSpace,
                      [&]() -> EndedLine { return dl::read_ended_line(*channel->input, lone); });
}

bool Channels::end_of_input(int number) {
  Channel* channel = find(number);
  if (channel == nullptr) raise(kBadFileNumber);
  if (channel->mode != ChannelMode::Input) raise(kBadFileMode);
  // Must come before the peek: a look ahead on the keyboard would have to wait for a key.
  if (channel->target != ChannelTarget::DiskFile) raise(kIllegalFunctionCall);
  return channel->input->peek() < 0;
}

void Channels::write(int number, const TextValue& bytes) { write(number, bytes, {}); }

void Channels::write(int number, std::string_view bytes, std::string_view ending) {
  Channel* channel = find(number);
  if (channel == nullptr) raise(kBadFileNumber);
  if (channel->mode != ChannelMode::Output || channel->target != ChannelTarget::DiskFile) {
    raise(kBadFileMode);
  }
  try {
    channel->output->write(bytes, ending);
  } catch (const Failure& failure) {
    // The drop destroys the channel, so `channel` must not be used after it; the rethrow needs
    // only the exception. Other failures leave the channel open.
    if (failure.code == kDiskFull) drop(*channel);
    throw;
  }
}

// A closed number and a wrong mode give the same error here, while field_channel() tells them
// apart.
Channels::Channel& Channels::records_channel(int number) const {
  Channel* channel = find(number);
  if (channel == nullptr || channel->mode != ChannelMode::Records) raise(kBadFileMode);
  return *channel;
}

void Channels::declare_fields(int number, const std::vector<int>& widths) {
  Channel& channel = field_channel(number);
  guard_memory(kOutOfMemory, [&] { channel.records->declare_fields(widths); });
}

Channels::Channel& Channels::field_channel(int number) const {
  Channel* channel = find(number);
  if (channel == nullptr) raise(kBadFileNumber);
  if (channel->mode != ChannelMode::Records) raise(kBadFileMode);
  return *channel;
}

TextValue Channels::field(int number, int index) const {
  return field_channel(number).records->field(index);
}

std::string_view Channels::field_bytes(int number, int index) const {
  return field_channel(number).records->field_bytes(index);
}

void Channels::assign_field(int number, int index, const TextValue& source) {
  field_channel(number).records->assign_field(index, source);
}

void Channels::write_record(int number, int record) {
  Channel& channel = records_channel(number);
  try {
    channel.records->write_record(record);
  } catch (const Failure& failure) {
    // Dropped without finish(), so records still held are not tried again on the full disk.
    if (failure.code == kDiskFull) drop(channel);
    throw;
  }
}

void Channels::write_record_from(int number, int record, const std::uint8_t* bytes) {
  Channel& channel = records_channel(number);
  try {
    channel.records->write_record_from(record, bytes);
  } catch (const Failure& failure) {
    if (failure.code == kDiskFull) drop(channel);
    throw;
  }
}

void Channels::hold_appended_records(int number) {
  records_channel(number).records->set_appends(RecordFile::Appends::Held);
}

void Channels::write_held_records(int number) {
  Channel& channel = records_channel(number);
  try {
    // close() makes the same finish() call, so a caller uses this one to have the records written
    // while the channel stays open.
    channel.records->finish();
  } catch (const Failure& failure) {
    if (failure.code == kDiskFull) drop(channel);
    throw;
  }
}

void Channels::read_record(int number, int record) {
  records_channel(number).records->read_record(record);
}

// Raises nothing, even for a number out of range. The channel keeps ownership: the pointer dies
// with close(), and also with the drop after a full disk.
RecordFile* Channels::records_of(int number) const {
  Channel* channel = find(number);
  return channel != nullptr && channel->mode == ChannelMode::Records ? channel->records.get()
                                                                     : nullptr;
}

void Channels::close(int number) {
  auto place = std::find_if(open_.begin(), open_.end(),
                            [number](const auto& channel) { return channel->number == number; });
  if (place == open_.end()) return;
  // Out of the table first: whatever happens below, the number is free.
  std::unique_ptr<Channel> channel = std::move(*place);
  open_.erase(place);
  by_number_[static_cast<std::size_t>(number)] = nullptr;
  // If either finish() raises, the local `channel` still releases the writer and the file as the
  // call unwinds.
  if (channel->output != nullptr) channel->output->finish();
  if (channel->records != nullptr) channel->records->finish();
  if (channel->file != nullptr) {
    // Released through close() so that a failure reported only now is heard.
    std::unique_ptr<host::BlockFile> file = std::move(channel->file);
    // The reader, writer or record file refers to the file, so it goes before the file is closed.
    // Moving the owning pointer left the file object where it was, so those references held until
    // now.
    channel.reset();
    file->close();
  }
}

// The loop ends because close() takes the channel out of the table before any step that can fail.
// With 1, 2 and 3 opened in that order, 3 closes first; if 3 fails with 61 and 1 with 71, all are
// closed and 61 is raised.
void Channels::close_all() {
  std::optional<ErrorCode> first_failure;
  while (!open_.empty()) {
    try {
      close(open_.back()->number);
    } catch (const Failure& failure) {
      if (!first_failure) first_failure = failure.code;
    }
  }
  if (first_failure) raise(*first_failure);
}

void Channels::delete_file(const TextValue& name) {
  guard_memory(kOutOfMemory, [&] {
    ResolvedName resolved = resolve_name(name, disk_.current_drive());
    if (resolved.kind != ResolvedName::Kind::DiskFile) raise(kBadFileName);
    // Existence is tested before the open channels are, so a missing file gives 53 whatever the
    // table holds.
    if (!disk_.exists(resolved.drive, resolved.dos_name)) raise(kFileNotFound);
    if (open_on_disk(resolved.drive, resolved.dos_name)) raise(kFileAlreadyOpen);
    disk_.remove(resolved.drive, resolved.dos_name);
  });
}

Channels::Channel* Channels::find(int number) const {
  // Guards the array index, so callers may pass any int and treat null as not open.
  if (number < kFirstChannel || number > kLastChannel) return nullptr;
  return by_number_[static_cast<std::size_t>(number)];
}

void Channels::drop(const Channel& channel) {
  auto place = std::find_if(open_.begin(), open_.end(),
                            [&channel](const auto& open) { return open.get() == &channel; });
  assert(place != open_.end());
  // Done before the erase, which destroys the object `channel` refers to; its number could not be
  // read afterwards.
  by_number_[static_cast<std::size_t>(channel.number)] = nullptr;
  open_.erase(place);
}

bool Channels::open_on_disk(char drive, const std::string& dos_name) const {
  for (const auto& channel : open_) {
    // The target is tested because only disk files fill in drive and name. Both must match, so the
    // same name on two drives is two files.
    if (channel->target == ChannelTarget::DiskFile && channel->drive == drive &&
        channel->dos_name == dos_name) {
      return true;
    }
  }
  return false;
}

}  // namespace dl
