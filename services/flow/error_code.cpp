#include "services/flow/error_code.h"

void raiseFailure(ErrorCode code, FailureCause cause)
{
    throw Failure{code, cause};
}
