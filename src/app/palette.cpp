// SPDX-License-Identifier: MIT
#include "app/palette.h"

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double Luminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette& p) {
  return Luminance(p.color(QPalette::Base)) < Luminance(p.color(QPalette::Text));
}

QColor ReadableOn(const QColor& text, const QColor& back, double ratio) {
  float h, s, l, a;
  text.toHsl().getHslF(&h, &s, &l, &a);
  // Lighter on a dark background, darker on a light one.
  const float toward = Luminance(back) < 0.18 ? 1.0f : 0.0f;
  QColor c = text;
  for (int step = 0; step < 50 && Contrast(c, back) < ratio; ++step) {
    l += (toward - l) * 0.1f + (toward > l ? 0.005f : -0.005f);
    l = std::clamp(l, 0.0f, 1.0f);
    c = QColor::fromHslF(h, s, l, a);
  }
  return c;
}

QColor OnPalette(const QColor& light, const QPalette& p) {
  if (!IsDarkPalette(p)) return light;
  float h, s, l, a;
  light.toHsl().getHslF(&h, &s, &l, &a);
  const float base = static_cast<float>(p.color(QPalette::Base).lightnessF());
  const float text = static_cast<float>(p.color(QPalette::Text).lightnessF());
  // White (a light list's base) becomes the base, black its text, a shade in between as far
  // from the base as it was from white.
  return QColor::fromHslF(h, s, std::clamp(text + l * (base - text), 0.0f, 1.0f), a);
}

ShownColours RowOnPalette(const QColor& text, const QColor& background, const QPalette& p) {
  if (!IsDarkPalette(p)) return {text, background};
  // A dark shade as vivid as the light one would glare beside the dark chrome.
  QColor back = OnPalette(background, p).toHsl();
  back = QColor::fromHslF(back.hslHueF(), back.hslSaturationF() * 0.6f, back.lightnessF(), back.alphaF());
  return {ReadableOn(OnPalette(text, p), back), back};
}

}  // namespace brivo
