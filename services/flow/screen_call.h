#pragma once

#include <functional>

// What a step calls back into the screens with, such as the shutdown screen
// on ESC, which never returns; the main cycle ties them together.
using ScreenCall = std::function<void()>;
