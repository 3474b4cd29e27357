#include "services/error_code.h"

namespace {
ErrorCode lastCode = ErrorCode{0};
}

void raiseFailure(ErrorCode code)
{
    lastCode = code;
    throw Failure{code};
}

ErrorCode lastFailureCode()
{
    return lastCode;
}
