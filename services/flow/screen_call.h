#pragma once

#include <functional>

// A call back into the screens that the main cycle hands to a step which must
// not know them: the shutdown screen, called on ESC, which never returns.
using ScreenCall = std::function<void()>;
