// The program's one drawing window. A program that draws starts it once at start-up; it then
// follows the drawing application: it appears when a command makes the application visible and
// shows the current drawing as commands regenerate it.
//
//   road::startDrawingWindow();      // in main(), once the QApplication exists
//   ... a command draws, saves, regenerates ...
//   road::showDrawingWindow();       // back on screen should the user have closed it
#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace cad {
class Document;
class DrawingWindow;
}  // namespace cad

namespace road {

// Makes the window and attaches it to the drawing application (its picker and views).
void startDrawingWindow();
// The window, or null before startDrawingWindow.
cad::DrawingWindow* drawingWindow();
// The end of every command that draws or shows the drawing: the window comes on screen, in front
// of the program's windows, with the focus, when the application is visible; nothing before
// start. The window whose command drew stays open behind it (a click on it or the window list
// brings it back); the drawing takes input beside it.
void showDrawingWindow();
// The end of a command that drew: the drawing saved to its file (an earlier file is kept when the
// save fails), then regenerated and shown. saveDrawing gives the message of a failed save
// ("LRod.dxf could not be saved: ..."), empty when saved.
std::string saveDrawing(cad::Document& doc);
void showDrawing(cad::Document& doc);

// Adds a command to the window's command bar, run by its button or its key; nothing before start.
void addDrawingCommand(const QString& caption, const QKeySequence& key, std::function<void()> run);

// The "Polyline" command (key P) of the command bar, for polylines a pick reads: the polyline the
// user draws in the window (cad::DrawingWindow::beginPolyline) becomes a light-weight polyline on
// the current layer of the drawing shown, and the drawing is saved at once (saveDrawing). The
// drawing is bound first as a command that draws binds it (road::ConAcad: read again when its
// file changed on disk); a failed binding or save is told in a message.
void addPolylineCommand();
// The end of that command: the vertices (x0, y0, x1, y1, ...) drawn into the current drawing,
// which is then saved.
void drawPolyline(const std::vector<double>& xy);
}  // namespace road
