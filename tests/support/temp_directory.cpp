/*
 * Creates a uniquely named directory for a test and deletes its whole tree on destruction, with
 * helpers that write and read entire host files. A failure to create or write aborts the test
 * program, while errors during removal are ignored.
 */
#include "support/temp_directory.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace dl::test {

TempDirectory::TempDirectory() {
  std::error_code error;
  std::string base = std::filesystem::temp_directory_path(error).string();
  if (error) base = "/tmp";
  std::string pattern = base + "/dlaudit-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = made;
}

TempDirectory::~TempDirectory() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string TempDirectory::operator/(const std::string& name) const { return path_ + "/" + name; }

void write_host_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffered bytes, so the check below also catches an error that shows
  // only then, such as a full disk.
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::string read_host_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace dl::test
