#pragma once

#include <cstdint>

// Why an operation failed, beyond its code: what a message in words says
// about the file concerned. The error report shows the code's own message
// whatever the reason; the command line says the reason.
enum class FailureReason : std::uint8_t {
    unstated, // the code's own message says it all
    // The host's refusals.
    noSuchFile,
    noSuchFolder,
    notAFolder,        // a directory of the path is a file
    isAFolder,         // the name stands for a directory
    permissionDenied,
    folderNotWritable, // a file cannot be created in its directory
    readOnlyFileSystem,
    heldElsewhere,     // another program holds a lock on it
    listingChanged,    // another program wrote the listing as it was read
    otherUsersFile,    // a scratch file's name holds another user's file, which this user may not remove
    noSpace,
    ioError,
    noMedium,
    unknownMedium,
    noDevice,
    notRegularFile,    // a device, a FIFO or a socket
    linkNotWritten,    // a symbolic or hard link, never written through
    tooManyOpenFiles,
    nameTooLong,
    noHiddenName,      // every hidden name for the file replacing it is taken
    hostError,         // the host's own words stand in the failure's detail
    // Names the program refuses before the host sees them.
    noDrive,           // the detail is the drive letter
    forbiddenCharacter, // the detail is the character
    misplacedDot,
    aboveRoot,
    pathTooLong,
    wildcard,
    caseAmbiguous,     // the detail lists the names that match but for case
    noWorkingFolder,
    // A listing the conversion refuses.
    noExtension,
    listingIsConverted, // the listing's extension is the converted listing's
    convertedNameIsLink, // the converted listing's name (the detail) is a link to the listing
    listingIsIntermediate,
    lineTooLong,
};
