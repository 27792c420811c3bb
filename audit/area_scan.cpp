/*
 * Turns each area of the areas file into a directory on disk, parts what it holds into files,
 * names that count as found and entries that are no files, and gives the files their catalogue
 * positions. A path is tried as written first; only when that fails is it looked up name by name
 * through the directory contents kept in listed_. find_areas() runs once, before key_width() and
 * store_files(), which read the areas and the longest key it gathers; places() does not depend on
 * it. Each scanned area points into the areas file, which must therefore outlive the scan.
 */
#include "audit/area_scan.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <utility>

#include "audit/area_catalogue_key.h"
#include "audit/area_key.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "catalogue/catalogue_store.h"
#include "host/disk/area_directory.h"
#include "services/console.h"

namespace dl {
namespace {

// Adds no second slash after a root: "/" and "bbs" give "/bbs". An empty directory also gives
// "/bbs", so a caller must tell "" (not found) apart before joining.
std::string joined(const std::string& directory, const std::string& name) {
  if (directory.ends_with('/')) return directory + name;
  return directory + "/" + name;
}

bool same_in_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(static_cast<unsigned char>(a[i])) !=
        ascii_upper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The entry that `name` finds among `entries`: itself, else its one match in
// ASCII case.
const host::HostEntry* entry_for(const std::vector<host::HostEntry>& entries,
                                 const std::string& name) {
  // An exact match wins wherever it stands, so the loop runs on after a match in case. With
  // "Files.bbs" and "FILES.BBS" on disk, "files.bbs" finds neither, since two matches leave no way
  // to choose.
  const host::HostEntry* match = nullptr;
  int matches = 0;
  for (const host::HostEntry& entry : entries) {
    if (entry.host_name == name) return &entry;
    if (same_in_case(entry.host_name, name) && ++matches == 1) match = &entry;
  }
  return matches == 1 ? match : nullptr;
}

// The name that `name` finds among `names`: itself, else its one match in
// ASCII case.
const std::string* name_for(const std::vector<std::pair<std::string, std::string>>& names,
                            const std::string& name) {
  // Needs `names` sorted by upper case, as names_in() leaves them. The range holds all names that
  // differ only in case; the empty second half of the probe plays no part in the comparison.
  const std::string upper = ascii_upper(name);
  auto [first, last] =
      std::equal_range(names.begin(), names.end(), std::pair<std::string, std::string>(upper, ""),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto match = first; match != last; ++match) {
    if (match->second == name) return &match->second;
  }
  return last - first == 1 ? &first->second : nullptr;
}

// The path as written, its components joined.
std::string written(const AreaPlace& place) {
  std::string path = place.start;
  for (const std::string& component : place.components) path = joined(path, component);
  return path;
}

}  // namespace

std::string listing_path(const ScannedArea& area) {
  if (!area.listing_host_name.empty()) {
    return joined(area.listing_directory, area.listing_host_name);
  }
  // No listing was found, so this tells where it was looked for: the listing path as given, or the
  // listing's name in the area's directory, or in the path as given when that directory is missing
  // too.
  const AreaLine& given = *area.given;
  if (given.listing_place) return given.listing;
  return joined(area.directory.empty() ? given.path : area.directory, given.listing_name);
}

AreaScan::AreaScan(const AreasFile& areas, host::Disk& disk, KeyCase key_case,
                   std::size_t held_at_once)
    : file_(areas), disk_(disk), key_case_(key_case), held_at_once_(held_at_once) {
  for (const std::string& name : areas.ignored) ignored_.push_back(ascii_upper(name));
}

TextValue AreaScan::key_of(std::string_view name) const {
  return key_case_ == KeyCase::Upper ? area_key(ascii_upper(name)) : area_key(name);
}

std::optional<std::string> AreaScan::resolve(const std::string& start,
                                             const std::vector<std::string>& components) {
  std::string path = start;
  for (const std::string& component : components) {
    // These steps are taken as they stand, with no lookup among the directory's names. For the
    // others, "/bbs" and "Files" give "/bbs/FILES" when that is the one match on disk.
    if (component == "." || component == "..") {
      path = joined(path, component);
      continue;
    }
    const NamedEntries* names = names_in(path);
    const std::string* found = names ? name_for(names->by_upper, component) : nullptr;
    if (found == nullptr) return std::nullopt;
    path = joined(path, *found);
  }
  return path;
}

const AreaScan::NamedEntries* AreaScan::names_in(const std::string& path) {
  // A directory that does not open stays in the map as an empty optional, so a missing path is
  // tried once only. Map nodes do not move, so pointers returned earlier stay good as more
  // directories are added.
  auto [known, added] = listed_.try_emplace(path);
  if (added) {
    if (std::unique_ptr<host::AreaDirectory> directory = disk_.open_area_directory(path)) {
      NamedEntries& names = known->second.emplace();
      for (host::HostEntry& entry : directory->entries()) {
        // The move is only a cast here: the upper-case copy is finished before the name is moved
        // into the pair.
        names.by_upper.emplace_back(ascii_upper(entry.host_name), std::move(entry.host_name));
      }
      std::sort(names.by_upper.begin(), names.by_upper.end());
    }
  }
  return known->second ? &*known->second : nullptr;
}

host::AreaPlaces AreaScan::places() {
  host::AreaPlaces places;
  places.files.emplace_back("the areas file", file_.path);
  for (const AreaLine& given : file_.areas) {
    std::string path = written(given.directory);
    if (!disk_.open_area_directory(path)) {
      path = resolve(given.directory.start, given.directory.components).value_or("");
      if (!path.empty() && !disk_.open_area_directory(path)) path.clear();
    }
    // Pushed even when it is "", so that directories[i] belongs to the i-th area of the areas
    // file.
    places.directories.push_back(path);
    if (!given.listing_place) continue;
    AreaPlace parent = *given.listing_place;
    // Needs a listing place of at least one component. The last one is dropped to get the
    // directory, in which the listing is then looked up by its name.
    parent.components.pop_back();
    std::string directory = written(parent);
    const NamedEntries* names = names_in(directory);
    if (names == nullptr) {
      directory = resolve(parent.start, parent.components).value_or("");
      names = directory.empty() ? nullptr : names_in(directory);
    }
    if (names == nullptr) continue;
    if (const std::string* listing = name_for(names->by_upper, given.listing_name)) {
      places.files.emplace_back("the listing of area " + std::to_string(given.number),
                                joined(directory, *listing));
    }
  }
  return places;
}

void AreaScan::find_area(ScannedArea& area) {
  const AreaLine& given = *area.given;
  // Most paths are written as the disk has them: one open finds them. Else
  // name by name, each as it is or its one match in case.
  std::string path = written(given.directory);
  std::unique_ptr<host::AreaDirectory> directory = disk_.open_area_directory(path);
  if (!directory) {
    if (std::optional<std::string> found =
            resolve(given.directory.start, given.directory.components)) {
      path = *found;
      directory = disk_.open_area_directory(path);
    }
  }
  // Tells a missing directory (no value) from an empty one (no entries), which still counts as
  // found.
  std::optional<std::vector<host::HostEntry>> entries;
  if (directory) {
    entries = directory->entries();
    area.directory = path;
    // Goes by the area's number, not by how many are held: with a limit of 2, areas 1 and 2 may be
    // held, and a missing area 1 does not pass its place to area 3. The entries are read before
    // the directory is moved away.
    if (static_cast<std::size_t>(given.number) <= held_at_once_) area.held = std::move(directory);
  }
  if (given.listing_place) {
    AreaPlace parent = *given.listing_place;
    parent.components.pop_back();
    std::string listing_directory = written(parent);
    const NamedEntries* names = names_in(listing_directory);
    if (names == nullptr) {
      if (std::optional<std::string> found = resolve(parent.start, parent.components)) {
        listing_directory = *found;
        names = names_in(listing_directory);
      }
    }
    if (names != nullptr) {
      if (const std::string* listing = name_for(names->by_upper, given.listing_name)) {
        area.listing_directory = listing_directory;
        area.listing_host_name = *listing;
      }
    }
  } else if (entries) {
    if (const host::HostEntry* listing = entry_for(*entries, given.listing_name)) {
      area.listing_directory = area.directory;
      area.listing_host_name = listing->host_name;
    }
  }
  // Stands after the search for the listing, since a listing kept elsewhere can be found even when
  // the area's directory is missing.
  if (!entries) return;
  // A listing kept elsewhere takes nothing out of this directory: a file here that bears the same
  // name is still catalogued.
  const bool listing_here = !given.listing_place && !area.listing_host_name.empty();
  area.files.reserve(entries->size());
  for (host::HostEntry& entry : *entries) {
    const std::string& name = entry.host_name;
    // Tested before `hidden`, so a dot name counts as found and never reaches `unseen`, even when
    // it is a directory.
    if (name.starts_with('.')) {
      area.present.push_back(key_of(name));
      continue;
    }
    if (entry.hidden) {
      // A directory goes into both lists, other hidden entries into `unseen` alone. The key is
      // made before the entry is moved, because `name` refers into it.
      if (*entry.hidden == host::HiddenReason::Directory) area.present.push_back(key_of(name));
      area.unseen.push_back(std::move(entry));
      continue;
    }
    const bool ignored = std::any_of(
        ignored_.begin(), ignored_.end(),
        [&](const std::string& ignored_name) { return same_in_case(ignored_name, name); });
    if ((listing_here && name == area.listing_host_name) || ignored) {
      area.present.push_back(key_of(name));
      continue;
    }
    // Braces initialise from left to right, so the key is made from `name` before the string it
    // refers to is moved out.
    area.files.push_back({key_of(name), std::move(entry.host_name), std::nullopt});
  }
  // Sorted through their indices, so that a file moves once and not at each
  // step of the sort; the sort is the same, and so leaves files of one key
  // (--fold-case) in the same order.
  std::vector<std::uint32_t> order(area.files.size());
  std::iota(order.begin(), order.end(), 0);
  // Keys C, A, B give the order 1, 2, 0. Each index occurs once, so no file is moved out twice
  // below.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return area.files[a].key < area.files[b].key;
  });
  std::vector<AreaFile> sorted;
  sorted.reserve(order.size());
  for (std::uint32_t index : order) sorted.push_back(std::move(area.files[index]));
  area.files = std::move(sorted);
  std::sort(area.present.begin(), area.present.end());
  std::sort(
      area.unseen.begin(), area.unseen.end(),
      [](const host::HostEntry& a, const host::HostEntry& b) { return a.host_name < b.host_name; });
}

void AreaScan::find_areas(int capacity, Console& console) {
  areas_.reserve(file_.areas.size());
  for (const AreaLine& given : file_.areas) {
    ScannedArea& area = areas_.emplace_back();
    area.given = &given;
    at(1600, [&] { find_area(area); });
    files_ += static_cast<int>(area.files.size());
    // The total runs over all areas so far, and exactly `capacity` files still fit: with 100,
    // areas of 60 and 40 pass, and one more file in a third area stops the run there.
    if (files_ > capacity) {
      at(220, [&] {
        console.line("OVERFLOW");
        console.program_end({.status = kExitOverflow, .how = RunEnd::Overflow});
      });
    }
    for (const AreaFile& file : area.files) {
      longest_key_ = std::max(longest_key_, static_cast<int>(file.key.size()));
    }
  }
}

int AreaScan::key_width() const { return area_catalogue_width(longest_key_); }

void AreaScan::store_files(CatalogueStore& store, int& count) {
  const int width = key_width();
  const int first = count + 1;
  for (ScannedArea& area : areas_) {
    // Positions are given out before anything is stored, because the last entry is written first.
    // From count 0, areas of 2, 0 and 3 files start at 1, 3 and 3, and count becomes 5; the
    // entries are then stored in the order 5, 1, 2, 3, 4.
    area.first_position = count + 1;
    count += static_cast<int>(area.files.size());
  }
  // The last entry first: a work file that is new takes its whole length in
  // one write, not a block at a time.
  TextValue catalogue_key;
  auto store_file = [&](const ScannedArea& area, std::size_t file) {
    const int position = area.first_position + static_cast<int>(file);
    at(230, [&] {
      area_catalogue_key_into(area.given->number, area.files[file].key, width, catalogue_key);
      store.store_entry(position, catalogue_key, "");
    });
  };
  // With no files at all, the search below would find no area and `last` could not be
  // dereferenced.
  if (count < first) return;
  auto last = std::find_if(areas_.rbegin(), areas_.rend(),
                           [](const ScannedArea& area) { return !area.files.empty(); });
  store_file(*last, last->files.size() - 1);
  for (const ScannedArea& area : areas_) {
    for (std::size_t file = 0; file < area.files.size(); ++file) {
      // This entry was stored above; areas after this one are empty, so leaving the inner loop
      // skips nothing else.
      if (&area == &*last && file + 1 == area.files.size()) break;
      store_file(area, file);
    }
  }
}

}  // namespace dl
