#pragma once
// Letter heights are given in pixels, which a design file cannot hold: the
// windows set them in code, through this one helper.

#include <QFont>
#include <QStringList>

// `font` with letters `pixels` high. When `faces` is given, those faces are
// tried in order, and a sans-serif face stands in where none of them is
// installed.
inline QFont withPixelSize(QFont font, int pixels, const QStringList &faces = {})
{
    font.setPixelSize(pixels);
    if (!faces.isEmpty()) {
        font.setFamilies(faces);
        font.setStyleHint(QFont::SansSerif);
    }
    return font;
}
