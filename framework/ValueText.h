#pragma once
// Cell texts of tables, charts and panels from scaled integer prices and doubles. A cell text
// begins with a sign character that picks its colour and is stripped when drawn; a missing
// value is " －". Every out buffer holds at least VALUE_TEXT_SIZE bytes.
#include "platform/core/Types.h"

enum { VALUE_TEXT_SIZE = 64 };

// The text of a missing value: a blank and the full-width minus.
extern const char* const g_EmptyValueText;

// Sign character (+ above the reference, blank equal, - below) and |value| / divisor. decimals
// below 0: a zero-padded integer of -decimals digits; 0: an integer; above 0: that many places.
void FormatSignedRatioText(int32_t value, int32_t reference, int32_t divisor, int16_t decimals, char* out);
// The same with a second character for the value's own sign (+ positive, - negative).
void FormatTwoSignRatioText(int32_t value, int32_t reference, int32_t divisor, int16_t decimals, char* out);
// value / divisor with its own sign and no sign character in front.
void FormatRatioText(int32_t value, int32_t divisor, int16_t decimals, char* out);
// Empty for 0, for magnitudes below 1e-7 or above 3.4028234663852884e25.
void FormatDoubleText(double value, int16_t decimals, char* out);
// A sign character against the reference, then the value with its own minus.
void FormatSignedDoubleText(double value, double reference, int16_t decimals, char* out);
// A sign character against the reference, then the magnitude.
void FormatSignedAbsDoubleText(double value, double reference, int16_t decimals, char* out);

// An amount with its decimals and no sign character; above 1e8 in units of 1e8 followed by "Y"
// (3 decimals when none were asked). The placeholder (" －", or "0" with `alternative`) for 0,
// negative decimals and magnitudes below 1e-7 or above 3.4028234663852884e25.
void FormatAmountText(double value, int16_t decimals, char* out, BYTE alternative);

// The whole part of a value (truncated toward zero) in decimal, at any size (309 digits at most);
// "0" for one that is not a number. Cut to the buffer of `size` bytes.
void FormatWholeText(double value, char* out, size_t size);

// An axis label: the value with `decimals` places (0 to 20), "%+" style with bSigned. A value
// that rounds to zero at those places is written as zero, never "-0.00".
void FormatAxisLabel(double value, int decimals, bool bSigned, char* out, size_t size);

// Arrow marks that ride on the sign character.
enum : BYTE {
    SIGN_MARK_UP = 0x80,
    SIGN_MARK_DOWN = 0x40,
    SIGN_MARK_NONE = 0xC0,  // marked, but no arrow
    SIGN_MARK_MASK = 0xC0,
};

// The sign character of a cell text, decoded at the first byte only: the mark bits would turn
// a sign into a GBK lead byte, so what follows is read as text from the second byte on.
struct CellSign {
    char chSign;          // '+', '-', ' ' with the mark bits cleared, else the first byte
    BYTE nMark;           // SIGN_MARK_UP, SIGN_MARK_DOWN, SIGN_MARK_NONE, or 0 when unmarked
    const char* pszText;  // the visible text after the sign (the text itself when empty)
};
CellSign DecodeCellSign(const char* text);

// Colour id of a sign: 16 rise ('+' and anything but blank and '-'), 17 flat (blank), 18 fall.
int SignColorId(char chSign);
