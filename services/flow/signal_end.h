#pragma once

// End the process by the signal itself, after the program's own clean-up:
// its default action restored and the signal raised, so that the caller sees
// it ended by that signal (a shell loop stops at Ctrl-C, as it does for any
// program that has no handler). Never returns.
[[noreturn]] void endBySignal(int signal);
