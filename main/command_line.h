// The command line of both programs. Every input of the audit itself comes
// from the console dialogue; the options say where the host's drives and
// printer are.
//
//   --drive L=DIR    maps drive letter L (A-Y, either case) to host directory DIR;
//                    repeatable; C is the working directory unless mapped here
//   --drive L=IMAGE  maps L to a FAT disk image, read-only (host/disk/fat/image_location.h)
//   --printer TARGET the printer: a device or file path, or |COMMAND
//   --json FILE      the run as one JSON document, written to FILE at its end
//   --unseen         report the entries of the drives' directories no drive shows
//   --fold-case      look listing keys up in upper case
//   --strict         exit status 6 for a finished audit with a listing it could not
//                    open, or whose lone LFs it read as characters
//   --unix-lines     a lone LF ends a listing line too
//   --fix-plan FILE  the findings as a unified diff of the listings, written to FILE
//                    at the end of a finished audit
//   --same-content   after the final pass, report files whose bytes equal an
//                    earlier file's
//   --empty          after the final pass, report files of 0 bytes
//   --archives       after the content checks, test every file that is an archive
//   --areas FILE     audit the file areas of an areas file (audit/areas_file.h)
//                    in place of the drives' listings
//   --global-names   with --areas: a name listed in two areas is a duplicate
//   --help, --version
#pragma once

#include <optional>
#include <string>

#include "audit/content_check.h"
#include "host/disk/drive_map.h"

namespace dl {

struct CommandLine {
  host::DriveMap drives;  // as given; C: is added by whoever makes the disk
  std::optional<std::string> printer;
  std::optional<std::string> json;
  std::optional<std::string> fix_plan;
  bool unseen = false;
  bool fold_case = false;
  bool strict = false;
  bool unix_lines = false;
  ContentChecks content;
  bool archives = false;
  std::optional<std::string> areas;
  bool global_names = false;
  bool help = false;
  bool version = false;
};

// Fills `options`; on a bad command line gives a one-line message instead.
std::optional<std::string> parse_command_line(int argc, char** argv, CommandLine& options);

// The text of --help.
std::string usage_text(const std::string& program);

}  // namespace dl
