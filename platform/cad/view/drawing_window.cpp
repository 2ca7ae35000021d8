/*
 * Draws a document's model space into a Qt graphics scene and lets the user answer picks in it.
 * Entities become scene items keyed by handle, and a refresh rebuilds them all. A pick blocks its
 * caller in a nested event loop, while a polyline is drawn without blocking and reports through a
 * callback; one mode value says which is under way, and the event filter on the view reads it to
 * decide what keys and mouse do. A rebuild clears the scene, so the selection and the polyline's
 * vertices are held outside the items.
 */
#include "platform/cad/view/drawing_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/cad/aci.h"

namespace cad {

namespace {

const QColor kBackground(33, 40, 48);
const QColor kHighlight(255, 160, 40);
constexpr double kFontPixels = 100.0;  // texts are laid out at this size and scaled to their height

// A by-layer colour falls back to 7 when the layer is unknown. The by-block test comes second so
// that it also catches a layer whose own colour is by-block.
QColor colourOf(const Document& doc, int aci, const std::string& layer) {
  if (aci == kByLayer) {
    const Layer* l = doc.layers().find(layer);
    aci = l ? l->color : 7;
  }
  if (aci == kByBlock) aci = 7;
  Rgb c = aciToRgb(aci);
  return QColor(c.r, c.g, c.b);
}

// A layer missing from the table counts as shown, so an entity with an unknown layer name is still
// drawn.
bool layerShown(const Document& doc, const std::string& name) {
  const Layer* l = doc.layers().find(name);
  return !l || (l->on && !l->frozen);
}

Qt::PenStyle styleOf(const Document& doc, const Entity& e) {
  std::string lt = e.linetype();
  if (foldName(lt) == "bylayer") {
    const Layer* l = doc.layers().find(e.layer());
    lt = l ? l->linetype : "Continuous";
  }
  const Linetype* t = doc.linetypes().find(lt);
  if (!t || t->pattern.empty()) return Qt::SolidLine;
  bool dot = false;
  int dashes = 0;
  // Only the kinds of element matter, not their lengths: positive is a dash, zero a dot, and
  // negative gaps are ignored. So {0.5, -0.25} gives a dashed line, {0, -0.25} a dotted one and
  // {0.5, -0.25, 0, -0.25} dash-dot. A pattern with two or more dashes and no dot is drawn as
  // dash-dot too, to tell it from a plain dashed line.
  for (double d : t->pattern) {
    if (d == 0) dot = true;
    if (d > 0) ++dashes;
  }
  if (dashes == 0) return Qt::DotLine;
  if (dot) return Qt::DashDotLine;
  return dashes > 1 ? Qt::DashDotLine : Qt::DashLine;
}

// A width above zero is in drawing units and grows with the zoom. Without one the pen is cosmetic,
// so the line stays equally thin at every zoom.
QPen penFor(const Document& doc, const Entity& e, double width = 0) {
  QPen pen(colourOf(doc, e.color(), e.layer()));
  pen.setStyle(styleOf(doc, e));
  if (width > 0) {
    pen.setWidthF(width);
    pen.setCosmetic(false);
  } else {
    pen.setWidth(0);
    pen.setCosmetic(true);
  }
  return pen;
}

// Angles are in radians and the arc runs counterclockwise: an end at or before the start is moved
// on by whole turns, so equal angles give a full circle. The arc is cut into steps of about 5
// degrees, but at least 8: from 350 to 10 degrees is 20 degrees, which would be 4 steps and
// becomes 8.
void arcTo(QPainterPath& path, double cx, double cy, double r, double a0, double a1) {
  while (a1 <= a0) a1 += 2 * M_PI;
  int n = std::max(8, static_cast<int>((a1 - a0) / (M_PI / 36)));
  for (int i = 0; i <= n; ++i) {
    double a = a0 + (a1 - a0) * i / n;
    QPointF p(cx + r * std::cos(a), cy + r * std::sin(a));
    // A path that already has elements is joined to the arc's start by a line; only an empty one
    // is moved there.
    if (i == 0 && path.elementCount() == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
}

// A bulged segment from p to q (bulge = tan of a quarter of the included angle).
void bulgeTo(QPainterPath& path, QPointF p, QPointF q, double bulge) {
  // The angle keeps the sign of the bulge, positive being counterclockwise. From (0,0) to (2,0)
  // with bulge 1 it is half a turn, the radius is 1, the centre is (1,0), and the arc passes
  // through (1,-1).
  double theta = 4 * std::atan(bulge);
  double chord = std::hypot(q.x() - p.x(), q.y() - p.y());
  // Coinciding ends have no direction and would divide by zero below. A zero bulge would do the
  // same to the radius, so build() draws such segments as straight lines.
  if (chord == 0) return;
  double r = chord / (2 * std::sin(std::fabs(theta) / 2));
  QPointF mid = (p + q) / 2;
  double d = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
  QPointF dir((q.x() - p.x()) / chord, (q.y() - p.y()) / chord);
  QPointF normal(-dir.y(), dir.x());
  // The centre lies left of the chord for a counterclockwise arc under half a turn. Either a
  // clockwise arc or one over half a turn puts it on the right, and both together put it on the
  // left again.
  double side = (bulge > 0) == (std::fabs(theta) < M_PI) ? 1 : -1;
  QPointF c = mid + normal * (d * side);
  double a0 = std::atan2(p.y() - c.y(), p.x() - c.x());
  double a1 = std::atan2(q.y() - c.y(), q.x() - c.x());
  int n = 16;
  double sweep = theta;
  // atan2 gives angles within one turn, so the end angle is shifted until it lies on the side of
  // the start that the bulge's direction asks for. Otherwise an arc crossing the half-turn mark
  // would run the wrong way round.
  if (bulge > 0) {
    while (a1 < a0) a1 += 2 * M_PI;
    sweep = a1 - a0;
  } else {
    while (a1 > a0) a1 -= 2 * M_PI;
    sweep = a1 - a0;
  }
  // The path already stands at p, so the first point added is one step along.
  for (int i = 1; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    path.lineTo(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
  }
}

// A single-line text with its baseline start at the origin of its own coordinates, in drawing
// units (y up).
QGraphicsItem* textItem(const QString& s, double height, double widthFactor, double oblique,
                        const QColor& colour, int hAlign, int vAlign, bool mtextTopLeft = false) {
  QFont font("Sans");
  font.setPixelSize(static_cast<int>(kFontPixels));
  QFontMetricsF fm(font);
  auto* item = new QGraphicsSimpleTextItem(s);
  item->setFont(font);
  item->setBrush(colour);
  const double capHeight = fm.capHeight() > 0 ? fm.capHeight() : fm.ascent() * 0.7;
  // The height of a text is the height of its capitals, not of the whole font. If capitals were 70
  // pixels high at the layout size, a height of 3.5 would give a scale of 0.05.
  const double k = height / capHeight;
  const double w = fm.horizontalAdvance(s);
  double dx = 0, dy = -fm.ascent();  // baseline to the origin
  if (hAlign == 1 || hAlign == 4) dx = -w / 2;
  if (hAlign == 2) dx = -w;
  // The item's own y runs down, so adding to dy lowers the text. Adding the capital height puts
  // the tops of the capitals on the origin, half of it puts their middle there, and taking off the
  // descent puts the bottom of the letters there.
  if (vAlign == 2 || hAlign == 4) dy += capHeight / 2;
  if (vAlign == 3) dy += capHeight;
  if (vAlign == 1) dy -= fm.descent();
  if (mtextTopLeft) dy = 0;
  QTransform t;
  // Qt applies these in reverse to a point: first the shift to the alignment point, then the
  // slant, then the scale. Slanting after the shift keeps the alignment point fixed. The negative
  // y scale undoes the upside-down view, which has y pointing up.
  t.scale(k * widthFactor, -k);
  t.shear(-std::tan(oblique), 0);
  t.translate(dx, dy);
  item->setTransform(t);
  return item;
}

// The top-level widget a window of the toolkit shows, if any.
QWidget* widgetOf(const QWindow* w) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == w) return top;
  return nullptr;
}

}  // namespace

// Replaces the codes %%d, %%c and %%p, in either case, with the degree, diameter and plus-minus
// signs; other codes stay as written. The search resumes one character on, so in "%%%d" the first
// percent sign is kept and the rest becomes the degree sign.
QString DrawingWindow::shownText(std::string_view text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (!out.contains(QLatin1String("%%"))) return out;
  for (qsizetype i = out.indexOf(QLatin1String("%%")); i >= 0 && i + 2 < out.size();
       i = out.indexOf(QLatin1String("%%"), i + 1)) {
    const QChar code = out[i + 2].toLower();
    const QChar sign = code == u'd'   ? QChar(0x00B0)
                       : code == u'c' ? QChar(0x2300)
                       : code == u'p' ? QChar(0x00B1)
                                      : QChar();
    if (!sign.isNull()) out.replace(i, 3, sign);
  }
  return out;
}

// Splits at paragraph marks and, when the text has a width, wraps each paragraph at spaces. Words
// are measured with the same font and scale as textItem uses, so a line breaks where its drawn
// length would pass the width.
QStringList DrawingWindow::shownLines(const MText& t) {
  const QStringList paragraphs = shownText(t.contents).replace("\\P", "\n").split('\n');
  if (t.width <= 0) return paragraphs;
  QFont font("Sans");
  font.setPixelSize(static_cast<int>(kFontPixels));
  QFontMetricsF fm(font);
  const double capHeight = fm.capHeight() > 0 ? fm.capHeight() : fm.ascent() * 0.7;
  const double unitsPerPixel = t.height / capHeight;
  QStringList out;
  for (const QString& p : paragraphs) {
    QString line;
    for (const QString& word : p.split(' ')) {
      const QString longer = line.isEmpty() ? word : line + ' ' + word;
      // A word wider than the limit still gets a line of its own, because an empty line takes
      // whatever comes. An empty paragraph likewise yields one empty line and keeps its place.
      if (!line.isEmpty() && fm.horizontalAdvance(longer) * unitsPerPixel > t.width) {
        out << line;
        line = word;
      } else {
        line = longer;
      }
    }
    out << line;
  }
  return out;
}

DrawingWindow::DrawingWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle("Drawing");
  // Within the 1,280 x 720 the programs' windows keep to on a 1366 x 768 screen, title bar and
  // borders included.
  resize(1000, 640);
  // Shown because a command bound the drawing, the window leaves the focus where it is; a command
  // that drew brings it to the front (bringToFront), a pick takes it for its time.
  setAttribute(Qt::WA_ShowWithoutActivating);
  scene_ = new QGraphicsScene(this);
  view_ = new QGraphicsView(scene_, this);
  view_->setBackgroundBrush(kBackground);
  view_->setRenderHint(QPainter::Antialiasing);
  // With no anchor Qt does not shift the view when it is scaled, so zooming, panning and resizing
  // each work out their own shift.
  view_->setTransformationAnchor(QGraphicsView::NoAnchor);
  // The view's own anchor keeps the centre it last scrolled to, not where a drag or the wheel
  // moved it: the centre is kept here (keepCentre).
  view_->setResizeAnchor(QGraphicsView::NoAnchor);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setDragMode(QGraphicsView::NoDrag);
  // Mouse events arrive at the viewport and keys at the view, so the filter has to sit on both.
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  view_->setMouseTracking(true);
  prompt_ = new QLabel(this);
  prompt_->setObjectName("prompt");
  // One line whatever it says: a prompt that comes, goes or grows never resizes the view.
  prompt_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  prompt_->setFixedHeight(prompt_->fontMetrics().height() + 6);
  prompt_->setContentsMargins(4, 0, 4, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(prompt_);
  // A child of the viewport, so its geometry takes mouse positions as they come.
  band_ = new QRubberBand(QRubberBand::Rectangle, view_->viewport());
}

DrawingWindow::~DrawingWindow() {
  detach();
  if (loop_) loop_->quit();
}

// Installs the window as picker and listener once, however often it is called, then catches up
// with the document and visibility the application has by now.
void DrawingWindow::attach() {
  if (attached_) return;
  attached_ = true;
  application().setPicker(this);
  application().addListener(this);
  show(application().activeDocumentOrNull());
  if (application().visible()) QWidget::show();
}

void DrawingWindow::detach() {
  if (!attached_) return;
  attached_ = false;
  // Another picker may have been installed since; only this window's own entry is removed.
  if (application().installedPicker() == this) application().setPicker(nullptr);
  application().removeListener(this);
}

void DrawingWindow::visibleChanged(bool visible) {
  setVisible(visible);
  if (visible) refresh();
}

void DrawingWindow::activeDocumentChanged(Document* doc) { show(doc); }

// A command drew into the drawing: what it drew is brought into view.
void DrawingWindow::regenerated(Document& doc) {
  // The window shows one document at a time, so changes to others neither redraw nor move the
  // view.
  if (&doc != doc_) return;
  refresh();
  fitWhenShown();
}

void DrawingWindow::show(Document* doc) {
  // Only a change of document fits the view again; showing the same one keeps the user's zoom and
  // position. This overload hides the widget's own show(), which is why that one is called as
  // QWidget::show() elsewhere.
  bool first = doc != doc_;
  doc_ = doc;
  setWindowTitle(QString::fromStdString(application().caption()));
  build();
  if (first) fitWhenShown();
}

void DrawingWindow::fitWhenShown() {
  // A hidden viewport may not have its final size yet, so the request stays set until eventFilter
  // sees the viewport shown or resized. zoomExtents clears it.
  fitPending_ = true;
  if (view_->viewport()->isVisible()) zoomExtents();
}

void DrawingWindow::refresh() {
  if (!doc_) doc_ = application().activeDocumentOrNull();
  build();
}

// Clearing the scene deletes its items, so the sketch pointer is dropped first and the handle map
// emptied before anything uses them. drawSketch then makes a new sketch item if a polyline is
// under way, and the highlights are painted again at the end.
void DrawingWindow::build() {
  sketch_ = nullptr;
  scene_->clear();
  items_.clear();
  drawSketch();
  if (!doc_) return;
  const Document& doc = *doc_;
  double pdsize = 0;
  if (auto v = doc.getVariable("PDSIZE"); std::holds_alternative<double>(v)) pdsize = std::get<double>(v);
  // Used when PDSIZE is not a double, is zero or is negative.
  const double pointSize = pdsize > 0 ? pdsize : 0.1;

  // One entity as an item in drawing coordinates; `parentShown` is false for hidden layers.
  std::function<QGraphicsItem*(const Entity&)> make = [&](const Entity& e) -> QGraphicsItem* {
    // Returns null for an empty polyline or a kind without a case here, and callers then add
    // nothing. Block references call back into this function, so nested blocks come out as nested
    // groups.
    switch (e.kind()) {
      case EntityKind::LwPolyline: {
        const auto& p = static_cast<const LwPolyline&>(e);
        if (p.vertices.empty()) return nullptr;
        QPainterPath path(QPointF(p.vertices[0].x, p.vertices[0].y));
        size_t n = p.vertices.size();
        // A closed polyline has one more segment, from the last vertex back to the first, which
        // the modulo below supplies: 4 vertices give 4 segments closed and 3 open.
        size_t segs = p.closed ? n : n - 1;
        double width = p.constantWidth;
        for (size_t i = 0; i < segs; ++i) {
          const auto& a = p.vertices[i];
          const auto& b = p.vertices[(i + 1) % n];
          // One pen draws the whole path, so the widest width found applies to all of it. A
          // constant width of 0 with a single segment starting at 0.5 makes every segment 0.5
          // wide.
          width = std::max(width, std::max(a.startWidth, a.endWidth));
          if (a.bulge != 0)
            bulgeTo(path, {a.x, a.y}, {b.x, b.y}, a.bulge);
          else
            path.lineTo(b.x, b.y);
        }
        auto* it = new QGraphicsPathItem(path);
        it->setPen(penFor(doc, e, width));
        return it;
      }
      case EntityKind::Polyline3d: {
        const auto& p = static_cast<const Polyline3d&>(e);
        if (p.vertices.empty()) return nullptr;
        QPainterPath path(QPointF(p.vertices[0].x, p.vertices[0].y));
        // The view is a plan: z is dropped.
        for (size_t i = 1; i < p.vertices.size(); ++i) path.lineTo(p.vertices[i].x, p.vertices[i].y);
        if (p.closed) path.closeSubpath();
        auto* it = new QGraphicsPathItem(path);
        it->setPen(penFor(doc, e));
        return it;
      }
      case EntityKind::Line: {
        const auto& l = static_cast<const Line&>(e);
        QPainterPath path(QPointF(l.start.x, l.start.y));
        path.lineTo(l.end.x, l.end.y);
        auto* it = new QGraphicsPathItem(path);
        it->setPen(penFor(doc, e));
        return it;
      }
      case EntityKind::Circle: {
        const auto& c = static_cast<const Circle&>(e);
        QPainterPath path;
        path.addEllipse(QPointF(c.center.x, c.center.y), c.radius, c.radius);
        auto* it = new QGraphicsPathItem(path);
        it->setPen(penFor(doc, e));
        return it;
      }
      case EntityKind::Arc: {
        const auto& a = static_cast<const Arc&>(e);
        QPainterPath path;
        arcTo(path, a.center.x, a.center.y, a.radius, a.startAngle, a.endAngle);
        auto* it = new QGraphicsPathItem(path);
        it->setPen(penFor(doc, e));
        return it;
      }
      case EntityKind::Point: {
        const auto& p = static_cast<const PointEntity&>(e);
        // The cross is sized in drawing units, so it grows and shrinks with the zoom.
        double h = pointSize / 2;
        QPainterPath path;
        path.moveTo(p.position.x - h, p.position.y);
        path.lineTo(p.position.x + h, p.position.y);
        path.moveTo(p.position.x, p.position.y - h);
        path.lineTo(p.position.x, p.position.y + h);
        auto* it = new QGraphicsPathItem(path);
        it->setPen(penFor(doc, e));
        return it;
      }
      case EntityKind::Text: {
        const auto& t = static_cast<const Text&>(e);
        auto* inner =
            textItem(shownText(t.text), t.height, t.widthFactor, t.obliqueAngle,
                     colourOf(doc, e.color(), e.layer()), t.horizontalAlignment, t.verticalAlignment);
        // An aligned text is placed by its alignment point; the insertion point counts only when
        // both alignments are 0.
        const Point3& at =
            (t.horizontalAlignment != 0 || t.verticalAlignment != 0) ? t.alignmentPoint : t.insertion;
        auto* g = new QGraphicsItemGroup;
        // addToGroup keeps an item where it stands in the scene, so it must come before the group
        // gets its transform. Added afterwards, the text would be given an opposite transform and
        // stay at the origin.
        g->addToGroup(inner);
        QTransform m;
        m.translate(at.x, at.y);
        m.rotateRadians(t.rotation);
        g->setTransform(m);
        return g;
      }
      case EntityKind::MText: {
        const auto& t = static_cast<const MText&>(e);
        auto* g = new QGraphicsItemGroup;
        const QStringList lines = shownLines(t);
        double step = t.height * 1.667;
        int att = t.attachmentPoint;
        double total = step * (lines.size() - 1) + t.height;
        // Attachments 1 to 3 hang the text below the insertion point, 4 to 6 centre it there and 7
        // to 9 stand it above. With height 3 and attachment 1, the first baseline is at -3 and the
        // second about 5 lower; with 7 to 9 the last baseline falls on 0.
        double top = att <= 3 ? 0 : att <= 6 ? total / 2 : total;
        int h = (att - 1) % 3;  // 0 left, 1 centre, 2 right
        for (int i = 0; i < lines.size(); ++i) {
          auto* line = textItem(lines[i], t.height, 1, 0, colourOf(doc, e.color(), e.layer()),
                                h == 0   ? 0
                                : h == 1 ? 1
                                         : 2,
                                0);
          // Position and group membership are settled before the group is turned and moved, so the
          // lines rotate together about the insertion point.
          line->setPos(0, top - t.height - i * step);
          g->addToGroup(line);
        }
        QTransform m;
        m.translate(t.insertion.x, t.insertion.y);
        m.rotateRadians(t.rotation);
        g->setTransform(m);
        return g;
      }
      case EntityKind::BlockReference: {
        const auto& r = static_cast<const BlockReference&>(e);
        auto* g = new QGraphicsItemGroup;
        if (Block* b = const_cast<Document&>(doc).findBlock(r.name)) {
          auto* inner = new QGraphicsItemGroup;
          // Members are filtered by their own layers, so a block can appear in part. The
          // reference's own layer was tested before this item was made.
          for (const auto& be : b->entities)
            if (layerShown(doc, be->layer()))
              if (QGraphicsItem* it = make(*be)) inner->addToGroup(it);
          // Read from the last call to the first: the base point goes to the origin, then the
          // block is scaled, turned and moved. With base (1,0), scale 2, no rotation and insertion
          // (10,5), the block's point (3,0) becomes (2,0), then (4,0), then (14,5).
          QTransform m;
          m.translate(r.insertion.x, r.insertion.y);
          m.rotateRadians(r.rotation);
          m.scale(r.xScale, r.yScale);
          m.translate(-b->base.x, -b->base.y);
          inner->setTransform(m);
          g->addToGroup(inner);
        }
        // Attribute positions are already in the coordinates of the reference's surroundings, so
        // they go into the outer group and not under the block's transform.
        for (const auto& a : r.attributes) {
          if (!layerShown(doc, a.layer)) continue;
          auto* t = textItem(shownText(a.text), a.height, 1, 0, colourOf(doc, a.color, a.layer), 0, 0);
          auto* holder = new QGraphicsItemGroup;
          holder->addToGroup(t);
          QTransform m;
          m.translate(a.position.x, a.position.y);
          m.rotateRadians(a.rotation);
          holder->setTransform(m);
          g->addToGroup(holder);
        }
        return g;
      }
    }
    return nullptr;
  };

  for (Entity* e : doc.modelSpace().entities()) {
    if (!layerShown(doc, e->layer())) continue;
    if (QGraphicsItem* it = make(*e)) {
      // The handle sits on the top-level item only; entityAt climbs from whatever part was hit to
      // read it.
      it->setData(0, QString::fromStdString(e->handle()));
      scene_->addItem(it);
      items_[e->handle()] = it;
    }
  }
  // The new items carry their ordinary colours, so a selection in progress is painted again.
  for (const auto& h : selected_) highlight(h);
}

// The polyline under way: its vertices and the segment to the cursor, over the drawing.
void DrawingWindow::drawSketch() {
  if (mode_ != Mode::Polyline || vertices_.empty()) {
    // The item is emptied, not deleted, so the pointer stays valid until the next rebuild.
    if (sketch_) sketch_->setPath({});
    return;
  }
  if (!sketch_) {
    sketch_ = scene_->addPath(QPainterPath());
    QPen pen(kHighlight);
    pen.setCosmetic(true);
    pen.setWidth(0);
    sketch_->setPen(pen);
    // Puts the sketch above the entities, which keep the default depth of 0. It carries no handle,
    // so entityAt passes over it.
    sketch_->setZValue(1e6);
  }
  QPainterPath path(QPointF(vertices_[0].x, vertices_[0].y));
  for (size_t i = 1; i < vertices_.size(); ++i) path.lineTo(vertices_[i].x, vertices_[i].y);
  if (cursor_) path.lineTo(cursor_->x, cursor_->y);
  sketch_->setPath(path);
}

std::vector<std::string> DrawingWindow::shownHandles() const {
  std::vector<std::string> out;
  for (const auto& [h, it] : items_) out.push_back(h);
  return out;
}

void DrawingWindow::bringToFront() {
  if (isMinimized()) showNormal();
  if (isHidden()) QWidget::show();
  // Comes after showing, because a widget has no native window to work on until then.
  workBesideModal();
  raise();
  activateWindow();
  view_->setFocus();
}

// Panned by a drag or zoomed about the cursor, the view keeps what the user sees: the scene point
// at the viewport's centre stays there when the viewport grows or shrinks.
void DrawingWindow::keepCentre(QSize from, QSize to) {
  if (!from.isValid() || from == to) return;
  const QTransform inverse = view_->transform().inverted();
  // Half the growth in pixels, turned into a drawing vector by subtracting the mapped origin.
  // Widening from 800 to 1000 at 2 pixels per unit moves the drawing 100 pixels, or 50 units, to
  // the right.
  const QPointF shift =
      inverse.map(QPointF((to.width() - from.width()) / 2.0, (to.height() - from.height()) / 2.0)) -
      inverse.map(QPointF(0, 0));
  view_->translate(shift.x(), shift.y());
}

void DrawingWindow::zoomExtents() {
  fitPending_ = false;
  QRectF r = scene_->itemsBoundingRect();
  if (r.isEmpty()) r = QRectF(0, 0, 10, 10);
  // Leaves a margin of 5 percent plus half a unit on each side: an extent of 100 by 50 becomes 111
  // by 56.
  r.adjust(-r.width() * 0.05 - 0.5, -r.height() * 0.05 - 0.5, r.width() * 0.05 + 0.5,
           r.height() * 0.05 + 0.5);
  view_->resetTransform();
  // The scene rectangle limits how far the view can scroll, so it reaches far beyond the drawing
  // to leave room for panning.
  view_->setSceneRect(r.adjusted(-1e6, -1e6, 1e6, 1e6));
  QSize vp = view_->viewport()->size();
  double k = std::min(vp.width() / r.width(), vp.height() / r.height());
  if (!std::isfinite(k) || k <= 0) k = 1;
  // The negative y scale makes y point up, as in the drawing. Code that needs the zoom reads it
  // from m11, which stays positive.
  view_->setTransform(QTransform::fromScale(k, -k));
  view_->centerOn(r.center());
}

void DrawingWindow::zoomBy(double factor) {
  // The centre is read before scaling and restored after, since the view has no anchor to hold it.
  QPointF c = view_->mapToScene(view_->viewport()->rect().center());
  view_->scale(factor, factor);
  view_->centerOn(c);
}

void DrawingWindow::panBy(double dx, double dy) {
  // The drawing follows the offset: with dx = 100, the point 100 pixels left of the centre becomes
  // the centre, and the drawing moves right.
  QPointF c = view_->mapToScene(view_->viewport()->rect().center() -
                                QPoint(static_cast<int>(dx), static_cast<int>(dy)));
  view_->centerOn(c);
}

Point3 DrawingWindow::toDrawing(QPoint p) const {
  QPointF s = view_->mapToScene(p);
  return {s.x(), s.y(), 0};
}

QPoint DrawingWindow::toViewport(double x, double y) const { return view_->mapFromScene(QPointF(x, y)); }

// Searches a square of 9 by 9 pixels around the point, topmost item first, and returns the handle
// of the top-level item hit. A hit on part of a block therefore gives the reference. An empty
// string means nothing was hit.
std::string DrawingWindow::entityAt(QPoint p) const {
  const int tol = 4;
  QRect r(p - QPoint(tol, tol), QSize(2 * tol + 1, 2 * tol + 1));
  QPainterPath area;
  area.addPolygon(view_->mapToScene(r));
  for (QGraphicsItem* it : scene_->items(area, Qt::IntersectsItemShape)) {
    QGraphicsItem* top = it->topLevelItem();
    // A path item is hit only near its line, not inside the area it encloses.
    if (auto* pi = dynamic_cast<QGraphicsPathItem*>(it)) {
      QPainterPathStroker stroker;
      // Eight pixels in drawing units, so the reach on screen is the same at every zoom: at 2
      // pixels per unit the band is 4 units wide.
      stroker.setWidth(2 * tol / std::max(1e-9, view_->transform().m11()));
      if (!stroker.createStroke(pi->path()).intersects(pi->sceneTransform().inverted().map(area))) continue;
    }
    QString h = top->data(0).toString();
    if (!h.isEmpty()) return h.toStdString();
  }
  return {};
}

// Recolours the item and all its children, since texts and blocks are groups. Nothing here
// restores the old pens; only a rebuild does.
void DrawingWindow::highlight(const std::string& handle) {
  auto it = items_.find(handle);
  if (it == items_.end()) return;
  std::function<void(QGraphicsItem*)> paint = [&](QGraphicsItem* i) {
    if (auto* p = dynamic_cast<QGraphicsPathItem*>(i)) {
      QPen pen = p->pen();
      pen.setColor(kHighlight);
      pen.setStyle(Qt::DashLine);
      p->setPen(pen);
    } else if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(i)) {
      t->setBrush(kHighlight);
    }
    for (QGraphicsItem* c : i->childItems()) paint(c);
  };
  paint(it->second);
}

bool DrawingWindow::runPick(Document& doc, std::string_view prompt, Mode mode) {
  // An unfinished polyline is cancelled, not kept, because both use the same mode, mouse and
  // prompt line.
  if (mode_ == Mode::Polyline) endPolyline(false);
  if (&doc != doc_)
    show(&doc);
  else
    refresh();
  prompt_->setText(QString::fromUtf8(prompt.data(), static_cast<int>(prompt.size())));
  // A modal window of the program (the one whose command asks) would keep the clicks from this
  // window: for the time of the pick this window is the modal one. Modality changes only while
  // a window is hidden.
  QPointer<QWidget> modal = QApplication::activeModalWidget();
  const bool takeInput = modal && modal != this;
  if (takeInput) {
    QWidget::hide();
    setWindowModality(Qt::ApplicationModal);
  }
  QWidget::show();
  raise();
  activateWindow();
  view_->setFocus();
  mode_ = mode;
  // Cleared before the loop, so a pick that ends without being accepted counts as cancelled.
  accepted_ = false;
  QEventLoop loop;
  loop_ = &loop;
  emit pickStarted();
  loop.exec();
  loop_ = nullptr;
  mode_ = Mode::Idle;
  prompt_->clear();
  if (takeInput) {
    const bool closed = !isVisible();  // the user closed the window to end the pick
    QWidget::hide();
    setWindowModality(Qt::NonModal);
    if (!closed) QWidget::show();
    if (modal) {
      modal->raise();
      modal->activateWindow();
    }
  }
  return accepted_;
}

std::optional<Point3> DrawingWindow::getPoint(Document& doc, std::string_view prompt) {
  if (loop_) return std::nullopt;  // one pick at a time
  if (!runPick(doc, prompt, Mode::Point)) return std::nullopt;
  // Written by the mouse release that accepted the pick, at the full precision of the pixel,
  // unlike the rounded vertices of a polyline.
  return picked_;
}

std::optional<std::vector<Entity*>> DrawingWindow::selectEntities(Document& doc, std::string_view prompt) {
  if (loop_) return std::nullopt;
  // Emptied before runPick, whose rebuild would otherwise highlight the last selection.
  selected_.clear();
  const bool ok = runPick(doc, prompt, Mode::Select);
  std::vector<std::string> handles;
  // Taken out before the rebuild, which then draws without highlights, whether the pick was
  // accepted or not.
  handles.swap(selected_);
  build();
  // Cancelling gives no value, while accepting with nothing selected gives an empty list; callers
  // can tell the two apart.
  if (!ok) return std::nullopt;
  std::vector<Entity*> out;
  for (const auto& h : handles)
    if (Entity* e = doc.handleToObject(h)) out.push_back(e);
  return out;
}

// Quitting does not leave at once: the event handler that called this finishes first, then exec()
// in runPick returns and reads the result.
void DrawingWindow::finishPick(bool ok) {
  accepted_ = ok;
  if (loop_) loop_->quit();
}

void DrawingWindow::closeEvent(QCloseEvent* ev) {
  // Harmless when no pick is running. A pick and a polyline are never under way together, so only
  // one of these two calls has something to end.
  finishPick(false);
  if (mode_ == Mode::Polyline) endPolyline(false);
  QWidget::closeEvent(ev);
}

// The first time the window shows, it opens centred over the window it was opened from (over
// the screen when there is none), inside the screen, as the programs' windows do.
void DrawingWindow::showEvent(QShowEvent* ev) {
  QWidget::showEvent(ev);
  if (placed_ || !isWindow()) return;
  placed_ = true;
  QWidget* opener = QApplication::activeWindow();
  if (opener == this || (opener && !opener->isVisible())) opener = nullptr;
  const QScreen* s = opener ? opener->screen() : screen();
  if (!s) return;
  const QRect room = s->availableGeometry();
  QRect r(QPoint(0, 0), frameGeometry().size());
  r.moveCenter(opener ? opener->frameGeometry().center() : room.center());
  // The right edge of a QRect is its left plus width minus 1, hence the added 1: on a screen 1366
  // wide starting at 0, a window 1000 wide can start at 366 at most. The inner maximum keeps the
  // clamp's bounds in order when the window is wider than the screen, and its left edge then stays
  // visible.
  r.moveLeft(std::clamp(r.left(), room.left(), std::max(room.left(), room.right() - r.width() + 1)));
  r.moveTop(std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() - r.height() + 1)));
  move(r.topLeft());
}

bool DrawingWindow::event(QEvent* ev) {
  // Qt sends this event when a modal window starts to block this one, which is the moment to look
  // for the window to work beside.
  if (ev->type() == QEvent::WindowBlocked) workBesideModal();
  return QWidget::event(ev);
}

// A modal window of the program blocks every other window, this one too; made that window's
// transient child (for the toolkit's modality only: a plain window gets no stacking rule from
// it), this window is no longer blocked by it. The window worked beside is the innermost modal
// window waiting for the user: a modal message, question or file dialog is passed over (it still
// blocks this window: the command that asks is in the middle of its work), and so is a window
// opened from this one. When that window goes (closed and unloaded), the toolkit does not look
// again at what blocks this window; this window looks itself, and works beside the modal window
// that waits then, or beside none.
void DrawingWindow::workBesideModal() {
  QWindow* mine = windowHandle();
  if (!mine) return;
  QWindow* theirs = nullptr;
  for (QWindow* w = QGuiApplication::modalWindow(); w && !theirs; w = w->transientParent()) {
    // This window is the modal one, or the modal one was opened from it; making that one its
    // parent would close a circle.
    if (w == mine) return;
    if (w->isVisible() && w->modality() != Qt::NonModal && !qobject_cast<QDialog*>(widgetOf(w))) theirs = w;
  }
  // Nothing found while a modal window waits: what was found before holds.
  if (!theirs && QGuiApplication::modalWindow()) return;
  // Drops the watch on the previous window, so that at most one is watched and its end does not
  // start another search.
  QObject::disconnect(besideEnds_);
  if (theirs) besideEnds_ = connect(theirs, &QObject::destroyed, this, [this] { workBesideModal(); });
  if (mine->transientParent() != theirs) mine->setTransientParent(theirs);
}

Point3 DrawingWindow::clickedPoint(QPoint viewportPos) const {
  Point3 p = toDrawing(viewportPos);
  const double pixel = 1 / std::max(1e-12, std::fabs(view_->transform().m11()));
  const double e = std::floor(std::log10(pixel));
  if (!std::isfinite(e)) return p;
  // Divided by a power of ten, not multiplied by its inverse, so 2.3 comes out as 2.3.
  const double k = std::pow(10.0, std::fabs(e));
  auto tidy = [&](double v) { return e < 0 ? std::round(v * k) / k : std::round(v / k) * k; };
  p.x = tidy(p.x);
  p.y = tidy(p.y);
  return p;
}

// Returns at once, and clicks are collected by eventFilter from then on. False means that a pick
// or another polyline is under way or that there is no document; the callback is then not kept. It
// is called only when the polyline is accepted, not when it is cancelled.
bool DrawingWindow::beginPolyline(std::function<void(const std::vector<Point3>&)> done) {
  if (mode_ != Mode::Idle || loop_ || !doc_) return false;
  mode_ = Mode::Polyline;
  vertices_.clear();
  cursor_.reset();
  tooFew_ = false;
  polylineDone_ = std::move(done);
  raise();
  activateWindow();
  view_->setFocus();
  showPolylinePrompt();
  return true;
}

void DrawingWindow::endPolyline(bool ok) {
  if (mode_ != Mode::Polyline) return;
  // Accepting with too few vertices does not end the mode: the prompt says why and the user can go
  // on clicking.
  if (ok && vertices_.size() < 2) {
    tooFew_ = true;
    showPolylinePrompt();
    return;
  }
  // All state is reset before the callback runs, so the callback may draw into the document or
  // begin another polyline without disturbing this one. The mode goes first, because drawSketch
  // empties the sketch only when no polyline is under way.
  mode_ = Mode::Idle;
  std::vector<Point3> vertices;
  vertices.swap(vertices_);
  cursor_.reset();
  auto done = std::move(polylineDone_);
  polylineDone_ = nullptr;
  prompt_->clear();
  drawSketch();
  if (ok && done) done(vertices);
}

void DrawingWindow::showPolylinePrompt() {
  const double pixel = 1 / std::max(1e-12, std::fabs(view_->transform().m11()));
  // Shows as many decimals as clickedPoint keeps, up to 6: a pixel of 0.025 gives 2, and a pixel
  // of 20 gives 0.
  const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(pixel))), 0, 6);
  QString text =
      QString("Polyline: %1 %2.").arg(vertices_.size()).arg(vertices_.size() == 1 ? "vertex" : "vertices");
  if (tooFew_) text += " A polyline needs two vertices at least.";
  text += " Click the next vertex";
  if (cursor_)
    text += QString(" (%1, %2)").arg(cursor_->x, 0, 'f', decimals).arg(cursor_->y, 0, 'f', decimals);
  text += "; Backspace takes the last one back, Enter ends, Esc cancels.";
  prompt_->setText(text);
}

// Returning true keeps an event from the view; false lets the view handle it as well.
bool DrawingWindow::eventFilter(QObject* obj, QEvent* ev) {
  if (obj != view_->viewport() && obj != view_) return QWidget::eventFilter(obj, ev);
  switch (ev->type()) {
    case QEvent::Show:
    case QEvent::Resize:
      if (obj != view_->viewport()) return false;
      // The fit a hidden window could not make, once the view has its size on screen.
      if (fitPending_ && view_->viewport()->isVisible()) {
        zoomExtents();
        // The fit already used the new size, so the centre must not be shifted on top of it.
        return false;
      }
      if (ev->type() == QEvent::Resize) {
        auto* r = static_cast<QResizeEvent*>(ev);
        keepCentre(r->oldSize(), r->size());
      }
      return false;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(ev);
      if (k->key() == Qt::Key_Escape) {
        if (mode_ == Mode::Polyline)
          endPolyline(false);
        else if (mode_ != Mode::Idle)
          selected_.clear(), finishPick(false);
        return true;
      }
      // Swallowed in every mode, but only a selection or a polyline ends by it; a point pick needs
      // a click.
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space) {
        if (mode_ == Mode::Select) finishPick(true);
        if (mode_ == Mode::Polyline) endPolyline(true);
        return true;
      }
      if (k->key() == Qt::Key_Backspace) {
        if (mode_ == Mode::Polyline && !vertices_.empty()) {
          vertices_.pop_back();
          drawSketch();
          showPolylinePrompt();
        }
        return true;
      }
      if (k->key() == Qt::Key_Home || k->key() == Qt::Key_E) {
        zoomExtents();
        return true;
      }
      if (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Equal) {
        zoomBy(1.25);
        return true;
      }
      if (k->key() == Qt::Key_Minus) {
        zoomBy(0.8);
        return true;
      }
      return false;
    }
    case QEvent::Wheel: {
      if (obj != view_->viewport()) return false;
      auto* w = static_cast<QWheelEvent*>(ev);
      QPoint at = w->position().toPoint();
      // Keeps the drawing point under the cursor in place: scaling moves it, and the view is
      // shifted back by the difference. With the cursor 60 pixels from the origin at scale 1, a
      // step to 1.2 puts 50 under it, and the shift of -10 brings 60 back.
      QPointF before = view_->mapToScene(at);
      double f = w->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
      view_->scale(f, f);
      QPointF after = view_->mapToScene(at);
      QPointF d = after - before;
      view_->translate(d.x(), d.y());
      return true;
    }
    case QEvent::MouseButtonPress: {
      if (obj != view_->viewport()) return false;
      // Worked in, the window comes to the front with the keys (what a window manager does, also
      // where there is none).
      if (!isActiveWindow()) {
        raise();
        activateWindow();
      }
      auto* m = static_cast<QMouseEvent*>(ev);
      pressPos_ = m->position().toPoint();
      lastPan_ = pressPos_;
      // The middle button pans in every mode, the left one only when nothing is being asked.
      // During a pick or polyline the left press is only noted, and the release decides what it
      // meant.
      if (m->button() == Qt::MiddleButton || (m->button() == Qt::LeftButton && mode_ == Mode::Idle)) {
        panning_ = true;
        return true;
      }
      if (m->button() == Qt::RightButton && mode_ == Mode::Select) {
        finishPick(true);
        return true;
      }
      if (m->button() == Qt::RightButton && mode_ == Mode::Polyline) {
        endPolyline(true);
        return true;
      }
      if (m->button() == Qt::LeftButton) pressed_ = true;
      return true;
    }
    case QEvent::MouseMove: {
      if (obj != view_->viewport()) return false;
      auto* m = static_cast<QMouseEvent*>(ev);
      QPoint p = m->position().toPoint();
      if (panning_) {
        QPoint d = p - lastPan_;
        lastPan_ = p;
        // The difference of two mapped points turns a pixel offset into a drawing vector, free of
        // the view's current position.
        QPointF a = view_->mapToScene(QPoint(0, 0)), b = view_->mapToScene(d);
        view_->translate(b.x() - a.x(), b.y() - a.y());
        return true;
      }
      if (pressed_ && mode_ == Mode::Select && (p - pressPos_).manhattanLength() > 4) {
        band_->setGeometry(QRect(pressPos_, p).normalized());
        band_->show();
      }
      if (mode_ == Mode::Polyline) {
        // A drag pans the view; the vertex is given by a click.
        if (pressed_ && (p - pressPos_).manhattanLength() > 4) {
          // From here on the drag is a pan: with the press forgotten, the release adds no vertex.
          pressed_ = false;
          panning_ = true;
          lastPan_ = p;
        }
        // Uses the same rounding as the click, so the sketch and the prompt show the vertex a
        // click here would give.
        cursor_ = clickedPoint(p);
        drawSketch();
        showPolylinePrompt();
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      if (obj != view_->viewport()) return false;
      auto* m = static_cast<QMouseEvent*>(ev);
      QPoint p = m->position().toPoint();
      if (panning_) {
        panning_ = false;
        return true;
      }
      // A release without a noted press, such as that of the right button, answers nothing.
      if (!pressed_) return true;
      pressed_ = false;
      if (mode_ == Mode::Point) {
        picked_ = toDrawing(p);
        finishPick(true);
      } else if (mode_ == Mode::Polyline) {
        vertices_.push_back(clickedPoint(p));
        tooFew_ = false;
        drawSketch();
        showPolylinePrompt();
      } else if (mode_ == Mode::Select) {
        band_->hide();
        // Keeps the order of picking and takes an entity once; picking it again neither removes it
        // nor lists it twice.
        auto add = [&](const std::string& h) {
          if (h.empty() || std::find(selected_.begin(), selected_.end(), h) != selected_.end()) return;
          selected_.push_back(h);
          highlight(h);
        };
        // The same limit of 4 pixels that brings up the rubber band, so a slightly shaky click
        // still picks what is under the cursor.
        if ((p - pressPos_).manhattanLength() > 4) {
          QRectF r = view_->mapToScene(QRect(pressPos_, p).normalized()).boundingRect();
          std::vector<std::pair<double, std::string>> inside;
          for (Entity* e : doc_->modelSpace().entities()) {
            auto it = items_.find(e->handle());
            // Only entities whose bounds lie wholly inside the rectangle are taken, whichever way
            // it was dragged. Those on hidden layers have no item and are passed over.
            if (it != items_.end() && r.contains(it->second->sceneBoundingRect())) add(e->handle());
          }
        } else {
          add(entityAt(p));
        }
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace cad
