#include "services/flow/error_code.h"

#include <utility>

void raiseFailure(ErrorCode code)
{
    throw Failure{code, FailureReason::unstated, {}, {}};
}

void raiseFailure(ErrorCode code, FailureReason reason, std::string file, std::string detail)
{
    throw Failure{code, reason, std::move(file), std::move(detail)};
}
