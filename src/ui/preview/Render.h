#pragma once

#include <QDir>
#include <QPalette>
#include <QString>

#include "ui/preview/Scripted.h"

// Draws the README pictures: each tab of the real window, offscreen, light and dark.
namespace lullwick::preview {

QPalette lightPalette();
QPalette darkPalette();

// Writes PREFIX + summary-light.png, restart-light.png, details-light.png, with the
// scripted readings history-light.png, and the -dark ones into `out`, after a reading, an analysis and the stall card's action have run.
// 0 when every picture was written; 1 otherwise, with the reason on standard error.
int renderTabs(const QDir& out, const Scenario::Options& options, const QString& prefix = {});

}  // namespace lullwick::preview
