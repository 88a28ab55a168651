/*
 * Turns numbers into cell text and takes such text apart again for drawing. The signed formatters
 * put first a character that compares the value with a reference; DecodeCellSign splits it off and
 * SignColorId maps it to a colour. Values that cannot be shown become a placeholder that begins
 * with a space, so it passes through the same decoding. Where no size is passed, the output buffer
 * must hold VALUE_TEXT_SIZE bytes.
 */
#include "framework/ValueText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const g_EmptyValueText = " －";

namespace {

// More places than any price or amount has; keeps every text inside VALUE_TEXT_SIZE.
constexpr int kMaxPlaces = 20;
constexpr double kMaxDoubleText = 3.4028234663852884e25;

int ClampPlaces(int n) { return n > kMaxPlaces ? kMaxPlaces : n; }

char SignAgainst(double value, double reference) {
    if (value > reference) return '+';
    if (value < reference) return '-';
    return ' ';
}

// A quotient by the decimals rule. The integer forms divide as integers, truncating.
void WriteQuotient(int64_t value, int32_t divisor, int16_t decimals, char* out, size_t size) {
    // Negative decimals mean a zero-padded width: 1234 by 100 gives 0012 with -4, 12 with 0 and
    // 12.34 with 2.
    if (decimals < 0) {
        std::snprintf(out, size, "%0*lld", ClampPlaces(-decimals), (long long)(value / divisor));
    } else if (decimals == 0) {
        std::snprintf(out, size, "%lld", (long long)(value / divisor));
    } else {
        std::snprintf(out, size, "%.*f", ClampPlaces(decimals), (double)value / divisor);
    }
}

bool DoubleIsShown(double value) {
    const double a = std::fabs(value);
    // NaN fails the range comparisons and so counts as not shown.
    return value != 0 && a >= 1e-7 && a <= kMaxDoubleText;
}

// The value truncated to an integer, or with places.
void WriteDouble(double value, int16_t decimals, char* out, size_t size) {
    if (decimals > 0) {
        std::snprintf(out, size, "%.*f", ClampPlaces(decimals), value);
    } else if (std::fabs(value) < 9.0e18) {
        // Below this bound the value fits a 64-bit integer; converting a larger one would be
        // undefined, so it is truncated as a double.
        std::snprintf(out, size, "%lld", (long long)value);
    } else {
        std::snprintf(out, size, "%.0f", std::trunc(value));
    }
}

// The first sign compares with the reference, the optional second is the value's own, and the
// digits are the magnitude: 150 against 200, by 100 with 2 places, gives -+1.50.
void SignedRatio(int32_t value, int32_t reference, int32_t divisor, int16_t decimals, bool twoSigns,
                 char* out) {
    if (value == 0 || divisor <= 0) {
        std::strcpy(out, g_EmptyValueText);
        return;
    }
    int n = 0;
    out[n++] = SignAgainst(value, reference);
    if (twoSigns) out[n++] = value > 0 ? '+' : '-';
    // Widened before taking the magnitude, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    WriteQuotient(std::llabs((int64_t)value), divisor, decimals, out + n, VALUE_TEXT_SIZE - n);
}

void SignedDouble(double value, double reference, int16_t decimals, bool magnitude, char* out) {
    if (!DoubleIsShown(value)) {
        std::strcpy(out, g_EmptyValueText);
        return;
    }
    out[0] = SignAgainst(value, reference);
    // Negative decimals count as 0 here, with no padding. Taking the magnitude drops the value's
    // own minus: -3.5 against 0 gives -3.5 instead of --3.5.
    WriteDouble(magnitude ? std::fabs(value) : value, decimals < 0 ? 0 : decimals, out + 1,
                VALUE_TEXT_SIZE - 1);
}

}  // namespace

void FormatSignedRatioText(int32_t value, int32_t reference, int32_t divisor, int16_t decimals, char* out) {
    SignedRatio(value, reference, divisor, decimals, false, out);
}

void FormatTwoSignRatioText(int32_t value, int32_t reference, int32_t divisor, int16_t decimals, char* out) {
    SignedRatio(value, reference, divisor, decimals, true, out);
}

void FormatRatioText(int32_t value, int32_t divisor, int16_t decimals, char* out) {
    if (value == 0 || divisor <= 0) {
        std::strcpy(out, g_EmptyValueText);
        return;
    }
    // No comparison sign goes in front, and a negative value keeps its minus.
    WriteQuotient(value, divisor, decimals, out, VALUE_TEXT_SIZE);
}

void FormatDoubleText(double value, int16_t decimals, char* out) {
    if (!DoubleIsShown(value)) {
        std::strcpy(out, g_EmptyValueText);
        return;
    }
    WriteDouble(value, decimals, out, VALUE_TEXT_SIZE);
}

void FormatSignedDoubleText(double value, double reference, int16_t decimals, char* out) {
    SignedDouble(value, reference, decimals, false, out);
}

void FormatSignedAbsDoubleText(double value, double reference, int16_t decimals, char* out) {
    SignedDouble(value, reference, decimals, true, out);
}

void FormatAmountText(double value, int16_t decimals, char* out, BYTE alternative) {
    if (decimals < 0 || !DoubleIsShown(value)) {
        std::strcpy(out, alternative ? "0" : g_EmptyValueText);
        return;
    }
    const char* suffix = "";
    // 250000000 with 0 decimals becomes 2.500Y, since a scaled amount gets three places when none
    // were asked for. Exactly 1e8 is still written in full.
    if (value > 1e8) {
        value *= 1e-8;
        if (decimals == 0) decimals = 3;
        suffix = "Y";
    }
    std::snprintf(out, VALUE_TEXT_SIZE, "%.*f%s", ClampPlaces(decimals), value, suffix);
}

// Fractions are cut towards zero, and NaN or infinity is written as 0.
void FormatWholeText(double value, char* out, size_t size) {
    // + 0.0 writes a negative zero as 0.
    std::snprintf(out, size, "%.0f", std::isfinite(value) ? std::trunc(value) + 0.0 : 0.0);
}

CellSign DecodeCellSign(const char* text) {
    CellSign sign { 0, 0, text };
    if (!text || !*text) return sign;
    const BYTE first = (BYTE)text[0];
    // The marks share the byte with the sign. They are split off only if a real sign remains;
    // otherwise the byte is kept whole and no mark is reported.
    const char bare = (char)(first & ~SIGN_MARK_MASK);
    sign.chSign = (char)first;
    if ((first & SIGN_MARK_MASK) && (bare == '+' || bare == '-' || bare == ' ')) {
        sign.chSign = bare;
        sign.nMark = first & SIGN_MARK_MASK;
    }
    // The first character is dropped even when it is not a sign, so the text passed in must carry
    // one.
    sign.pszText = text + 1;
    return sign;
}

// Anything but a space or a minus gets 16, including the 0 decoded from an empty text.
int SignColorId(char chSign) {
    if (chSign == ' ') return 17;
    if (chSign == '-') return 18;
    return 16;
}

void FormatAxisLabel(double value, int decimals, bool bSigned, char* out, size_t size) {
    const int places = decimals < 0 ? 0 : ClampPlaces(decimals);
    // Sums of row steps land a hair off zero; printed, they would show a minus.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -places)) value = 0.0;
    // With 2 places the limit above is 0.005, so -0.004 prints as 0.00, or as +0.00 when signed.
    std::snprintf(out, size, bSigned ? "%+.*f" : "%.*f", places, value);
}
