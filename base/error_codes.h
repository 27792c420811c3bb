// The error codes of the program, by name. The numbers are part of what the
// operator sees (the ERROR line prints them), so each is fixed here once.
#pragma once

namespace dl {

// The number of a failure, 0 to 255.
using ErrorCode = int;

constexpr ErrorCode kSyntaxError = 2;
constexpr ErrorCode kReturnWithoutGosub = 3;
constexpr ErrorCode kOutOfData = 4;
constexpr ErrorCode kIllegalFunctionCall = 5;
constexpr ErrorCode kOverflow = 6;
constexpr ErrorCode kOutOfMemory = 7;
constexpr ErrorCode kSubscriptOutOfRange = 9;
constexpr ErrorCode kDivisionByZero = 11;
constexpr ErrorCode kTypeMismatch = 13;
constexpr ErrorCode kOutOfStringSpace = 14;
constexpr ErrorCode kStringFormulaTooComplex = 16;
constexpr ErrorCode kNoResume = 19;
constexpr ErrorCode kResumeWithoutError = 20;
constexpr ErrorCode kDeviceTimeout = 24;
constexpr ErrorCode kDeviceFault = 25;
constexpr ErrorCode kOutOfPaper = 27;
constexpr ErrorCode kFieldOverflow = 50;
constexpr ErrorCode kInternalError = 51;
constexpr ErrorCode kBadFileNumber = 52;
constexpr ErrorCode kFileNotFound = 53;
constexpr ErrorCode kBadFileMode = 54;
constexpr ErrorCode kFileAlreadyOpen = 55;
constexpr ErrorCode kDeviceIoError = 57;
constexpr ErrorCode kFileAlreadyExists = 58;
constexpr ErrorCode kDiskFull = 61;
constexpr ErrorCode kInputPastEnd = 62;
constexpr ErrorCode kBadRecordNumber = 63;
constexpr ErrorCode kBadFileName = 64;
constexpr ErrorCode kTooManyFiles = 67;
constexpr ErrorCode kDeviceUnavailable = 68;
constexpr ErrorCode kCommunicationBufferOverflow = 69;
constexpr ErrorCode kDiskWriteProtect = 70;
constexpr ErrorCode kDiskNotReady = 71;
constexpr ErrorCode kDiskMediaError = 72;

}  // namespace dl
