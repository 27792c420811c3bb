/*
 * Turns the program's arguments into a CommandLine and holds the help text. parse_command_line()
 * goes through them once, left to right: a name in kFlags turns on its switch, and the other known
 * names take a value, which add_drive() checks and stores for a drive. The first bad argument ends
 * the parse with a message, and what was stored before it stays in options. Rules between options
 * are tested after the loop, so the order they are given in does not matter.
 */
#include "main/command_line.h"

#include "host/disk/fat/image_location.h"
#include "host/printer/printer_target.h"

namespace dl {
namespace {

// Gives a message on failure and nullopt on success. All tests come before set(), so a refused
// mapping leaves options unchanged.
std::optional<std::string> add_drive(const std::string& value, CommandLine& options) {
  std::optional<host::DriveMapping> mapping = host::parse_drive_mapping(value);
  if (!mapping) {
    return "--drive wants LETTER=DIRECTORY with a letter A to Y, as in --drive D=/srv/bbs/dl, not "
           "'" +
           value + "'";
  }
  if (host::fat::drive_target(mapping->directory).kind == host::fat::DriveKind::BadSelector) {
    return "--drive: after the image's '@' comes a partition number, a /DIRECTORY of 8.3 "
           "names, or both, as in D=board.img@2/FILES/DL, not '" +
           value + "'";
  }
  if (options.drives.has(mapping->letter)) {
    return std::string("--drive: drive ") + mapping->letter + " is mapped twice";
  }
  options.drives.set(mapping->letter, mapping->directory);
  return std::nullopt;
}

// The options without a value, each the switch it turns on.
struct Flag {
  const char* name;
  // A function rather than a pointer to member, because some switches lie inside options.content,
  // which a pointer to a bool member of CommandLine cannot reach.
  bool& (*member)(CommandLine& options);
};

const Flag kFlags[] = {
    {"--help", [](CommandLine& o) -> bool& { return o.help; }},
    {"--version", [](CommandLine& o) -> bool& { return o.version; }},
    {"--unseen", [](CommandLine& o) -> bool& { return o.unseen; }},
    {"--fold-case", [](CommandLine& o) -> bool& { return o.fold_case; }},
    {"--strict", [](CommandLine& o) -> bool& { return o.strict; }},
    {"--unix-lines", [](CommandLine& o) -> bool& { return o.unix_lines; }},
    {"--same-content", [](CommandLine& o) -> bool& { return o.content.same_content; }},
    {"--empty", [](CommandLine& o) -> bool& { return o.content.empty; }},
    {"--archives", [](CommandLine& o) -> bool& { return o.archives; }},
    {"--global-names", [](CommandLine& o) -> bool& { return o.global_names; }},
};

// Null sends the caller on to the options that take a value.
const Flag* flag_named(const std::string& name) {
  for (const Flag& flag : kFlags) {
    if (name == flag.name) return &flag;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> parse_command_line(int argc, char** argv, CommandLine& options) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::string name = argument;
    std::optional<std::string> value;
    std::size_t equals = argument.find('=');
    // Only the first '=' splits: --drive=D=/srv/bbs/dl gives the name --drive and the value
    // D=/srv/bbs/dl.
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // A switch given a value, as in --strict=yes or even --strict=, is not looked up and ends as
    // an unknown option.
    const Flag* flag = value ? nullptr : flag_named(name);
    if (flag != nullptr) {
      flag->member(options) = true;
    } else if (name == "--drive" || name == "--printer" || name == "--json" ||
               name == "--fix-plan" || name == "--areas") {
      if (!value) {
        if (i + 1 >= argc) return name + " wants a value";
        // The next argument is the value whatever it looks like: --json --strict names a file
        // "--strict" and turns no switch on.
        value = argv[++i];
      }
      if (name == "--drive") {
        if (auto message = add_drive(*value, options)) return message;
      } else if (name == "--json") {
        if (value->empty()) return std::string("--json wants a file name");
        // The optional is filled by the first --json, so a second one is refused rather than
        // replacing the name. The two file options below work alike.
        if (options.json) return std::string("--json is given twice");
        options.json = *value;
      } else if (name == "--fix-plan") {
        if (value->empty()) return std::string("--fix-plan wants a file name");
        if (options.fix_plan) return std::string("--fix-plan is given twice");
        options.fix_plan = *value;
      } else if (name == "--areas") {
        if (value->empty()) return std::string("--areas wants a file name");
        if (options.areas) return std::string("--areas is given twice");
        options.areas = *value;
      } else {
        // Parsed here only as a check; the text itself is stored, and a later --printer replaces
        // an earlier one.
        if (value->empty() || !host::parse_printer_target(*value)) {
          return "--printer wants a device or file path, or |COMMAND, not '" + *value + "'";
        }
        options.printer = *value;
      }
    } else {
      // Arguments without leading dashes end here too, as there are no positional ones.
      return "unknown option '" + argument + "' (try --help)";
    }
  }
  if (options.global_names && !options.areas) return std::string("--global-names wants --areas");
  // What the plan and the archive tests know is the drives' listings.
  if (options.areas && options.archives) return std::string("--archives takes no --areas");
  return std::nullopt;
}

// Nothing ties this text to kFlags or to the names tested in parse_command_line(), so a new option
// must be added here by hand.
std::string usage_text(const std::string& program) {
  return "Usage: " + program +
         " [OPTION]...\n"
         "Audits a bulletin board's download area: every file on the drives you name\n"
         "against the listings DIR01-DIR98, DIR99 and BBSYSTEM, as the console asks.\n"
         "  --drive L=DIR     map drive letter L (A-Y) to directory DIR; repeatable.\n"
         "                    C: is the working directory unless mapped here.\n"
         "  --drive L=IMAGE   a FAT disk image as a read-only drive; IMAGE@N/DIR takes\n"
         "                    its partition N (else the first) and directory DIR.\n"
         "  --printer TARGET  the printer: a device or file path, or '|COMMAND' for a\n"
         "                    spooler ('|lp -d Q'); default /dev/lp0 when it exists.\n"
         "  --json FILE       write the run as one JSON document to FILE at its end\n"
         "  --unseen          also report the files of the drives that no drive shows\n"
         "  --fold-case       match listing names in any case (modem.doc is MODEM.DOC)\n"
         "  --strict          exit with 6 when a listing is missing or has lone LFs\n"
         "  --unix-lines      a lone LF ends a listing line too, as on Linux\n"
         "  --fix-plan FILE   write the findings to FILE as a patch of the listings\n"
         "  --same-content    also report files equal to an earlier one (--empty: 0 bytes)\n"
         "  --archives        also test every archive: damaged, not one, not tested\n"
         "  --areas FILE      audit each file area FILE names against its own listing\n"
         "  --global-names    with --areas, report a name that two areas list\n"
         "  --help, --version show this text, or the version\n"
         "Scripted runs read one answer a line from standard input.\n"
         "Exit status: 0 done or broken off by the operator; 1 a failure was\n"
         "reported; 2 bad options; 3 OVERFLOW; 4 the answers ran out;\n"
         "5 another run holds drive C; 6 --strict and a listing missing or with LFs.\n";
}

}  // namespace dl
