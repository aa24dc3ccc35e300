/*
 * Settles one whole-number scale and converts lengths and positions with it. The request and the
 * factor in use are separate: after a request of 0, the backend passes TavnDesktopScale's result
 * to TavnNoteScale before it sizes the window.
 */
#include "window/tavn_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "window/tavn.h"

namespace {

int g_requested = 1;
int g_scale = 1;

// A whole number in 1..kTavnMaxScale written alone, else 0.
int WholeFactor(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Unread trailing text rejects "1.5" instead of taking it as 1.
    if (*end != '\0' || n < 1 || n > kTavnMaxScale) return 0;
    return static_cast<int>(n);
}

// A positive number (Xft.dpi may carry a fraction; read alike in every
// locale), blanks around it, else 0.
double Dpi(const char* text) {
    if (text == nullptr) return 0;
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t') ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    double dpi = 0;
    const auto [stop, failed] = std::from_chars(begin, end, dpi);
    if (failed != std::errc() || stop != end || !std::isfinite(dpi) || dpi <= 0) return 0;
    return dpi;
}

}  // namespace

int TavnScaleForDpi(double dpi) {
    if (!std::isfinite(dpi) || dpi < 96.0) return 1;
    return std::clamp(static_cast<int>(dpi / 96.0), 1, kTavnMaxScale);
}

int TavnDesktopScale(const char* gdkScale, const char* xftDpi, double displayDpi) {
    if (const int factor = WholeFactor(gdkScale); factor > 0) return factor;
    // A readable DPI ends the search even when it yields 1: "120" never reaches displayDpi.
    if (const double dpi = Dpi(xftDpi); dpi > 0) return TavnScaleForDpi(dpi);
    return TavnScaleForDpi(displayDpi);
}

void TavnUseScale(int factor) {
    g_requested = std::clamp(factor, 0, kTavnMaxScale);
    // A request of 0 leaves the old factor in force until TavnNoteScale.
    if (g_requested > 0) g_scale = g_requested;
}

int TavnRequestedScale() {
    return g_requested;
}

void TavnNoteScale(int factor) {
    // The lower bound of 1 keeps TavnToPanelPixels from dividing by zero.
    g_scale = std::clamp(factor, 1, kTavnMaxScale);
}

int TavnScale() {
    return g_scale;
}

int TavnToPanelPixels(int windowPixels) {
    const int q = windowPixels / g_scale;
    // Division truncates toward zero: at scale 2, -3 gives -1, and -2 > -3 corrects it to -2.
    return q * g_scale > windowPixels ? q - 1 : q;
}

int TavnToWindowPixels(int panelPixels) {
    return panelPixels * g_scale;
}
