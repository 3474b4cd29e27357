#pragma once

#include <cstdint>
#include <string_view>

#include "services/flow/error_code.h"

// The kinds of request the text files make of the host's file system. The
// same refusal means a different failure code for each of them.
enum class FileRequest : std::uint8_t {
    openForReading,
    openForWriting, // an existing file, or the lock and truncation after any open for writing
    create,
    read,
    write, // also the transfer and the close of a file opened for writing
    remove,
};

// Why the host refused a request.
enum class Refusal : std::uint8_t {
    missingFile,
    missingDirectory,
    notADirectory,
    isADirectory,
    accessDenied,
    sharingConflict,
    readOnlyMedium,
    noSpace,
    ioError,
    noMedium,
    unknownMedium,
    noDevice,
    noFreeHandle,
    nameTooLong,
    changedWhileRead, // found by the program: another program wrote the file as it was read
    other,
};

// The refusal behind the host's error number. A missing entry counts as a
// missing directory unless the directory that should hold it exists.
Refusal refusalOf(int errorNumber, std::string_view hostPath);

// The failure code the program reports for a refusal of the request.
ErrorCode failureCodeOf(FileRequest request, Refusal refusal);

// Raise the failure code of the host's refusal of the request about the file
// at the path, with the reason a message gives for it.
[[noreturn]] void raiseRefusal(FileRequest request, int errorNumber, std::string_view hostPath = {});

// Raise the failure code of a refusal found without the host's word.
[[noreturn]] void raiseRefusal(FileRequest request, Refusal refusal, std::string_view hostPath = {});

// The same, for a reason more precise than the refusal's own.
[[noreturn]] void raiseRefusal(FileRequest request, Refusal refusal, std::string_view hostPath, FailureReason reason);
