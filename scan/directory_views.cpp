/*
 * Keeps, for drives from host::kFirstDrive to host::kLastDrive, the listed names that fit one
 * fixed pattern, and hands them out again only while the directory's stamp is unchanged.
 */
#include "scan/directory_views.h"

#include <utility>

#include "scan/dos_pattern.h"

namespace dl {

DirectoryViews::DirectoryViews(std::string form83) : form83_(std::move(form83)) {}

void DirectoryViews::note(char letter, const std::optional<host::DirectoryStamp>& stamp,
                          const std::vector<std::string>& names) {
  if (letter < host::kFirstDrive || letter > host::kLastDrive) return;
  View& view = views_[static_cast<std::size_t>(letter - host::kFirstDrive)];
  view.stamp = stamp;
  view.names.clear();
  // The old names are gone by now, so a drive noted without a stamp keeps none.
  if (!stamp) return;
  const DosPattern pattern{letter, form83_};
  for (const std::string& name : names) {
    if (matches(pattern, name)) view.names.push_back(name);
  }
}

const std::vector<std::string>* DirectoryViews::names(
    char letter, const std::string& form83, const std::optional<host::DirectoryStamp>& now) const {
  if (letter < host::kFirstDrive || letter > host::kLastDrive || form83 != form83_ || !now) {
    return nullptr;
  }
  const View& view = views_[static_cast<std::size_t>(letter - host::kFirstDrive)];
  // A drive never noted holds no stamp while `now` has one here, so they differ and the result is
  // null.
  if (view.stamp != now) return nullptr;
  return &view.names;
}

}  // namespace dl
