#include "ReadableColour.h"

#include <cmath>

namespace {
double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Whether the palette's own colours are taken as they are: a light window of the desktop's.
bool AsDesigned() {
    return ThemeKeepsDesignedColours() && !IsDark(GetSysColor(SysColor::Window));
}
} // namespace

double RelativeLuminance(QColor colour) {
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) +
           0.0722 * Linear(colour.blue());
}

double ContrastRatio(QColor a, QColor b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

bool IsDark(QColor colour) {
    return ContrastRatio(colour, Qt::white) > ContrastRatio(colour, Qt::black);
}

QColor Separated(QColor colour, QColor other, double ratio) {
    if (ContrastRatio(colour, other) >= ratio)
        return colour;
    // Luminance grows with lightness at a fixed hue and saturation: the nearest lightness that
    // stands out is found by halving, on the 8-bit colours that are drawn.
    const QColor hsl = colour.toHsl();
    const auto at = [&](int lightness) {
        return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
    };
    const bool up = IsDark(other);
    int near = hsl.lightness(); // does not stand out
    int far = up ? 255 : 0;     // white or black: stands out from any colour they suit
    while (std::abs(far - near) > 1) {
        const int middle = (near + far) / 2;
        (ContrastRatio(at(middle), other) >= ratio ? far : near) = middle;
    }
    return at(far);
}

QColor OnSurface(QColor designed, QColor surface) {
    return IsDark(surface) || !ThemeKeepsDesignedColours() ? Separated(designed, surface)
                                                           : designed;
}

QColor GetReadableSysColor(SysColor which) {
    const QColor colour = GetSysColor(which);
    if (AsDesigned())
        return colour;
    switch (which) {
    case SysColor::WindowText: return Separated(colour, GetSysColor(SysColor::Window));
    case SysColor::Highlight: return Separated(colour, GetSysColor(SysColor::HighlightText));
    default: return colour;
    }
}

QColor DefaultTextColour() {
    return AsDesigned() ? QColor(Qt::black) : GetReadableSysColor(SysColor::WindowText);
}

QColor DefaultBkColour() {
    return AsDesigned() ? QColor(Qt::white) : GetSysColor(SysColor::Window);
}
