#include "services/flow/error_code.h"

void raiseFailure(ErrorCode code)
{
    throw Failure{code};
}
