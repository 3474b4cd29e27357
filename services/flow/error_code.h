#pragma once

#include <cstdint>

// The program's failure codes. The numbering is the one the error report's
// message table is built on; any other value may still be raised and reported.
enum class ErrorCode : std::int16_t {
    illegalFunctionCall = 5,
    overflow = 6,
    divisionByZero = 11,
    typeMismatch = 13,
    outOfStringSpace = 14,
    deviceFault = 25,
    badFileNumber = 52, // a handle that names no open file
    fileNotFound = 53,
    badFileMode = 54,   // a handle used against its direction
    fileAlreadyOpen = 55,
    deviceIoError = 57,
    fileAlreadyExists = 58,
    diskFull = 61,
    inputPastEnd = 62,
    badFileName = 64,
    tooManyFiles = 67,
    deviceUnavailable = 68,
    permissionDenied = 70,
    diskNotReady = 71,
    diskMediaError = 72,
    pathFileAccessError = 75,
    pathNotFound = 76,
};

// What a failure code does not tell a user of the command line, where the
// host's cause has a message of its own.
enum class FailureCause : std::uint8_t {
    unstated,
    listingChanged,   // the file read changed while it was read
    tooManyOpenFiles, // no descriptor left for the process or the system
};

// What raiseFailure throws. It is caught once, at the top of the program.
struct Failure {
    ErrorCode code;
    FailureCause cause = FailureCause::unstated;
};

// Abandon the current operation and everything that called it.
[[noreturn]] void raiseFailure(ErrorCode code, FailureCause cause = FailureCause::unstated);
