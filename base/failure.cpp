/*
 * Starts a failure on its way and gives its code words for the operator. raise() throws only the
 * bare code; at() and on_drive(), wrapped around the running operation, add the step and the drive
 * as the exception passes, and message_text() can be asked for the text afterwards.
 */
#include "base/failure.h"

namespace dl {

// Step and drive stay unset so that the innermost wrapper can claim them: code 71 raised in
// on_drive('D') inside at(1200) leaves with drive D and step 1200.
void raise(ErrorCode code) { throw Failure{code}; }

// The result is a string literal, never null and not to be freed. ErrorCode is a plain int, so a
// constant added without a case here still compiles and reads "Unprintable error".
const char* message_text(ErrorCode code) {
  switch (code) {
    case kSyntaxError: return "Syntax error";
    case kReturnWithoutGosub: return "RETURN without GOSUB";
    case kOutOfData: return "Out of data";
    case kIllegalFunctionCall: return "Illegal function call";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kSubscriptOutOfRange: return "Subscript out of range";
    case kDivisionByZero: return "Division by zero";
    case kTypeMismatch: return "Type mismatch";
    case kOutOfStringSpace: return "Out of string space";
    case kStringFormulaTooComplex: return "String formula too complex";
    case kNoResume: return "No RESUME";
    case kResumeWithoutError: return "RESUME without error";
    case kDeviceTimeout: return "Device Timeout";
    case kDeviceFault: return "Device Fault";
    case kOutOfPaper: return "Out of Paper";
    case kFieldOverflow: return "FIELD overflow";
    case kInternalError: return "Internal error";
    case kBadFileNumber: return "Bad file number";
    case kFileNotFound: return "File not found";
    case kBadFileMode: return "Bad file mode";
    case kFileAlreadyOpen: return "File already open";
    case kDeviceIoError: return "Device I/O Error";
    case kFileAlreadyExists: return "File already exists";
    case kDiskFull: return "Disk full";
    case kInputPastEnd: return "Input past end";
    case kBadRecordNumber: return "Bad record number";
    case kBadFileName: return "Bad file name";
    case kTooManyFiles: return "Too many files";
    case kDeviceUnavailable: return "Device Unavailable";
    case kCommunicationBufferOverflow: return "Communication buffer overflow";
    case kDiskWriteProtect: return "Disk Write Protect";
    case kDiskNotReady: return "Disk not Ready";
    case kDiskMediaError: return "Disk Media Error";
    default: return "Unprintable error";
  }
}

}  // namespace dl
