#pragma once

#include <QPoint>

class QWidget;

// Puts the frame of a window that was just shown again, with new window
// flags, where it was before. The window system frames the window anew only
// after it has been shown, and until then the old frame's size is all that is
// known, so the frame is placed again when the window first appears.
void KeepFramePosition(QWidget* window, const QPoint& framePosition);
