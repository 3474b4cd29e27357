#pragma once

#include <optional>

#include "services/flow/error_code.h"

// The code an action fails with, or nothing when it succeeds.
template <typename Action>
std::optional<ErrorCode> failureOf(Action&& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        return failure.code;
    }
    return std::nullopt;
}
