// The two notices the viewer raises: the cache effect behind large maximum runtimes (when the
// min/max columns are first shown) and unequal time stamps in a run's calls.
#pragma once

class QWidget;

namespace viewer::ui {

void ShowCacheNotice(QWidget* parent);
void ShowTimeStampNotice(QWidget* parent);

} // namespace viewer::ui
