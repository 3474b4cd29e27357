#pragma once

// The numbers of the 16-colour text palette; 8 to 15 are the bright forms of
// 0 to 7. Backgrounds take 0 to 7; 16 added to a foreground makes it blink.
enum Colour : int {
    black = 0,
    blue = 1,
    green = 2,
    cyan = 3,
    red = 4,
    magenta = 5,
    brown = 6,
    lightGrey = 7,
    darkGrey = 8,
    lightBlue = 9,
    lightGreen = 10,
    lightCyan = 11,
    lightRed = 12,
    lightMagenta = 13,
    yellow = 14,
    white = 15,
};
