#pragma once

#include <functional>

// What a conversion step calls back into the screens with: the progress
// panel before every line read, the shutdown screen on ESC. Neither knows the
// other; the main cycle ties them together. A shutdown call never returns.
using ScreenCall = std::function<void()>;
