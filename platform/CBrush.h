// A solid brush: the colour a device context fills with.
#pragma once

#include <QColor>

#include "SysColor.h"

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(QColor colour) : colour(colour) {}
    static CBrush FromSysColor(SysColor which) { return CBrush(GetSysColor(which)); }

    QColor GetColor() const { return colour; }

private:
    QColor colour = Qt::white;
};
