// Shows a window that may store rows of the project modally, from the main window's button.
//
//   frmMain::layingWindowHook() = [] { road::showStoringWindow(&frmLaying::onStored); };
#pragma once

#include <functional>

#include "platform/forms/window.h"
#include "roaddesign/section/frmmain.h"

namespace road {

// Shows the window W modally, told through its callback `stored` when it stored rows; after a
// store the main window loads the chainage on screen again, so that the section shown does not
// put the old levels back when it is saved later.
template <class W>
void showStoringWindow(std::function<void()> W::*told) {
  bool stored = false;
  W& w = forms::get<W>();
  w.*told = [&stored] { stored = true; };
  w.showModal();
  if (forms::isLoaded<W>()) forms::get<W>().*told = nullptr;
  if (stored && forms::isLoaded<frmMain>()) forms::get<frmMain>().reloadShownChainage();
}

}  // namespace road
