// The command line: only the host's options. Every input of the audit itself
// comes from the console dialogue.
//
//   --drive L=DIR    maps drive letter L (A-Y, either case) to host directory DIR;
//                    repeatable; C is the working directory unless mapped here
//   --drive L=IMAGE  maps L to a FAT disk image, read-only (fat/image_location.h)
//   --printer TARGET the printer: a device or file path, or |COMMAND
//   --help, --version
#pragma once

#include <optional>
#include <string>

#include "host/drive_map.h"

namespace dl::host {

struct HostOptions {
  DriveMap drives;  // as given; C: is added by whoever makes the disk
  std::optional<std::string> printer;
  bool help = false;
  bool version = false;
};

// Fills `options`; on a bad command line gives a one-line message instead.
std::optional<std::string> parse_host_options(int argc, char** argv, HostOptions& options);

// The text of --help.
std::string usage_text(const std::string& program);

}  // namespace dl::host
