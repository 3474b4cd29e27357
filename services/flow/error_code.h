#pragma once

#include <cstdint>
#include <string>

#include "services/flow/failure_reason.h"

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

// What raiseFailure throws. It is caught once, at the top of the program.
struct Failure {
    ErrorCode code;
    FailureReason reason = FailureReason::unstated;
    std::string file;   // the file concerned as the host spells it, when known
    std::string detail; // what the reason names (see FailureReason)
};

// Abandon the current operation and everything that called it.
[[noreturn]] void raiseFailure(ErrorCode code);

// The same, saying why and about which file.
[[noreturn]] void raiseFailure(ErrorCode code, FailureReason reason, std::string file = {}, std::string detail = {});
