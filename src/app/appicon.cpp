// SPDX-License-Identifier: MIT
#include "app/appicon.h"

#include <QIconEngine>
#include <QPainter>

#include <iterator>

namespace brivo {

namespace {

// Drawn sizes from packaging/brivo.svg: a PNG needs no SVG plugin, and small sizes stay sharp.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The program's icon, each drawn size read when it is first drawn or measured: an icon
// given all its files at once decodes them all at start-up, the largest too, which no one
// may ever ask for.
class AppIconEngine : public QIconEngine {
 public:
  QIconEngine* clone() const override { return new AppIconEngine(*this); }
  bool isNull() override { return false; }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off)
      for (int size : kIconSizes) sizes.append(QSize(size, size));
    return sizes;
  }
  // As an icon holding every size would: the drawn size picked is the smallest that covers
  // the one asked, else the largest, so only that one needs to be read.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Loaded(size).actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Loaded(size).pixmap(size, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    Loaded((QSizeF(rect.size()) * scale).toSize()).paint(painter, rect, Qt::AlignCenter, mode, state);
  }

 private:
  const QIcon& Loaded(const QSize& size) {
    std::size_t pick = std::size(kIconSizes) - 1;
    for (std::size_t i = 0; i < std::size(kIconSizes); ++i)
      if (kIconSizes[i] * kIconSizes[i] >= size.width() * size.height()) {
        pick = i;
        break;
      }
    if (!(read_ & (1u << pick))) {
      read_ |= 1u << pick;
      const int drawn = kIconSizes[pick];
      drawn_.addFile(QStringLiteral(":/icons/brivo-%1.png").arg(drawn), QSize(drawn, drawn));
    }
    return drawn_;
  }
  QIcon drawn_;        // the sizes read so far
  unsigned read_ = 0;  // which of kIconSizes drawn_ holds
};

}  // namespace

QIcon AppIcon() { return QIcon(new AppIconEngine); }

}  // namespace brivo
