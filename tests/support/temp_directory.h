// A fresh host directory for one test, removed with everything in it after.
#pragma once

#include <string>

namespace dl::test {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

// Writes a host file with exactly these bytes.
void write_host_file(const std::string& path, const std::string& bytes);
// The bytes of a host file; "" when it cannot be read.
std::string read_host_file(const std::string& path);

}  // namespace dl::test
