#pragma once

// Colour science for judging the board's colours as people see them: xterm's
// default palette, sRGB to linear light, simulated colour-vision deficiency
// (Machado, Oliveira and Fernandes 2009, severity 1.0, applied to linear
// RGB), WCAG 2.1 relative luminance and contrast ratio, and the CIELAB
// distance between two colours.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace maze::testing {

// A colour in linear light, each channel from 0 to 1.
struct LinearRgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

enum class Vision { normal, protanopia, deuteranopia, tritanopia };
inline constexpr std::array<Vision, 4> visions{Vision::normal, Vision::protanopia, Vision::deuteranopia,
                                               Vision::tritanopia};

inline const char* vision_name(Vision vision) {
    switch (vision) {
        case Vision::normal:
            return "normal";
        case Vision::protanopia:
            return "protanopia";
        case Vision::deuteranopia:
            return "deuteranopia";
        case Vision::tritanopia:
            return "tritanopia";
    }
    return "?";
}

// xterm's default colours for palette indices 0-15: the basic eight, then
// the bright ones.
inline constexpr std::array<std::uint32_t, 16> xterm_palette{
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};

// One sRGB channel (0 to 1) in linear light.
inline double srgb_to_linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// An sRGB colour written 0xRRGGBB, in linear light.
inline LinearRgb linear_rgb(std::uint32_t rgb) {
    const auto channel = [rgb](int shift) {
        return srgb_to_linear(static_cast<double>((rgb >> shift) & 0xFF) / 255.0);
    };
    return {channel(16), channel(8), channel(0)};
}

// The colour as someone with this vision sees it, clamped to the gamut.
inline LinearRgb simulate(LinearRgb colour, Vision vision) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    static constexpr Matrix protanopia{
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    static constexpr Matrix deuteranopia{
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    static constexpr Matrix tritanopia{
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    const Matrix* matrix = nullptr;
    switch (vision) {
        case Vision::normal:
            return colour;
        case Vision::protanopia:
            matrix = &protanopia;
            break;
        case Vision::deuteranopia:
            matrix = &deuteranopia;
            break;
        case Vision::tritanopia:
            matrix = &tritanopia;
            break;
    }
    const auto row = [&](std::size_t i) {
        const auto& m = (*matrix)[i];
        return std::clamp(m[0] * colour.r + m[1] * colour.g + m[2] * colour.b, 0.0, 1.0);
    };
    return {row(0), row(1), row(2)};
}

inline double relative_luminance(LinearRgb colour) {
    return 0.2126 * colour.r + 0.7152 * colour.g + 0.0722 * colour.b;
}

// WCAG 2.1: (L1 + 0.05) / (L2 + 0.05), the lighter over the darker; 1 to 21.
inline double contrast_ratio(LinearRgb one, LinearRgb other) {
    const double a = relative_luminance(one) + 0.05;
    const double b = relative_luminance(other) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

// CIELAB under D65, from linear sRGB.
inline Lab cielab(LinearRgb colour) {
    const double x = 0.4124564 * colour.r + 0.3575761 * colour.g + 0.1804375 * colour.b;
    const double y = 0.2126729 * colour.r + 0.7151522 * colour.g + 0.0721750 * colour.b;
    const double z = 0.0193339 * colour.r + 0.1191920 * colour.g + 0.9503041 * colour.b;
    const auto f = [](double t) {
        constexpr double epsilon = 216.0 / 24389.0;
        constexpr double kappa = 24389.0 / 27.0;
        return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
    };
    const double fx = f(x / 0.95047);
    const double fy = f(y);
    const double fz = f(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// CIE76 colour difference: the distance in CIELAB. About 2 is just noticeable.
inline double delta_e(LinearRgb one, LinearRgb other) {
    const Lab p = cielab(one);
    const Lab q = cielab(other);
    return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

}  // namespace maze::testing
