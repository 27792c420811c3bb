// FindFile, the program's only way to list a directory.
//
// The first call of a search (state 0) starts it with the pattern; every later
// call (state 1) fetches the next match and does not look at the pattern. When
// nothing (more) matches, the word at offset 22 of the block becomes -1 and the
// state returns to 0. Only that end marker resets the state: a caller that
// abandons a search gets the abandoned search's next match on its next call.
//
// A letter that names no drive, or a file spec that is not valid, ends the
// search at once and silently. A mapped drive whose directory is missing raises
// 71 at the calling step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_value.h"
#include "scan/search_block.h"

namespace dl {

class DirectoryViews;
class ScannedDrives;
namespace host {
class Disk;
}

class FileSearch {
 public:
  explicit FileSearch(host::Disk& disk);

  // `pattern` is a file spec ended by a byte of code 0.
  void FindFile(const TextValue& pattern, SearchBlock& block);

  std::uint8_t search_state() const { return state_; }

  // While `keeper` is set, a search that starts on a drive lists it whole
  // (Disk::seen_entries) and leaves every entry with `keeper`, walking the
  // visible files it gives; the drive scan sets it, so that its one pass over
  // each drive is all that the options need. Null: searches list the visible
  // files alone, as the directory is then.
  void keep_entries(ScannedDrives* keeper) { keeper_ = keeper; }

  // What a search that starts on a drive does with `views`
  // (directory_views.h): Note, the drive scan's, notes the directory's stamp
  // and what it lists there; Walk, every later one, walks what was noted when
  // the directory is as it was then, and lists it again otherwise. Null:
  // every search lists the directory as it is then.
  enum class ViewUse { Note, Walk };
  void use_views(DirectoryViews* views, ViewUse use) {
    views_ = views;
    view_use_ = use;
  }

 private:
  bool next_match(SearchBlock& block);
  void take_snapshot(char drive, const std::string& form83);
  std::vector<std::string> matching_names(char drive, const std::string& form83);

  host::Disk& disk_;
  ScannedDrives* keeper_ = nullptr;
  DirectoryViews* views_ = nullptr;
  ViewUse view_use_ = ViewUse::Walk;
  std::uint8_t state_ = 0;
  // The matching names of the directory when the search started, in the
  // drive's own order, so that a search walks one consistent listing.
  std::vector<std::string> snapshot_;
  std::uint16_t snapshot_id_ = 0;
};

}  // namespace dl
