// PictureBox: a drawing surface that keeps what is drawn on it, in its own units.
//
// Units: pixels by default; twips or points by setScaleMode, or a user scale by
// scale(x1, y1, x2, y2) (the top-left corner is (x1, y1), the bottom-right (x2, y2)).
// scaleWidth() / scaleHeight() give the inner size in the current units. Colour -1 means the
// fore colour. Line shapes (addLine) are drawn over the picture and moved by code.
#pragma once

#include <QFont>
#include <QImage>
#include <QPen>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/flexgrid.h"

namespace forms {

class PictureBox;

// A line control on a picture box.
class LineShape {
 public:
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // in the picture's units
  Color borderColor = 0;
  int borderWidth = 1;
  bool dotted = false;  // drawn dotted instead of solid
  std::string tag;
  int index = -1;
  bool visible() const { return visible_; }
  void setVisible(bool v);
  void setEnds(double ax1, double ay1, double ax2, double ay2);  // and repaints

 private:
  friend class PictureBox;
  PictureBox* owner_ = nullptr;
  bool visible_ = true;
};

class PictureBox : public Control<QWidget> {
 public:
  enum ScaleMode { User = 0, Twips = 1, Points = 2, Pixels = 3 };
  enum DrawStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Invisible = 5 };

  explicit PictureBox(QWidget* parent = nullptr);
  ~PictureBox() override;

  ScaleMode scaleMode() const { return mode_; }
  void setScaleMode(ScaleMode m);
  void scale(double x1, double y1, double x2, double y2);
  double scaleWidth() const;
  double scaleHeight() const;

  Color backColor() const { return back_; }
  void setBackColor(Color c);  // also clears, as a new background does
  Color foreColor() const { return fore_; }
  void setForeColor(Color c) { fore_ = c; }
  int drawWidth() const { return drawWidth_; }
  void setDrawWidth(int w) { drawWidth_ = std::max(1, w); }
  DrawStyle drawStyle() const { return style_; }
  void setDrawStyle(DrawStyle s) { style_ = s; }
  double fontSize() const { return fontSize_; }
  void setFontSize(double pt) { fontSize_ = pt; }
  bool fontBold() const { return bold_; }
  void setFontBold(bool b) { bold_ = b; }
  std::string fontName() const { return fontName_; }
  void setFontName(std::string n) { fontName_ = std::move(n); }

  double currentX = 0, currentY = 0;

  void cls();  // clears to the back colour; the print position goes to (0, 0)
  void line(double x1, double y1, double x2, double y2, long color = -1);
  void box(double x1, double y1, double x2, double y2, long color = -1, bool filled = false);
  void pset(double x, double y, long color = -1);
  Color point(double x, double y) const;  // the colour at (x, y); 0xFFFFFFFF outside
  // Circle or arc; angles in radians, counter-clockwise from 3 o'clock (both 0: full circle).
  void circle(double x, double y, double radius, long color = -1, double start = 0, double end = 0);
  // Writes text at the print position; the position moves to the start of the next line.
  void print(const std::string& text);
  double textWidth(const std::string& text) const;
  double textHeight(const std::string& text) const;
  // Writes text turned a quarter turn, reading upwards from y; the top of the letters faces
  // left, at x. The print position does not move.
  void printUpward(double x, double y, const std::string& text);
  void loadPicture(const std::filesystem::path& p);  // Error 481 for a file that is no picture

  LineShape* addLine();
  // Removes every line shape; pointers to them are no longer valid.
  void clearLines();
  const std::vector<std::unique_ptr<LineShape>>& lines() const { return lines_; }
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  QPointF unitsOf(QPointF pixels) const override;

 private:
  friend class LineShape;
  QPointF toPx(double x, double y) const;
  double unitsPerPixelX() const;
  double unitsPerPixelY() const;
  // Scale units a screen pixel stands for; `userSpan` over `pixels` in a user scale.
  double unitsPerPixel(double userSpan, int pixels) const;
  QPen pen(long color) const;
  QFont font() const;
  void ensureImage();

  QImage image_;
  ScaleMode mode_ = Pixels;
  double sx1_ = 0, sy1_ = 0, sx2_ = 1, sy2_ = 1;
  Color back_ = kWindowBackground, fore_ = kWindowText;
  int drawWidth_ = 1;
  DrawStyle style_ = Solid;
  double fontSize_ = 8.25;
  bool bold_ = false;
  std::string fontName_;
  std::vector<std::unique_ptr<LineShape>> lines_;
};

}  // namespace forms
