// Joins the layer windows to the windows that open them; called once at start-up: the record
// alterations window's Layer (frmLayerQry) and Records (frmLData) buttons and the tools
// window's "Layers (Grades)" (frmLayers), each modal.
#pragma once

void connectLayerWindows();
