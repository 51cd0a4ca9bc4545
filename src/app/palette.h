// SPDX-License-Identifier: MIT
// The list's and the chart's colours on the desktop's palette: the stored colours as they
// are on a light one, their counterparts (same hue, readable) on a dark one.
#pragma once

#include <QColor>
#include <QPalette>

namespace brivo {

// WCAG's relative luminance, and the contrast ratio of two colours (1 to 21).
double Luminance(const QColor& c);
double Contrast(const QColor& a, const QColor& b);

// True iff the palette shows light text on a dark base.
bool IsDarkPalette(const QPalette& p);

// The same colour moved lighter or darker, away from back, until it reaches `ratio` against
// it (or can go no further).
QColor ReadableOn(const QColor& text, const QColor& back, double ratio = 4.5);

// How a colour chosen for a light list shows on palette p: itself on a light palette; on a
// dark one the same hue, as far from p's base as it was from white (so toward p's text).
QColor OnPalette(const QColor& light, const QPalette& p);

// A row's text and background on palette p: OnPalette of both, the text then made readable
// on the background (4.5:1) on a dark palette. A light palette gets them unchanged.
struct ShownColours {
  QColor text, background;
};
ShownColours RowOnPalette(const QColor& text, const QColor& background, const QPalette& p);

}  // namespace brivo
