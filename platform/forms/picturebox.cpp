/*
 * Drawing goes into an off-screen image, which paintEvent copies to the widget before it draws the
 * line shapes on top. Drawing methods first call ensureImage so that the image matches the widget,
 * then turn the caller's units into pixels with toPx and ask for a repaint. Pixels already drawn
 * keep their place when the scale changes, while line shapes are converted anew at each paint.
 */
#include "platform/forms/picturebox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <numbers>

#include "platform/forms/error.h"
#include "platform/forms/qtcolor.h"

namespace forms {

// A shape that addLine did not make has no owner, so the change is only stored.
void LineShape::setVisible(bool v) {
  visible_ = v;
  if (owner_) owner_->update();
}
void LineShape::setEnds(double ax1, double ay1, double ax2, double ay2) {
  x1 = ax1;
  y1 = ay1;
  x2 = ax2;
  y2 = ay2;
  if (owner_) owner_->update();
}

PictureBox::PictureBox(QWidget* parent) : Control<QWidget>(parent) {
  // Qt does not erase the background before a paint, so paintEvent must cover the whole widget, as
  // the image of equal size does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}
PictureBox::~PictureBox() = default;

// Keeps the image at the widget's size, at least 1 x 1 so that a painter can open on it. The old
// picture is copied unscaled to the top left: shrinking from 200 to 150 pixels wide and growing
// back leaves the right 50 columns in the back colour.
void PictureBox::ensureImage() {
  const QSize want = size().expandedTo(QSize(1, 1));
  if (image_.size() == want) return;
  QImage next(want, QImage::Format_RGB32);
  next.fill(toQColor(back_));
  if (!image_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
}

void PictureBox::setScaleMode(ScaleMode m) {
  mode_ = m;
  // An empty horizontal span would make toPx divide by zero, so one unit per pixel at the present
  // size replaces it.
  if (m == User && sx2_ == sx1_) scale(0, 0, width(), height());
}
// The ends may run backwards: scale(0, 100, 200, 0) makes y grow upwards. Units per pixel are then
// negative, which is why text sizes and radii take the absolute value.
void PictureBox::scale(double x1, double y1, double x2, double y2) {
  sx1_ = x1;
  sy1_ = y1;
  sx2_ = x2;
  sy2_ = y2;
  mode_ = User;
}
// A user span of 50 over 200 pixels gives 0.25 units per pixel; a width or height of zero counts
// as one pixel.
double PictureBox::unitsPerPixel(double userSpan, int pixels) const {
  switch (mode_) {
    case Twips:
      return kTwipsPerPixel;
    case Points:
      return 0.75;
    case Pixels:
      return 1;
    case User:
      return userSpan / std::max(1, pixels);
  }
  return 1;
}
double PictureBox::unitsPerPixelX() const { return unitsPerPixel(sx2_ - sx1_, width()); }
double PictureBox::unitsPerPixelY() const { return unitsPerPixel(sy2_ - sy1_, height()); }
double PictureBox::scaleWidth() const { return mode_ == User ? sx2_ - sx1_ : width() * unitsPerPixelX(); }
double PictureBox::scaleHeight() const { return mode_ == User ? sy2_ - sy1_ : height() * unitsPerPixelY(); }

// With x running from 10 to 60 over 200 pixels, x = 35 lands at (35 - 10) / 0.25 = pixel 100.
// unitsOf is the inverse, so the two must change together.
QPointF PictureBox::toPx(double x, double y) const {
  const double ox = mode_ == User ? sx1_ : 0, oy = mode_ == User ? sy1_ : 0;
  return {(x - ox) / unitsPerPixelX(), (y - oy) / unitsPerPixelY()};
}
QPointF PictureBox::unitsOf(QPointF px) const {
  const double ox = mode_ == User ? sx1_ : 0, oy = mode_ == User ? sy1_ : 0;
  return {px.x() * unitsPerPixelX() + ox, px.y() * unitsPerPixelY() + oy};
}

// The styles table is indexed by DrawStyle and must keep its order. A pen wider than one pixel is
// solid whatever the style.
QPen PictureBox::pen(long color) const {
  QPen p(toQColor(color < 0 ? fore_ : static_cast<Color>(color)));
  p.setWidth(drawWidth_);
  static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                        Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
  p.setStyle(drawWidth_ > 1 ? Qt::SolidLine : styles[style_]);
  return p;
}
QFont PictureBox::font() const {
  QFont f = QWidget::font();
  if (!fontName_.empty()) f.setFamily(QString::fromStdString(fontName_));
  f.setPointSizeF(fontSize_);
  f.setBold(bold_);
  return f;
}

void PictureBox::setBackColor(Color c) {
  back_ = c;
  cls();
}
void PictureBox::cls() {
  ensureImage();
  image_.fill(toQColor(back_));
  // This is the point (0, 0) in units, which under a user scale need not be the top left corner.
  currentX = currentY = 0;
  update();
}
void PictureBox::line(double x1, double y1, double x2, double y2, long color) {
  ensureImage();
  QPainter p(&image_);
  p.setPen(pen(color));
  p.drawLine(toPx(x1, y1), toPx(x2, y2));
  currentX = x2;
  currentY = y2;
  update();
}
void PictureBox::box(double x1, double y1, double x2, double y2, long color, bool filled) {
  ensureImage();
  QPainter p(&image_);
  p.setPen(pen(color));
  if (filled) p.setBrush(pen(color).color());
  // Corners given in either order, or a scale running backwards, would give a negative width or
  // height without normalized().
  p.drawRect(QRectF(toPx(x1, y1), toPx(x2, y2)).normalized());
  currentX = x2;
  currentY = y2;
  update();
}
void PictureBox::pset(double x, double y, long color) {
  ensureImage();
  QPointF q = toPx(x, y);
  // Rounding down keeps -0.5 outside, at pixel -1, where a plain cast would put it on pixel 0.
  int px = static_cast<int>(std::floor(q.x())), py = static_cast<int>(std::floor(q.y()));
  if (image_.valid(px, py)) image_.setPixelColor(px, py, pen(color).color());
  currentX = x;
  currentY = y;
  update();
}
// Reads the image alone, so line shapes drawn over it are not seen.
Color PictureBox::point(double x, double y) const {
  QPointF q = toPx(x, y);
  int px = static_cast<int>(std::floor(q.x())), py = static_cast<int>(std::floor(q.y()));
  if (!image_.valid(px, py)) return 0xFFFFFFFF;
  return fromQColor(image_.pixelColor(px, py));
}
void PictureBox::circle(double x, double y, double radius, long color, double start, double end) {
  ensureImage();
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(pen(color));
  // Both radii use the horizontal scale, so the circle stays round when the two axes differ.
  const double rx = radius / std::abs(unitsPerPixelX()), ry = radius / std::abs(unitsPerPixelX());
  QPointF c = toPx(x, y);
  QRectF r(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
  if (start == 0 && end == 0) {
    p.drawEllipse(r);
  } else {
    double span = end - start;
    // An arc from 3π/2 to π/2 has a span of -π, which becomes π and so passes through 3 o'clock.
    // Qt counts in sixteenths of a degree: π/2 is 1440.
    if (span < 0) span += 2 * std::numbers::pi;
    p.drawArc(r, static_cast<int>(start * 180 / std::numbers::pi * 16),
              static_cast<int>(span * 180 / std::numbers::pi * 16));
  }
  currentX = x;
  currentY = y;
  update();
}
void PictureBox::print(const std::string& text) {
  ensureImage();
  QPainter p(&image_);
  p.setFont(font());
  p.setPen(toQColor(fore_));
  QFontMetricsF fm(font());
  QPointF at = toPx(currentX, currentY);
  // Qt places text by its baseline; adding the ascent puts the top of the letters at the print
  // position.
  p.drawText(QPointF(at.x(), at.y() + fm.ascent()), QString::fromStdString(text));
  currentX = 0;
  currentY += textHeight(text);
  update();
}
void PictureBox::printUpward(double x, double y, const std::string& text) {
  ensureImage();
  QPainter p(&image_);
  p.setFont(font());
  p.setPen(toQColor(fore_));
  QFontMetricsF fm(font());
  // The origin must move before the turn, so that the text rotates about (x, y) and not about the
  // image's corner.
  p.translate(toPx(x, y));
  p.rotate(-90);
  p.drawText(QPointF(0, fm.ascent()), QString::fromStdString(text));
  update();
}
double PictureBox::textWidth(const std::string& text) const {
  QFontMetricsF fm(font());
  return fm.horizontalAdvance(QString::fromStdString(text)) * std::abs(unitsPerPixelX());
}
double PictureBox::textHeight(const std::string&) const {
  QFontMetricsF fm(font());
  return fm.height() * std::abs(unitsPerPixelY());
}
void PictureBox::loadPicture(const std::filesystem::path& path) {
  QImage pic(QString::fromStdString(path.string()));
  // Checked before the image is touched, so a failed load leaves the drawing as it was.
  if (pic.isNull()) throw Error(481, "Invalid picture");
  ensureImage();
  QPainter p(&image_);
  p.drawImage(0, 0, pic);
  update();
}

// The box owns the shape, and the pointer stays good as more are added, since the vector holds
// pointers. The fore colour is copied now; later changes to it do not reach the shape.
LineShape* PictureBox::addLine() {
  auto l = std::make_unique<LineShape>();
  l->owner_ = this;
  l->borderColor = fore_;
  lines_.push_back(std::move(l));
  return lines_.back().get();
}

void PictureBox::clearLines() {
  lines_.clear();
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  ensureImage();
  QPainter p(this);
  p.drawImage(0, 0, image_);
  for (const auto& l : lines_) {
    if (!l->visible_) continue;
    QPen pen(toQColor(l->borderColor));
    pen.setWidth(l->borderWidth);
    if (l->dotted) pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawLine(toPx(l->x1, l->y1), toPx(l->x2, l->y2));
  }
}

void PictureBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  ensureImage();
}

}  // namespace forms
