#pragma once
// Colours are kept as 24-bit values in blue-green-red order (red in the low
// byte).

#include <QColor>
#include <cstdint>

inline QColor colourFromBgr(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
