#pragma once
// The drawing window: shows the active document (layers on and off, index colours, texts) with
// pan and zoom, and serves the application's point picks and entity selections on screen.
//
// A drawing is shown fitted to the window (zoomed to its extents) when the window first shows it
// and after each regeneration (a command drew into it); the fit waits until the window is on
// screen with its size, since a hidden window's view has no size to fit to.
//
// Mouse: wheel zooms about the cursor; middle button (or left button when no pick is waiting)
// drags the view. Keys: Home or E zoom to the drawing's extents. While a point is asked, a left
// click gives the point and Esc cancels. While entities are asked, a click picks the entity under
// the cursor, a drag selects the entities wholly inside the window dragged, Enter (or Space, or
// the right button) ends the selection and Esc cancels it. A pick asked while a modal window of
// the program is open takes the input for its time (the window is modal itself until it ends).
//
// The window takes the mouse and keys beside a modal window of the program (a window waiting for
// the user, not a message or a question): the user views, zooms, pans and draws in the drawing
// while that window waits, as beside a separate CAD program; beside whichever such window waits
// now, however many were opened from one another and closed again.
//
// The view stays where the user zoomed and panned it (also when the window is resized, about the
// view's centre, and when a prompt comes or goes); only a command that draws anew fits it to the
// drawing again.
//
// The polyline command (beginPolyline): each left click adds a vertex, Backspace takes the last
// one back, Enter, Space or the right button ends it (two vertices at least) and Esc cancels;
// the prompt line shows the vertices so far and the cursor's drawing coordinates. A click gives
// the drawing point to the precision a pixel has at the zoom (0.01 where a pixel is 0.01 to
// 0.1 units), so vertices read back as the user saw them.

#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/cad/application.h"

class QEventLoop;
class QRubberBand;
class QGraphicsItem;
class QGraphicsPathItem;

namespace cad {

class DrawingWindow : public QWidget, public Picker, public ApplicationListener {
  Q_OBJECT
 public:
  explicit DrawingWindow(QWidget* parent = nullptr);
  ~DrawingWindow() override;

  // Makes this window the application's picker and follows the application's documents and
  // visibility.
  void attach();
  void detach();

  // Rebuilds the picture from the active document (or `doc`).
  void refresh();
  void show(Document* doc);
  Document* document() const { return doc_; }

  // Shows the window (also minimised), in front of the program's windows, with the keys: the end
  // of a command that drew.
  void bringToFront();

  void zoomExtents();
  // Zooms to the extents now when the view is on screen, else as soon as it is.
  void fitWhenShown();
  void zoomBy(double factor);
  void panBy(double dxPixels, double dyPixels);
  // Drawing coordinates of a point of the view's viewport.
  Point3 toDrawing(QPoint viewportPos) const;
  QPoint toViewport(double x, double y) const;
  QGraphicsView* view() const { return view_; }
  QString prompt() const { return prompt_->text(); }
  // Handles of the entities drawn on screen (those on layers that are on and thawed).
  std::vector<std::string> shownHandles() const;

  // The lines a multiline text shows: one a paragraph, each wrapped at its blanks to keep within
  // the text's width as CAD programs do (no wrapping for a width of 0; a word longer than the
  // width stands alone on its line).
  static QStringList shownLines(const MText& t);
  // A text as it is shown: the codes "%%d", "%%c" and "%%p" (either case) become the degree,
  // diameter and plus-minus signs. The drawing keeps the codes.
  static QString shownText(std::string_view text);

  std::optional<Point3> getPoint(Document& doc, std::string_view prompt) override;
  std::optional<std::vector<Entity*>> selectEntities(Document& doc, std::string_view prompt) override;

  // Starts the polyline command; `done` gets the vertices when the user ends it (never when
  // cancelled). False, and nothing started, while no drawing is shown or a pick or another
  // polyline is under way. A pick asked meanwhile cancels the polyline.
  bool beginPolyline(std::function<void(const std::vector<Point3>&)> done);
  bool drawingPolyline() const { return mode_ == Mode::Polyline; }
  const std::vector<Point3>& polylineVertices() const { return vertices_; }
  // The drawing point a click at `viewportPos` gives (see above).
  Point3 clickedPoint(QPoint viewportPos) const;

  void visibleChanged(bool visible) override;
  void activeDocumentChanged(Document* doc) override;
  void regenerated(Document& doc) override;

 signals:
  void pickStarted();

 protected:
  bool event(QEvent* ev) override;
  bool eventFilter(QObject* obj, QEvent* ev) override;
  void closeEvent(QCloseEvent* ev) override;
  void showEvent(QShowEvent* ev) override;

 private:
  enum class Mode { Idle, Point, Select, Polyline };
  void build();
  void finishPick(bool ok);
  // Shows `doc` with the prompt and waits for the user to finish a pick; true when accepted.
  bool runPick(Document& doc, std::string_view prompt, Mode mode);
  std::string entityAt(QPoint viewportPos) const;
  void highlight(const std::string& handle);
  // Lets the window take input beside the modal window that waits now (see above).
  void workBesideModal();
  // The view's centre kept when its viewport changes size.
  void keepCentre(QSize from, QSize to);
  void endPolyline(bool ok);
  void showPolylinePrompt();
  void drawSketch();

  QGraphicsView* view_;
  QGraphicsScene* scene_;
  QLabel* prompt_;
  QRubberBand* band_ = nullptr;
  Document* doc_ = nullptr;
  Mode mode_ = Mode::Idle;
  QEventLoop* loop_ = nullptr;
  bool accepted_ = false;
  Point3 picked_;
  std::vector<std::string> selected_;
  std::map<std::string, QGraphicsItem*> items_;
  QPoint pressPos_;
  QPoint lastPan_;
  bool panning_ = false;
  bool pressed_ = false;
  bool attached_ = false;
  bool fitPending_ = false;
  bool placed_ = false;
  std::vector<Point3> vertices_;
  std::optional<Point3> cursor_;
  std::function<void(const std::vector<Point3>&)> polylineDone_;
  bool tooFew_ = false;
  QGraphicsPathItem* sketch_ = nullptr;
  // The modal window this one works beside; its end makes the window look again.
  QMetaObject::Connection besideEnds_;
};

}  // namespace cad
