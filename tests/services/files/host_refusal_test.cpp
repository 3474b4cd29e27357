#include "services/files/host_refusal.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

// The refusals a test cannot bring about on an ordinary file system; the
// others are produced through the text files themselves.
TEST(HostRefusal, DeviceMediumAndNameLengthRefusalsGiveTheirOwnCodes)
{
    struct Case {
        int errorNumber;
        FileRequest request;
        ErrorCode code;
    };
    for (Case c : {
             Case{EIO, FileRequest::openForReading, ErrorCode::deviceIoError},
             Case{EIO, FileRequest::write, ErrorCode::deviceFault},
             Case{EIO, FileRequest::remove, ErrorCode::deviceIoError},
             Case{ENOMEDIUM, FileRequest::openForReading, ErrorCode::diskNotReady},
             Case{EMEDIUMTYPE, FileRequest::read, ErrorCode::diskMediaError},
             Case{ENXIO, FileRequest::openForWriting, ErrorCode::deviceUnavailable},
             Case{EROFS, FileRequest::openForWriting, ErrorCode::permissionDenied},
             Case{EROFS, FileRequest::create, ErrorCode::permissionDenied},
             Case{EROFS, FileRequest::remove, ErrorCode::permissionDenied},
             Case{ENAMETOOLONG, FileRequest::openForReading, ErrorCode::badFileName},
             Case{ENAMETOOLONG, FileRequest::create, ErrorCode::badFileName},
             Case{ENOSPC, FileRequest::create, ErrorCode::tooManyFiles},
             Case{EDQUOT, FileRequest::write, ErrorCode::diskFull},
             Case{ENFILE, FileRequest::openForReading, ErrorCode::fileNotFound},
             Case{ELOOP, FileRequest::openForReading, ErrorCode::fileNotFound},
             Case{ELOOP, FileRequest::openForWriting, ErrorCode::tooManyFiles},
             Case{EINVAL, FileRequest::read, ErrorCode::pathFileAccessError},
             Case{EINVAL, FileRequest::remove, ErrorCode::fileNotFound},
         })
        EXPECT_EQ(failureCodeOf(c.request, refusalOf(c.errorNumber, "/")), c.code)
            << c.errorNumber << " " << static_cast<int>(c.request);
}

TEST(HostRefusal, ARefusalSaysWhyAndOfWhichFile)
{
    struct Case {
        int errorNumber;
        FileRequest request;
        FailureReason reason;
        std::string detail;
    };
    for (const Case& c : {
             Case{ENOENT, FileRequest::openForReading, FailureReason::noSuchFile, ""},
             Case{EACCES, FileRequest::openForReading, FailureReason::permissionDenied, ""},
             Case{EACCES, FileRequest::create, FailureReason::folderNotWritable, ""},
             Case{EROFS, FileRequest::create, FailureReason::readOnlyFileSystem, ""},
             Case{EWOULDBLOCK, FileRequest::openForWriting, FailureReason::heldElsewhere, ""},
             Case{EMFILE, FileRequest::openForWriting, FailureReason::tooManyOpenFiles, ""},
             Case{ENFILE, FileRequest::create, FailureReason::tooManyOpenFiles, ""},
             Case{ENOSPC, FileRequest::write, FailureReason::noSpace, ""},
             Case{ENXIO, FileRequest::openForReading, FailureReason::noDevice, ""},
             Case{EINVAL, FileRequest::read, FailureReason::hostError, "Invalid argument"},
         }) {
        try {
            raiseRefusal(c.request, c.errorNumber, "./FILES.TMP");
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code, failureCodeOf(c.request, refusalOf(c.errorNumber, "/"))) << c.errorNumber;
            EXPECT_EQ(failure.reason, c.reason) << c.errorNumber;
            EXPECT_EQ(failure.file, "FILES.TMP") << c.errorNumber;
            EXPECT_EQ(failure.detail, c.detail) << c.errorNumber;
        }
    }
}

} // namespace
